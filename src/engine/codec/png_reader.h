// PNG pictures decoded from memory for images a user inserts. An animated PNG
// gives its default image. Every colour type and depth comes out as 8-bit
// B G R A with straight alpha (a transparent colour becomes alpha 0); the size
// is checked against the limits before any pixel memory is taken.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "engine/codec/jpeg_reader.h"

namespace brisvel {

// Fails, with the cause, on bytes that are not a PNG, a size over `limits`,
// or data that is damaged or ends early.
std::variant<DecodedPicture, std::string> decode_png(std::span<const uint8_t> bytes,
                                                     const PictureLimits& limits = {});

}  // namespace brisvel
