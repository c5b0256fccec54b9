// The settings file as the user, another version or a crash may have left it.
// The input is split at its first NUL: the file's bytes, then a text to store.
// Reads never fail loudly, and a text once stored reads back unchanged from a
// fresh store after whatever the file held.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/ini_settings_store.h"
#include "unicode/unicode.h"

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    char name[] = "/tmp/brisvel-fuzz-ini-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}

constexpr std::string_view kNames[] = {
    brisvel::setting::kPlacement,  brisvel::setting::kRecent,
    brisvel::setting::kSession,    brisvel::setting::kSessionActive,
    brisvel::setting::kSide,       brisvel::setting::kSplitSync,
    brisvel::setting::kAutoUpdate, brisvel::setting::kLastUpdateCheck,
    brisvel::setting::kLanguage,   brisvel::setting::kSignTimestamp};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = std::min(input.find('\0'), input.size());
  const std::string_view file = input.substr(0, split);
  const std::string_view text = split < input.size() ? input.substr(split + 1) : std::string_view();
  const std::string& path = scratch_file();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  {
    brisvel::IniSettingsStore store(path);
    for (std::string_view name : kNames) {
      // A value has one type: it never reads as two.
      const int types = store.read_text(name).has_value() + store.read_u32(name).has_value() +
                        store.read_bytes(name).has_value();
      FUZZ_CHECK(types <= 1);
    }
    if (brisvel::is_valid_utf8(text)) store.write_text(brisvel::setting::kLanguage, text);
    store.write_u32(brisvel::setting::kSide, static_cast<uint32_t>(size));
  }
  brisvel::IniSettingsStore reopened(path);
  if (brisvel::is_valid_utf8(text))
    FUZZ_CHECK(reopened.read_text(brisvel::setting::kLanguage) == std::string(text));
  FUZZ_CHECK(reopened.read_u32(brisvel::setting::kSide) == static_cast<uint32_t>(size));
  FUZZ_CHECK(!reopened.read_text(brisvel::setting::kSide));
  return 0;
}
