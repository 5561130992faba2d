/*
 * Hands each libFuzzer input, unchanged, to the save database reader.
 */
#include "app/commands/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  kalkan::readSaveDatabaseInput(data, size);
  return 0;
}
