#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace kalkan {
namespace {

TEST(Printable, ControlsAndBytesThatAreNotUtf8AreEscapedAndLettersPass) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Level2", "Level2"},
      {"Menu\x1b[2J", "Menu\\x1b[2J"},
      {"a\x7f", "a\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},  // U+009B, the one-byte form of ESC [
      {"\xc2\x85", "\\xc2\\x85"},
      {"Kılıç Şövalye", "Kılıç Şövalye"},
      {"\xd8\xb3\xd9\x8a\xd9\x81", "\xd8\xb3\xd9\x8a\xd9\x81"},  // Arabic passes
      {"\xc2\xa0", "\xc2\xa0"},  // U+00A0 is not a control
      {"\xf0\x9f\x97\xa1", "\xf0\x9f\x97\xa1"},
      {"\xff", "\\xff"},
      {"\x9b", "\\x9b"},                     // a lone continuation byte
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xe2\x82", "\\xe2\\x82"},           // cut short
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace kalkan
