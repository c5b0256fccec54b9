// The hand-over frame as any local process may send it. The first byte picks
// the size of the pieces it arrives in: however the bytes are split, the
// decoder must reach the same verdict.
#include "platform/hand_over_frame.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "unicode/unicode.h"

namespace {

using brisvel::FrameDecoder;

FrameDecoder decoded_in_pieces(std::string_view bytes, size_t piece) {
  FrameDecoder decoder;
  while (!bytes.empty()) {
    const size_t take = std::min(piece, bytes.size());
    decoder.feed(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
  return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  FrameDecoder whole;
  whole.feed(bytes);
  const FrameDecoder pieces = decoded_in_pieces(bytes, piece);
  FUZZ_CHECK(whole.status() == pieces.status());
  if (whole.status() != FrameDecoder::Status::Complete) {
    if (whole.status() == FrameDecoder::Status::NeedMore)
      FUZZ_CHECK(bytes.size() < brisvel::kFrameHeaderSize + brisvel::kMaxFramePayload);
    return 0;
  }
  const brisvel::HandOverRequest& request = whole.request();
  FUZZ_CHECK(request.code == pieces.request().code);
  FUZZ_CHECK(request.path == pieces.request().path);
  FUZZ_CHECK(request.code == brisvel::kOpenPathCode || request.code == brisvel::kComeToFrontCode);
  if (request.path) {
    // What reaches the window is a path it can open: text, no NUL inside.
    FUZZ_CHECK(request.code == brisvel::kOpenPathCode);
    FUZZ_CHECK(!request.path->empty());
    FUZZ_CHECK(request.path->find('\0') == std::string::npos);
    FUZZ_CHECK(brisvel::is_valid_utf8(*request.path));
    // The sender's own encoding of it reads back the same.
    FrameDecoder again;
    again.feed(brisvel::encode_frame(request.code, *request.path));
    FUZZ_CHECK(again.status() == FrameDecoder::Status::Complete);
    FUZZ_CHECK(again.request().path == request.path);
  }
  return 0;
}
