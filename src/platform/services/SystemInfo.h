#pragma once
#include <optional>
#include <string_view>

namespace kalkan {

// The engine's system-language values. Unknown is a device that names no language, and
// an Urdu one, since Urdu has no value of its own; Other is one that names a language the
// list lacks (Persian, Hindi, ...).
enum class SystemLanguage {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6,
  Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13,
  French = 14, German = 15, Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19,
  Indonesian = 20, Italian = 21, Japanese = 22, Korean = 23, Latvian = 24, Lithuanian = 25,
  Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31,
  Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37,
  Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42,
  Other = 43
};

std::string_view languageName(SystemLanguage l);
// A two-letter code ("tr", "en", "de"), a locale ("tr-TR", "en_US") or a value name
// ("Turkish", "unknown"), case-insensitive. "ur", "ur-PK" and "Urdu" give Unknown; any other
// two-letter language code ("fa") gives Other. Empty for anything else, so the caller can
// report it.
std::optional<SystemLanguage> parseSystemLanguage(std::string_view text);

enum class NetworkReachability { NotReachable = 0, ViaCarrier = 1, ViaLocalArea = 2 };
std::string_view reachabilityName(NetworkReachability r);

// What the device tells about itself. Headless runs set it from the command line or a
// scenario's "device"; the defaults describe an ordinary online phone.
class SystemInfo {
 public:
  SystemLanguage language() const { return language_; }
  // Values outside the enumeration read as Unknown.
  void setLanguage(SystemLanguage l);

  int memoryMb() const { return memoryMb_; }
  void setMemoryMb(int mb) { memoryMb_ = mb > 0 ? mb : 0; }

  NetworkReachability reachability() const { return reachability_; }
  void setReachability(NetworkReachability r);
  bool online() const { return reachability_ != NetworkReachability::NotReachable; }
  // Online means the local network.
  void setOnline(bool on) { reachability_ = on ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable; }

 private:
  SystemLanguage language_ = SystemLanguage::English;
  int memoryMb_ = 4000;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalArea;
};

}  // namespace kalkan
