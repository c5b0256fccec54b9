// The engine's one door to qpdf. Nothing else includes qpdf's headers: every
// call runs here inside a try with qpdf's warnings suppressed, and whatever
// qpdf throws comes back as a Failure carrying qpdf's own message as its cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"

namespace brisvel::qpdf {

// Writes `pdf` again with only the objects reachable from the trailer, with a
// classic cross-reference table, no object streams and a deterministic ID (the
// same input gives the same file). Refuses encrypted input and input whose
// trailer names an encryption dictionary: its content would no longer be
// covered by the key. `refused` is the message the user sees on any failure.
std::variant<Bytes, Failure> rewrite_reachable_objects(std::span<const uint8_t> pdf,
                                                       const Message& refused);

// Whether the file at `path` keeps any object in an object stream. False when
// qpdf cannot read it (an encrypted file, a damaged one).
bool uses_object_streams(const std::filesystem::path& path);

// Writes `pdf` again with its objects in compressed object streams and a
// cross-reference stream; streams keep their filters. Refuses encrypted input.
std::variant<Bytes, Failure> write_with_object_streams(std::span<const uint8_t> pdf,
                                                       const Message& refused);

// A font program stream recognised by its decoded content: exactly `length`
// bytes that `same_bytes` accepts. Streams that cannot be that (with a
// subtype, with another Length1, or without one and stored longer) are
// passed over without being decoded.
struct StreamMatch {
  size_t length = 0;
  std::function<bool(std::span<const uint8_t>)> same_bytes;
};

struct ReplacedStreams {
  Bytes pdf;
  size_t count = 0;
};

// `pdf` written again with the content of every matching stream replaced by
// `replacement` (its filters dropped, stored with Flate, Length1 set to its
// length). Other streams pass as they are. With no match the returned pdf is
// empty and the count 0: the caller keeps its bytes.
std::variant<ReplacedStreams, Failure> replace_matching_streams(
    std::span<const uint8_t> pdf, const StreamMatch& match, std::span<const uint8_t> replacement,
    const Message& refused);

// Whether the PDF at `path` (or in `pdf`) holds a matching stream; absent
// when qpdf cannot read it.
std::optional<bool> contains_matching_stream(const std::filesystem::path& path,
                                             const StreamMatch& match);
std::optional<bool> contains_matching_stream(std::span<const uint8_t> pdf, const StreamMatch& match);

}  // namespace brisvel::qpdf
