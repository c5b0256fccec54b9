/*
 * Tests the hand-over wire format. encode_frame writes an eight-byte header of code and payload
 * length, followed by the payload. FrameDecoder is fed bytes in pieces until it reports Complete
 * or Rejected. Once done, request() gives the code and, for an open request, a path cut at the
 * first NUL, present only when that part is non-empty valid UTF-8.
 */
#include "platform/hand_over_frame.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

using Status = FrameDecoder::Status;

// Builds just the eight header bytes, each value least significant byte first, so a test can
// declare a length that the bytes after it do not match.
std::string header(std::uint32_t code, std::uint32_t length) {
  std::string bytes;
  for (std::uint32_t value : {code, length}) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
  }
  return bytes;
}

// For "/a.pdf" the length field holds 6, giving 8 header bytes plus 6 payload bytes, 14 in all.
// The strings are built with explicit sizes because they contain NUL bytes.
TEST(HandOverFrame, LittleEndianCodeAndLengthThenThePath) {
  EXPECT_EQ(encode_frame(kOpenPathCode, "/a.pdf"),
            std::string("\x01\x00\x50\x4B\x06\x00\x00\x00/a.pdf", 14));
  EXPECT_EQ(encode_frame(kComeToFrontCode, ""), std::string("\x02\x00\x50\x4B\x00\x00\x00\x00", 8));
}

// Every piece size from 1 byte to the whole frame is tried, so the header and the multi-byte
// characters of the path are split at every possible point. NeedMore must hold until the last
// piece, and Complete after it.
TEST(FrameDecoder, AssemblesAFrameFromPiecesOfAnySize) {
  const std::string frame = encode_frame(kOpenPathCode, "/문서/a b.pdf");
  for (std::size_t piece = 1; piece <= frame.size(); ++piece) {
    FrameDecoder decoder;
    Status status = Status::NeedMore;
    for (std::size_t at = 0; at < frame.size(); at += piece) {
      ASSERT_EQ(status, Status::NeedMore) << "piece " << piece << " at " << at;
      status = decoder.feed(std::string_view(frame).substr(at, piece));
    }
    ASSERT_EQ(status, Status::Complete) << "piece " << piece;
    EXPECT_EQ(decoder.request().code, kOpenPathCode);
    EXPECT_EQ(decoder.request().path, "/문서/a b.pdf");
  }
}

// The code stays 0 until the whole eight-byte header has arrived, and a Rejected frame still
// reports its code. An open request whose path is empty, starts with NUL or is not UTF-8 completes
// with no path, and a come-to-front request never carries one.
TEST(FrameDecoder, WhatEachFrameAsksFor) {
  struct Case {
    const char* name;
    std::string bytes;
    Status status;
    std::uint32_t code;
    std::optional<std::string> path;
  };
  // Exactly kMaxFramePayload bytes is still accepted; a case below checks that one more is
  // refused.
  const std::string at_limit(kMaxFramePayload, 'p');
  const Case cases[] = {
      {"open", encode_frame(kOpenPathCode, "/a.pdf"), Status::Complete, kOpenPathCode, "/a.pdf"},
      {"cut at the first NUL", encode_frame(kOpenPathCode, std::string("/a.pdf\0/b.pdf", 13)),
       Status::Complete, kOpenPathCode, "/a.pdf"},
      {"invalid UTF-8 opens nothing", encode_frame(kOpenPathCode, "/a\xff.pdf"), Status::Complete,
       kOpenPathCode, std::nullopt},
      {"invalid only after the NUL", encode_frame(kOpenPathCode, std::string("/a\0\xff", 4)),
       Status::Complete, kOpenPathCode, "/a"},
      {"empty path", encode_frame(kOpenPathCode, ""), Status::Complete, kOpenPathCode, std::nullopt},
      {"NUL first", encode_frame(kOpenPathCode, std::string("\0/a", 3)), Status::Complete,
       kOpenPathCode, std::nullopt},
      {"come to front", encode_frame(kComeToFrontCode, ""), Status::Complete, kComeToFrontCode,
       std::nullopt},
      {"come to front ignores data", encode_frame(kComeToFrontCode, "/a.pdf"), Status::Complete,
       kComeToFrontCode, std::nullopt},
      {"payload at the limit", encode_frame(kOpenPathCode, at_limit), Status::Complete,
       kOpenPathCode, at_limit},
      {"bytes after the frame are ignored", encode_frame(kOpenPathCode, "/a") + "junk",
       Status::Complete, kOpenPathCode, "/a"},
      {"half a header", header(kOpenPathCode, 4).substr(0, 5), Status::NeedMore, 0, std::nullopt},
      {"payload not all there", header(kOpenPathCode, 4) + "/a", Status::NeedMore, kOpenPathCode,
       std::nullopt},
      {"unknown code", encode_frame(0x4B500003, "/a"), Status::Rejected, 0x4B500003, std::nullopt},
      {"code in the wrong byte order", encode_frame(0x0100504B, "/a"), Status::Rejected, 0x0100504B,
       std::nullopt},
      // Refused on the header alone, before any of the payload arrives.
      {"one byte too long", header(kOpenPathCode, kMaxFramePayload + 1), Status::Rejected,
       kOpenPathCode, std::nullopt},
      {"length near 4 GiB", header(kOpenPathCode, 0xFFFFFFFF), Status::Rejected, kOpenPathCode,
       std::nullopt},
  };
  for (const Case& c : cases) {
    FrameDecoder decoder;
    EXPECT_EQ(decoder.feed(c.bytes), c.status) << c.name;
    EXPECT_EQ(decoder.status(), c.status) << c.name;
    EXPECT_EQ(decoder.request().code, c.code) << c.name;
    EXPECT_EQ(decoder.request().path, c.path) << c.name;
  }
}

// Once a frame is complete or rejected, the decoder ignores further bytes. A second frame neither
// replaces the first path nor revives a rejected decoder; code 7 is simply one it does not know.
TEST(FrameDecoder, StaysDoneOnceDecided) {
  FrameDecoder complete;
  ASSERT_EQ(complete.feed(encode_frame(kOpenPathCode, "/a")), Status::Complete);
  EXPECT_EQ(complete.feed(encode_frame(kOpenPathCode, "/b")), Status::Complete);
  EXPECT_EQ(complete.request().path, "/a");

  FrameDecoder rejected;
  ASSERT_EQ(rejected.feed(header(7, 0)), Status::Rejected);
  EXPECT_EQ(rejected.feed(encode_frame(kOpenPathCode, "/b")), Status::Rejected);
}

}  // namespace
}  // namespace brisvel
