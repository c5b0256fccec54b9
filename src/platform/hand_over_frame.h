// The one message a new process sends to the running instance:
//   u32 code (little-endian), u32 payload length (little-endian), payload;
// answered by one byte, 1 when accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisvel {

inline constexpr std::uint32_t kOpenPathCode = 0x4B500001;     // payload: UTF-8 path
inline constexpr std::uint32_t kComeToFrontCode = 0x4B500002;  // no payload
inline constexpr std::size_t kFrameHeaderSize = 8;
// A path is at most a few KiB; a longer payload is refused unread.
inline constexpr std::size_t kMaxFramePayload = 64 * 1024;
inline constexpr std::uint8_t kAccepted = 1;
inline constexpr std::uint8_t kRefused = 0;

std::string encode_frame(std::uint32_t code, std::string_view payload);

struct HandOverRequest {
  std::uint32_t code = 0;
  // The path to open. None for "come to front", and for a path that is empty
  // or not UTF-8 after cutting at the first NUL: such a request still brings
  // the window forward but opens nothing.
  std::optional<std::string> path;
};

// Takes the bytes of one frame as they arrive, in pieces of any size.
class FrameDecoder {
 public:
  enum class Status {
    NeedMore,  // the frame is not complete yet
    Complete,  // request() holds it; later bytes are ignored
    Rejected,  // unknown code or too long: answer kRefused and hang up
  };

  Status feed(std::string_view bytes);
  Status status() const { return status_; }
  const HandOverRequest& request() const { return request_; }

 private:
  void finish();

  Status status_ = Status::NeedMore;
  unsigned char header_[kFrameHeaderSize] = {};
  std::size_t header_size_ = 0;
  std::uint32_t length_ = 0;
  std::string payload_;
  HandOverRequest request_;
};

}  // namespace brisvel
