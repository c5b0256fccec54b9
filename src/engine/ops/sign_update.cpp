/*
 * Writes the incremental update that carries a signature. write_update copies the base, appends
 * the signature object with a blank ByteRange slot and a Contents placeholder of zeros, then the
 * plan's objects, then a cross-reference table or stream chained to the base with /Prev, and then
 * startxref. patch_byte_range and embed_signature must be called afterwards, in that order, and
 * both only overwrite bytes in place. The date and text-string helpers fill the signature's /M and
 * /Name and the visible label.
 */
#include "engine/ops/sign_update.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "unicode/unicode.h"

namespace brisvel::sign {
namespace {

// Spaces reserved for the ByteRange array. Whatever patch_byte_range does not fill stays as
// whitespace.
constexpr size_t kByteRangeRoom = 36;
constexpr std::string_view kSignatureHead =
    "<</Type/Sig/Filter/Adobe.PPKLite/SubFilter/adbe.pkcs7.detached/ByteRange ";

std::string two(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// With −330 minutes and quote separators this gives "-05'30'", because 330 / 60 = 5 and 330 % 60 =
// 30.
std::string offset_text(int offset_minutes, std::string_view between, std::string_view after) {
  const int magnitude = std::abs(offset_minutes);
  return std::string(offset_minutes >= 0 ? "+" : "-") + two(magnitude / 60) + std::string(between) +
         two(magnitude % 60) + std::string(after);
}

// Runs of consecutive numbers: (first, count) pairs.
std::vector<std::pair<uint32_t, uint32_t>> runs_of(std::vector<uint32_t> numbers) {
  // The numbers {7, 5, 6, 9} become (5, 3) and (9, 1). A repeated number starts a new run of its
  // own, because it never extends the previous one.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  for (uint32_t n : numbers) {
    if (!runs.empty() && runs.back().first + runs.back().second == n)
      ++runs.back().second;
    else
      runs.emplace_back(n, 1);
  }
  return runs;
}

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// /Root is always written. /Info and /ID are added only when the base has them. /Prev is the
// base's last cross-reference offset.
std::string trailer_entries(const UpdatePlan& plan, uint32_t size) {
  std::string entries = "/Size " + std::to_string(size) + "/Root " + plan.root;
  if (!plan.info.empty()) entries += "/Info " + plan.info;
  if (!plan.id.empty()) entries += "/ID " + plan.id;
  entries += "/Prev " + std::to_string(plan.previous.offset);
  return entries;
}

struct Written {
  uint32_t number, generation;
  uint64_t offset;
};

// Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation and "n". /Size is one
// more than the highest number written.
void write_classic_xref(Bytes& out, const UpdatePlan& plan, const std::vector<Written>& objects,
                        uint32_t highest) {
  std::vector<uint32_t> numbers;
  for (const Written& w : objects) numbers.push_back(w.number);
  append(out, "xref\n");
  for (auto [first, count] : runs_of(numbers)) {
    append(out, std::to_string(first) + " " + std::to_string(count) + "\n");
    for (uint32_t n = first; n < first + count; ++n) {
      const auto it = std::find_if(objects.begin(), objects.end(),
                                   [n](const Written& w) { return w.number == n; });
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010llu %05u n \n",
                    static_cast<unsigned long long>(it->offset), it->generation);
      append(out, entry);
    }
  }
  append(out, "trailer\n<<" + trailer_entries(plan, highest + 1) + ">>\n");
}

// An uncompressed cross-reference stream that lists itself.
void write_xref_stream(Bytes& out, const UpdatePlan& plan, std::vector<Written> objects,
                       uint32_t highest) {
  // The stream takes the next number and lists its own offset, which is where it begins. Each
  // entry is W[1 4 2]: type 1, a 4-byte offset and a 2-byte generation. The 2 GiB cap in signing
  // keeps offsets within the 4 bytes.
  const uint32_t number = highest + 1;
  objects.push_back({number, 0, out.size()});
  std::sort(objects.begin(), objects.end(),
            [](const Written& a, const Written& b) { return a.number < b.number; });
  std::vector<uint32_t> numbers;
  std::string data;
  for (const Written& w : objects) {
    numbers.push_back(w.number);
    data += char(1);
    for (int shift = 24; shift >= 0; shift -= 8) data += char((w.offset >> shift) & 0xFF);
    data += char((w.generation >> 8) & 0xFF), data += char(w.generation & 0xFF);
  }
  std::string index;
  for (auto [first, count] : runs_of(numbers))
    index += (index.empty() ? "" : " ") + std::to_string(first) + " " + std::to_string(count);
  append(out, std::to_string(number) + " 0 obj\n<</Type/XRef/W[1 4 2]/Index[" + index + "]" +
                  trailer_entries(plan, number + 1) + "/Length " + std::to_string(data.size()) +
                  ">>\nstream\n");
  append(out, data);
  append(out, "\nendstream\nendobj\n");
}

}  // namespace

// Rounds the zone's distance from UTC to whole quarter hours: 19800 seconds is 330 minutes, which
// is 22 quarters, which is 330 minutes.
SigningTime make_signing_time(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  // Whole quarter hours, the nearest to the zone's distance from UTC.
  const long quarters = std::lround(static_cast<double>(local.tm_gmtoff) / 60.0 / 15.0);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(quarters * 15)};
}

// Gives "D:", then the four-digit year and two digits each for month, day, hour, minute and
// second, then the offset in the form +09'00'.
std::string pdf_date(const SigningTime& t) {
  char year[8];
  std::snprintf(year, sizeof year, "%04d", t.year);
  return std::string("D:") + year + two(t.month) + two(t.day) + two(t.hour) + two(t.minute) +
         two(t.second) + offset_text(t.offset_minutes, "'", "'");
}

std::string shown_date(const SigningTime& t) {
  char year[8];
  std::snprintf(year, sizeof year, "%04d", t.year);
  return std::string(year) + "-" + two(t.month) + "-" + two(t.day) + " " + two(t.hour) + ":" +
         two(t.minute) + " (UTC" + offset_text(t.offset_minutes, ":", "") + ")";
}

// Writes the FEFF byte-order mark, then four uppercase hex digits per UTF-16 unit, so "A" becomes
// <FEFF0041>.
std::string hex_text_string(std::string_view utf8) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (char16_t unit : utf16_from_utf8(utf8)) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 15];
  }
  return out + ">";
}

// There is a 16384-byte floor: 1000 certificate bytes still get 16384, while 20000 get 24096. A
// timestamp adds 16384 more.
size_t signature_size(size_t certificate_bytes, bool timestamp) {
  return std::max<size_t>(4096 + certificate_bytes, 16384) + (timestamp ? 16384 : 0);
}

// Only a startxref in the last 1024 bytes counts. An offset of 0, an offset past the end, or a
// missing number all give nullopt. The section is classic when the text at the offset starts with
// "xref".
std::optional<LastXref> find_last_xref(std::span<const uint8_t> pdf) {
  const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
  const size_t tail = text.size() > 1024 ? text.size() - 1024 : 0;
  const size_t at = text.rfind("startxref");
  if (at == std::string_view::npos || at < tail) return std::nullopt;
  size_t p = at + 9;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\r' || text[p] == '\n' ||
                             text[p] == '\t'))
    ++p;
  uint64_t offset = 0;
  const auto [end, error] = std::from_chars(text.data() + p, text.data() + text.size(), offset);
  if (error != std::errc() || end == text.data() + p) return std::nullopt;
  if (offset == 0 || offset >= text.size()) return std::nullopt;
  return LastXref{offset, text.substr(offset).starts_with("xref")};
}

SignatureUpdate write_update(std::span<const uint8_t> pdf, const UpdatePlan& plan) {
  SignatureUpdate update;
  Bytes& out = update.file;
  out.reserve(pdf.size() + 2 * plan.contents_size + 4096);
  out.assign(pdf.begin(), pdf.end());
  // The trailing newline makes the first new object start on its own line.
  if (out.empty() || out.back() != '\n') out.push_back('\n');

  std::vector<Written> written{{plan.signature_number, 0, out.size()}};
  append(out, std::to_string(plan.signature_number) + " 0 obj\n");
  append(out, kSignatureHead);
  update.byte_range_at = out.size();
  out.insert(out.end(), kByteRangeRoom, ' ');
  append(out, "/Contents ");
  // contents_at points at the '<', and contents_end points just past the '>', which is 2 ×
  // contents_size + 2 bytes later.
  update.contents_at = out.size();
  out.push_back('<');
  out.insert(out.end(), 2 * plan.contents_size, '0');
  out.push_back('>');
  update.contents_end = out.size();
  append(out, plan.signature_tail);
  append(out, ">>\nendobj\n");

  uint32_t highest = plan.signature_number;
  for (const UpdateObject& object : plan.objects) {
    written.push_back({object.number, object.generation, out.size()});
    highest = std::max(highest, object.number);
    append(out, std::to_string(object.number) + " " + std::to_string(object.generation) +
                    " obj\n" + object.body + "\nendobj\n");
  }
  // The new section's offset, which goes after startxref.
  const uint64_t xref_at = out.size();
  if (plan.previous.classic)
    write_classic_xref(out, plan, written, highest);
  else
    write_xref_stream(out, plan, written, highest);
  append(out, "startxref\n" + std::to_string(xref_at) + "\n%%EOF\n");
  return update;
}

// With contents_at 1000, contents_end 33770 and a 35000-byte file, the range is "[0 1000 33770
// 1230]". It fails only when the text exceeds the 36 reserved bytes.
bool patch_byte_range(SignatureUpdate& update) {
  const uint64_t a = update.contents_at, b = update.contents_end;
  const uint64_t c = update.file.size() - b;
  const std::string range =
      "[0 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "]";
  if (range.size() > kByteRangeRoom) return false;
  std::copy(range.begin(), range.end(), update.file.begin() + update.byte_range_at);
  return true;
}

// The room excludes the two brackets. Digits are written from just after '<', and any zeros left
// over stay as padding.
bool embed_signature(SignatureUpdate& update, std::span<const uint8_t> der) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const size_t room = update.contents_end - update.contents_at - 2;
  if (der.size() * 2 > room) return false;
  size_t at = update.contents_at + 1;
  for (uint8_t byte : der) {
    update.file[at++] = static_cast<uint8_t>(kDigits[byte >> 4]);
    update.file[at++] = static_cast<uint8_t>(kDigits[byte & 15]);
  }
  return true;
}

}  // namespace brisvel::sign
