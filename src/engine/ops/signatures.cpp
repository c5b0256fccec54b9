/*
 * Verifies the signatures in a file's bytes and sums them up in one notice. check_signatures reads
 * the file up to kMaxCheckedFileBytes, skips any file without the text "/ByteRange", and passes
 * the bytes to check_signature_bytes. For each usable entry, that function validates the byte
 * range, trims /Contents to its DER element, and verifies it detached against the two signed
 * spans. Verdicts are sorted by where their range ends, and signatures_notice joins them into one
 * line. Any exception ends the check without a message.
 */
#include "engine/ops/signatures.h"

#include <algorithm>

#include "crypto/cms.h"
#include "engine/ops/context.h"
#include "engine/qpdf/signature_objects.h"
#include "i18n/tr.h"
#include "files/read_file.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Both letter cases count, so a placeholder in lower-case hex still passes covers_file.
bool is_hex_digit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Marks that turn the order of the text around them, and the isolates.
bool reorders_text(char32_t c) {
  // The two ranges are the embedding and override marks and the isolates; the singles are the
  // left-to-right, right-to-left and Arabic letter marks.
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

// Validity is decided first: an invalid signature never reports whether it covers the file.
std::string_view status_text(const SignatureVerdict& verdict) {
  if (!verdict.valid) return tr("서명과 문서가 맞지 않음", "the signature does not match the document");
  if (verdict.covers_file) return tr("서명 뒤 바뀌지 않음", "unchanged since signing");
  return tr("서명 뒤에 덧붙인 내용이 있음", "content was added after signing");
}

}  // namespace

std::optional<std::array<uint64_t, 4>> checked_ranges(std::span<const long long> values,
                                                      uint64_t length) {
  if (values.size() != 4) return std::nullopt;
  // Negative values are refused before they become unsigned.
  if (std::any_of(values.begin(), values.end(), [](long long v) { return v < 0; }))
    return std::nullopt;
  const uint64_t a = values[0], b = values[1], c = values[2], d = values[3];
  // Checking a ≤ length first keeps length - a from wrapping, and b > length - a tests a + b >
  // length without overflow.
  if (a > length || b > length - a) return std::nullopt;
  // The second range must start at or after the first one's end. With length 100, [0 40 60 40]
  // passes, while [0 40 30 70] fails because 30 < 40.
  if (c < a + b || c > length || d > length - c) return std::nullopt;
  return std::array<uint64_t, 4>{a, b, c, d};
}

bool covers_file(std::span<const uint8_t> file, const std::array<uint64_t, 4>& range) {
  const auto [a, b, c, d] = range;
  // The gap must hold at least "<" and ">". For a 100-byte file with [0 40 60 40], byte 40 must be
  // "<", byte 59 must be ">", and bytes 41 to 58 must be hex.
  if (a != 0 || c + d != file.size() || c - (a + b) < 2) return false;
  if (file[a + b] != '<' || file[c - 1] != '>') return false;
  return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(a + b + 1),
                     file.begin() + static_cast<std::ptrdiff_t>(c - 1), is_hex_digit);
}

size_t der_outer_length(std::string_view blob) {
  // A blob that does not start with a SEQUENCE tag (0x30) is used whole.
  if (blob.size() < 2 || static_cast<uint8_t>(blob[0]) != 0x30) return blob.size();
  const uint8_t first = static_cast<uint8_t>(blob[1]);
  uint64_t length = 0;
  // In short form the byte is the content length, and tag and length byte add 2. For example, 30
  // 05 gives 7.
  if (first < 0x80) {
    length = 2 + first;
  } else if (first >= 0x81 && first <= 0x84) {
    // Long form with 1 to 4 length bytes. For example, 30 82 01 00 gives count 2, content 256 and
    // total 260. Indefinite form (0x80) and longer forms fall through and use the whole blob.
    const size_t count = first - 0x80;
    if (blob.size() < 2 + count) return blob.size();
    uint64_t content = 0;
    for (size_t i = 0; i < count; ++i) content = content << 8 | static_cast<uint8_t>(blob[2 + i]);
    length = 2 + count + content;
  } else {
    return blob.size();
  }
  // A declared length past the blob's end is cut to the blob, so the span never reaches beyond the
  // string.
  return static_cast<size_t>(std::min<uint64_t>(length, blob.size()));
}

std::string shown_name(std::string_view name) {
  std::u32string kept;
  for (char32_t c : from_utf8(name))
    if (!is_control(c) && !reorders_text(c)) kept += c;
  return to_utf8(kept);
}

std::vector<SignatureVerdict> check_signature_bytes(std::span<const uint8_t> file,
                                                    const std::string& trust_store) {
  std::vector<SignatureVerdict> verdicts;
  for (const qpdf::SignatureEntry& entry : qpdf::signature_entries(file)) {
    // A document timestamp vouches for a time, not for a signer.
    if (entry.sub_filter == "ETSI.RFC3161") continue;
    // Entries without a range or contents are left out of the notice entirely.
    if (!entry.byte_range || !entry.contents) continue;
    const auto range = checked_ranges(*entry.byte_range, file.size());
    if (!range) continue;
    const auto [a, b, c, d] = *range;
    SignatureVerdict verdict;
    // Stored only so the verdicts can be sorted afterwards.
    verdict.end = c + d;
    verdict.covers_file = covers_file(file, *range);
    const std::string& contents = *entry.contents;
    const std::span<const uint8_t> blob(reinterpret_cast<const uint8_t*>(contents.data()),
                                        der_outer_length(contents));
    const crypto::SignatureCheck check =
        crypto::verify_detached(blob, file.subspan(a, b), file.subspan(c, d), trust_store);
    verdict.valid = check.valid;
    verdict.trusted = check.trusted;
    // A valid check names the certificate's signer; otherwise the entry's own /Name is shown.
    // Either way the name is cleaned before display.
    verdict.signer = shown_name(check.valid ? check.signer : entry.name.value_or(""));
    verdicts.push_back(std::move(verdict));
  }
  // Stable, so entries whose ranges end at the same byte keep the order signature_entries gave.
  std::stable_sort(verdicts.begin(), verdicts.end(),
                   [](const auto& x, const auto& y) { return x.end < y.end; });
  return verdicts;
}

std::string signatures_notice(const std::vector<SignatureVerdict>& verdicts) {
  std::string text;
  for (const SignatureVerdict& verdict : verdicts) {
    if (!text.empty()) text += " / ";
    text += std::string(tr("전자 서명", "Digital signature")) + ": " + verdict.signer;
    // Anyone can make a certificate in any name: a name no trusted authority
    // vouches for says so.
    if (verdict.valid && !verdict.trusted)
      text += std::string(" ") + std::string(tr("(인증서 확인 안 됨)", "(certificate not verified)"));
    // A middle dot separates the signer from the status.
    text += " \u00B7 ";
    text += status_text(verdict);
  }
  return text;
}

void check_signatures(OpContext& context, const fs::path& path) {
  try {
    // Nothing is checked when read_whole_file yields no bytes.
    const std::optional<std::vector<uint8_t>> file = files::read_whole_file(path, kMaxCheckedFileBytes);
    if (!file) return;
    const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
    // A plain text scan avoids parsing files that name no byte range at all.
    if (text.find("/ByteRange") == std::string_view::npos) return;
    const std::vector<SignatureVerdict> verdicts = check_signature_bytes(*file);
    // A file whose signatures were all skipped gets no notice.
    if (!verdicts.empty()) context.send(Notice{signatures_notice(verdicts)});
  } catch (...) {
    // A check that cannot finish says nothing: the document is open either way.
  }
}

}  // namespace brisvel
