// A PNG or JPEG file put on a page as an ordinary image object, fitted into
// the rectangle the user dragged and upright on the screen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "engine/codec/jpeg_reader.h"
#include "protocol/pages.h"

namespace brisvel {

class OpContext;

enum class ImageFormat : uint8_t { Png, Jpeg };

// By the file name's extension, letter case ignored: png and apng, jpg, jpeg
// and jfif. None for any other name, a name without one, or a dot-file.
std::optional<ImageFormat> image_format_of(const std::filesystem::path& path);

// The file read and decoded to straight-alpha B G R A; the cause on failure.
std::variant<DecodedPicture, std::string> read_image_file(const std::filesystem::path& path,
                                                          const PictureLimits& limits = {});

// The size in display points of an image of iw x ih pixels scaled uniformly to
// fill a w x h rectangle in one direction.
struct FittedSize {
  double width = 0, height = 0;
};
FittedSize fit_image(double iw, double ih, double w, double h);

// Inserts the image and pushes its undo entry: DocumentChanged for the page on
// success, otherwise one Notice with the page left as it was.
void handle(OpContext& context, const InsertImage& request);

}  // namespace brisvel
