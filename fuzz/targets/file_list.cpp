// The stored "Recent" and "Session" lists, as a damaged or foreign settings
// file may hold them. Whatever is read back writes out and reads in unchanged.
#include "platform/file_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<brisvel::FileEntry> entries = brisvel::decode_file_list(text);
  for (const auto& entry : entries) FUZZ_CHECK(brisvel::is_valid_utf8(entry.path));
  const std::string written = brisvel::encode_file_list(entries);
  FUZZ_CHECK(brisvel::is_valid_utf8(written));
  FUZZ_CHECK(brisvel::decode_file_list(written) == entries);

  std::vector<brisvel::FileEntry> recent = entries;
  if (!entries.empty()) brisvel::record_recent(recent, entries.back());
  FUZZ_CHECK(recent.size() <= std::max(brisvel::kRecentLimit, entries.size()));
  return 0;
}
