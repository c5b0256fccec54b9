/*
 * Encodes and decodes the hand-over frame: two little-endian u32 values, code then payload length,
 * followed by the payload. FrameDecoder::feed first gathers the 8 header bytes and checks them. It
 * then appends payload bytes until the length is reached and calls finish to build the request.
 */
#include "platform/hand_over_frame.h"

#include <algorithm>

#include "unicode/unicode.h"

namespace brisvel {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
  // Low byte first: 0x01020304 goes out as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t get_u32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

}  // namespace

std::string encode_frame(std::uint32_t code, std::string_view payload) {
  std::string frame;
  frame.reserve(kFrameHeaderSize + payload.size());
  put_u32(frame, code);
  put_u32(frame, static_cast<std::uint32_t>(payload.size()));
  frame += payload;
  return frame;
}

FrameDecoder::Status FrameDecoder::feed(std::string_view bytes) {
  if (status_ != Status::NeedMore) return status_;
  if (header_size_ < kFrameHeaderSize) {
    const std::size_t take = std::min(bytes.size(), kFrameHeaderSize - header_size_);
    std::copy_n(bytes.data(), take, header_ + header_size_);
    header_size_ += take;
    bytes.remove_prefix(take);
    if (header_size_ < kFrameHeaderSize) return status_;
    request_.code = get_u32(header_);
    length_ = get_u32(header_ + 4);
    // Both checks come before the reserve, so a forged length can never make it allocate more than
    // kMaxFramePayload.
    if ((request_.code != kOpenPathCode && request_.code != kComeToFrontCode) ||
        length_ > kMaxFramePayload) {
      return status_ = Status::Rejected;
    }
    payload_.reserve(length_);
  }
  // Bytes beyond the frame are never taken. A zero-length payload completes as soon as the header
  // does, so an 8-byte come-to-front frame finishes here.
  const std::size_t take = std::min<std::size_t>(bytes.size(), length_ - payload_.size());
  payload_.append(bytes.data(), take);
  if (payload_.size() == length_) finish();
  return status_;
}

void FrameDecoder::finish() {
  status_ = Status::Complete;
  if (request_.code != kOpenPathCode) return;
  // Without a NUL, find returns npos and substr keeps the whole payload.
  std::string path = payload_.substr(0, payload_.find('\0'));
  if (!path.empty() && is_valid_utf8(path)) request_.path = std::move(path);
}

}  // namespace brisvel
