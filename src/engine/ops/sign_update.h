// The bytes of a signature update: the signature dictionary with its
// placeholders, the objects it rewrites and a cross-reference section of the
// kind the file already ends with, appended to the document's bytes without
// changing one of them. Plain data in, plain data out.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace brisvel::sign {

// Local wall-clock time and its distance from UTC in whole quarter hours.
struct SigningTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int offset_minutes = 0;
  friend bool operator==(const SigningTime&, const SigningTime&) = default;
};
// `now` in the process's time zone.
SigningTime make_signing_time(std::time_t now);
// "D:20240501143000+09'00'", the signature dictionary's /M.
std::string pdf_date(const SigningTime& time);
// "2024-05-01 14:30 (UTC+09:00)", the visible box's second line.
std::string shown_date(const SigningTime& time);

// `utf8` as a hexadecimal PDF text string "<FEFF...>": no character of a name
// can end the string or reach the dictionary around it.
std::string hex_text_string(std::string_view utf8);

// Bytes reserved for the signature: 4096 plus the certificates, at least
// 16384, and 16384 more for a timestamp.
size_t signature_size(size_t certificate_bytes, bool timestamp);

// Where the file's last cross-reference section is, and its kind.
struct LastXref {
  uint64_t offset = 0;
  bool classic = true;  // "xref" table, else a stream
};
// From the last "startxref" in the final 1024 bytes; none when it is missing
// or points outside the file.
std::optional<LastXref> find_last_xref(std::span<const uint8_t> pdf);

struct UpdateObject {
  uint32_t number = 0;
  uint32_t generation = 0;
  std::string body;  // between "obj\n" and "\nendobj"
};

struct UpdatePlan {
  uint32_t signature_number = 0;
  size_t contents_size = 0;    // bytes the /Contents placeholder holds
  std::string signature_tail;  // entries after /Contents: "/M (...)/Name <...>"
  std::vector<UpdateObject> objects;  // ascending numbers, all above or apart from the signature's
  std::string root, info, id;  // serialised trailer entries; info and id may be empty
  LastXref previous;
};

struct SignatureUpdate {
  Bytes file;
  size_t byte_range_at = 0;  // the reserved spaces
  size_t contents_at = 0;    // the "<" of the placeholder
  size_t contents_end = 0;   // just after its ">"
};

// `pdf` followed by the update.
SignatureUpdate write_update(std::span<const uint8_t> pdf, const UpdatePlan& plan);
// Writes "[0 a b c]" into the reserved spaces; false when it does not fit.
bool patch_byte_range(SignatureUpdate& update);
// The signature as upper-case hexadecimal at the start of the placeholder;
// false when it is longer than the placeholder.
bool embed_signature(SignatureUpdate& update, std::span<const uint8_t> der);

}  // namespace brisvel::sign
