// Writes the C source of a stand-in libpdfium.so that exports every entry point
// of our own table except the names given on the command line. Built from the
// same list the loader resolves, so a typo or a reordering shows in the tests.
#include <cstdio>
#include <set>
#include <string>

#include "engine/pdfium/pdfium_api.h"

int main(int argc, char** argv) {
  std::set<std::string> omitted(argv + 1, argv + argc);
  std::puts("/* generated */");
#define BRISVEL_STUB(name, ret, params) \
  if (!omitted.count(#name)) std::printf("void %s(void) {}\n", #name);
  BRISVEL_PDFIUM_ENTRY_POINTS(BRISVEL_STUB)
#undef BRISVEL_STUB
  return 0;
}
