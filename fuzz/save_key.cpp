/*
 * Hands each libFuzzer input, unchanged, to the save key reader.
 */
#include "app/commands/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kalkan::readSaveKeyInput(data, size);
  return 0;
}
