// Making a document smaller at object level: large photographic images
// written again as JPEG at a bounded size, identical images merged into one
// object, unreachable objects dropped, unfiltered streams compressed, and the
// whole written with object streams. qpdf's own types are only named here;
// their headers stay in the .cpp files of this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"

class QPDFObjectHandle;

namespace brisvel::qpdf {

// No side of a recompressed image is longer than this.
inline constexpr uint32_t kLongestImageSide = 1800;
// Images stored in fewer bytes are not worth decoding.
inline constexpr size_t kSmallestRecompressed = 20000;
// Images stored in fewer bytes are not compared for merging.
inline constexpr size_t kSmallestMerged = 512;
inline constexpr int kRecompressQuality = 75;

enum class ImageFilter : uint8_t { None, Dct, Flate };

// What the decoder needs to know of a candidate image.
struct ImageShape {
  uint32_t width = 0, height = 0;
  int components = 0;  // 1: grey, 3: RGB
  ImageFilter filter = ImageFilter::None;
  friend bool operator==(const ImageShape&, const ImageShape&) = default;
};

// An object's number and generation.
using ObjectId = std::pair<int, int>;

// The image stream with dictionary `dict`, stored in `stored_length` bytes, is
// worth recompressing: an 8-bit grey or RGB image of sides 1 to 30000 with no
// /Decode, no colour-key mask and at most one filter (DCT or Flate), not a
// stencil mask and not named by another image as its mask. A DCT image whose
// parameters set /ColorTransform is passed over: the colours would change
// once the parameter is gone.
std::optional<ImageShape> candidate_image(QPDFObjectHandle dict, size_t stored_length,
                                          ObjectId id, const std::set<ObjectId>& mask_ids);

// Whether a new encoding of `new_length` bytes replaces `stored_length`: a
// JPEG kept at its size must come below 70 %, anything else below 90 %.
constexpr bool keep_new(uint64_t new_length, uint64_t stored_length, bool was_dct,
                        bool size_changed) {
  const uint64_t percent = was_dct && !size_changed ? 7 : 9;
  return new_length * 10 < stored_length * percent;
}

struct ShrinkCounts {
  size_t recompressed = 0;  // images written again as JPEG
  size_t merged = 0;        // image objects that became a reference to an equal one
};
struct Shrunk {
  Bytes pdf;
  ShrinkCounts counts;
};

// `pdf` made smaller as the header says; an image that cannot be decoded or
// encoded stays as it was. Refuses encrypted input. `refused` is the message
// the user sees when the document cannot be read or written.
std::variant<Shrunk, Failure> shrink_document(std::span<const uint8_t> pdf,
                                              const Message& refused);

}  // namespace brisvel::qpdf
