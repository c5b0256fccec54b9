// Checking the signatures of a document as it is opened: every signature of
// the file on disk is verified against the bytes it names, and one notice
// tells the user what each signature says, in the order they were made.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel {

class OpContext;

// Larger files are not checked.
inline constexpr uint64_t kMaxCheckedFileBytes = 48ull << 20;

struct SignatureVerdict {
  uint64_t end = 0;  // c + d of the byte range
  std::string signer;
  bool covers_file = false;
  bool valid = false;
  bool trusted = false;  // the signer's certificate reaches a trusted root
  friend bool operator==(const SignatureVerdict&, const SignatureVerdict&) = default;
};

// The byte range [a b c d] when its two ranges lie in order inside a file of
// `length` bytes; none for negative values or anything out of place.
std::optional<std::array<uint64_t, 4>> checked_ranges(std::span<const long long> values,
                                                      uint64_t length);
// Whether the two ranges leave out exactly one hexadecimal string and cover
// the rest of the file.
bool covers_file(std::span<const uint8_t> file, const std::array<uint64_t, 4>& range);
// The length of the DER element `blob` starts with, or the whole length when
// it does not start with a SEQUENCE of a length it can hold.
size_t der_outer_length(std::string_view blob);
// `name` without control characters or the marks that reorder text.
std::string shown_name(std::string_view name);

// Every signature of `file`, ordered by where its signed range ends.
// `trust_store` is a PEM file of roots trusted besides the system's.
std::vector<SignatureVerdict> check_signature_bytes(std::span<const uint8_t> file,
                                                    const std::string& trust_store = {});
// One notice text for all of them, in their order.
std::string signatures_notice(const std::vector<SignatureVerdict>& verdicts);

// Reads the file at `path` and sends the notice when it holds signatures.
void check_signatures(OpContext& context, const std::filesystem::path& path);

}  // namespace brisvel
