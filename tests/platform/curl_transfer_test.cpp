/*
 * Tests curl_transfer, which carries out the transfer a CurlTransfer describes and returns either
 * a CurlResponse or an error string. The tests run against a LoopbackHttp server whose replies
 * come from answer(). loopback() builds the baseline transfer (http only, a 1000-byte cap, a
 * 10-second timeout), and each case changes one or two fields of it. The cases cover fetching,
 * posting a binary body, redirects, the size cap, truncated replies, cancelling through the
 * progress callback, a missing program, and refused_url's checks on addresses and protocol lists
 * before anything runs.
 */
#include "http/curl_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixtures/loopback_http.h"

namespace brisvel {
namespace {

using testing::HttpRequest;
using testing::LoopbackHttp;

// Maps each request path to a raw HTTP reply; any path not listed gets a 500.
std::string answer(const HttpRequest& request) {
  if (request.path == "/hello") return LoopbackHttp::reply(200, "hello world");
  if (request.path == "/echo") {
    const size_t at = request.headers.find("Content-Type: ");
    const std::string type =
        at == std::string::npos ? "" : request.headers.substr(at + 14, request.headers.find("\r\n", at) - at - 14);
    // Method, content type and body are joined with "|" so one comparison checks all three.
    return LoopbackHttp::reply(200, request.method + "|" + type + "|" + request.body);
  }
  if (request.path == "/missing") return LoopbackHttp::reply(404, "nope");
  // 100,000 bytes, a hundred times loopback()'s 1000-byte cap.
  if (request.path == "/big") return LoopbackHttp::reply(200, std::string(100'000, 'x'));
  // No length announced: only the reader's own count can stop it.
  if (request.path == "/big-unannounced")
    return "HTTP/1.1 200 X\r\nConnection: close\r\n\r\n" + std::string(100'000, 'y');
  if (request.path == "/to-hello") return LoopbackHttp::reply(302, "", "Location: /hello\r\n");
  // Leaves the allowed protocols, so following it must be refused.
  if (request.path == "/to-file")
    return LoopbackHttp::reply(302, "", "Location: file:///etc/passwd\r\n");
  if (request.path == "/stalled") {
    // The reply comes 1.5 seconds late, so the progress callback is called while nothing has
    // arrived yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return LoopbackHttp::reply(200, "late");
  }
  if (request.path == "/truncated")
    return "HTTP/1.1 200 X\r\nContent-Length: 500\r\nConnection: close\r\n\r\nonly this";
  return LoopbackHttp::reply(500, "");
}

CurlTransfer loopback(const LoopbackHttp& server, const std::string& path) {
  CurlTransfer transfer;
  transfer.url = server.url(path);
  transfer.protocols = "http";
  transfer.max_bytes = 1000;
  transfer.timeout_seconds = 10;
  return transfer;
}

std::string text_of(const CurlResponse& response) {
  // Copies the body bytes into a string for comparison.
  return {response.body.begin(), response.body.end()};
}

TEST(CurlTransfer, FetchesPostsAndFollowsRedirectsWithinTheProtocols) {
  LoopbackHttp server(answer);
  auto hello = curl_transfer(loopback(server, "/hello"));
  ASSERT_TRUE(std::holds_alternative<CurlResponse>(hello)) << std::get<std::string>(hello);
  EXPECT_EQ(std::get<CurlResponse>(hello).status, 200);
  EXPECT_EQ(text_of(std::get<CurlResponse>(hello)), "hello world");

  CurlTransfer post = loopback(server, "/echo");
  // Holds a NUL, a parenthesis, a backslash and a 0xff byte. The explicit length of 6 keeps
  // everything after the NUL, which a plain C-string constructor would cut off.
  const std::string body("a\0b)\\\xff", 6);
  post.post_body = std::vector<std::uint8_t>(body.begin(), body.end());
  post.content_type = "application/timestamp-query";
  auto echoed = curl_transfer(post);
  ASSERT_TRUE(std::holds_alternative<CurlResponse>(echoed)) << std::get<std::string>(echoed);
  // The method became POST once post_body was set, the content type was passed through, and the
  // body came back byte for byte.
  EXPECT_EQ(text_of(std::get<CurlResponse>(echoed)), "POST|application/timestamp-query|" + body);

  auto redirected = curl_transfer(loopback(server, "/to-hello"));
  ASSERT_TRUE(std::holds_alternative<CurlResponse>(redirected));
  // The 302 to /hello was followed within http.
  EXPECT_EQ(text_of(std::get<CurlResponse>(redirected)), "hello world");

  auto missing = curl_transfer(loopback(server, "/missing"));
  ASSERT_TRUE(std::holds_alternative<CurlResponse>(missing));
  // A 404 is still a CurlResponse, not an error string: HTTP errors show up only in the status.
  EXPECT_EQ(std::get<CurlResponse>(missing).status, 404);
}

TEST(CurlTransfer, RefusesWhatItWasNotAskedFor) {
  LoopbackHttp server(answer);
  std::vector<std::uint64_t> seen;
  CurlTransfer cancelled = loopback(server, "/big");
  // The cap is raised so the size check cannot fire before the progress callback cancels.
  cancelled.max_bytes = 1'000'000;
  cancelled.progress = [&](std::uint64_t received) {
    seen.push_back(received);
    return false;
  };
  const struct {
    const char* name;
    CurlTransfer transfer;
    const char* cause;  // part of the text the user is shown
  } cases[] = {
      {"announced too big", loopback(server, "/big"), "larger than 1000 bytes"},
      {"too big without a length", loopback(server, "/big-unannounced"), "larger than 1000 bytes"},
      {"redirect to another scheme", loopback(server, "/to-file"), "file"},
      {"fewer bytes than announced", loopback(server, "/truncated"), "remaining"},
      {"cancelled by progress", cancelled, "cancelled"},
  };
  for (const auto& c : cases) {
    auto result = curl_transfer(c.transfer);
    // Each case must fail with an error string containing its cause text.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
    EXPECT_NE(std::get<std::string>(result).find(c.cause), std::string::npos)
        << c.name << ": " << std::get<std::string>(result);
  }
  // One call, with bytes already received: the first false return stops the transfer.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GT(seen[0], 0u);

  // A server that goes quiet is asked about before its answer comes, so a
  // cancel does not wait for it.
  std::vector<std::uint64_t> quiet;
  CurlTransfer stalled = loopback(server, "/stalled");
  stalled.progress = [&](std::uint64_t received) {
    quiet.push_back(received);
    return false;
  };
  auto stopped = curl_transfer(stalled);
  ASSERT_TRUE(std::holds_alternative<std::string>(stopped));
  EXPECT_EQ(std::get<std::string>(stopped), "cancelled");
  ASSERT_FALSE(quiet.empty());
  // The first report comes with 0 bytes received, before the late answer.
  EXPECT_EQ(quiet.front(), 0u);

  CurlTransfer https_only = loopback(server, "/hello");
  https_only.protocols = "https";
  // An http address is refused when only https is allowed.
  EXPECT_TRUE(std::holds_alternative<std::string>(curl_transfer(https_only)));

  CurlTransfer no_program = loopback(server, "/hello");
  no_program.program = "/nonexistent/curl";
  auto not_started = curl_transfer(no_program);
  ASSERT_TRUE(std::holds_alternative<std::string>(not_started));
  // The error names the program that could not be started.
  EXPECT_NE(std::get<std::string>(not_started).find("/nonexistent/curl"), std::string::npos);
}

TEST(CurlTransfer, AddressesAreCheckedBeforeCurlSeesThem) {
  const struct {
    const char* url;
    const char* protocols;
    bool refused;
  } cases[] = {
      {"https://example.invalid/a", "https", false},
      {"HTTPS://example.invalid/a", "https", false},
      {"http://example.invalid/a", "https", true},
      {"http://example.invalid/a", "http,https", false},
      {"file:///etc/passwd", "http,https", true},
      {"-o/tmp/x", "https", true},
      {"https://a b", "https", true},
      {"https://a\nHost: b", "https", true},
      {"https://", "https", true},
      {"example.invalid", "https", true},
      {"https://example.invalid", "", true},
      {"https://example.invalid", "=https", true},
  };
  // Scheme matching ignores case. The refused cases are an address curl would take as an option, a
  // space or newline in the address, an empty host, a missing scheme, an empty protocol list and a
  // malformed one.
  for (const auto& c : cases)
    EXPECT_EQ(refused_url(c.url, c.protocols).has_value(), c.refused) << c.url << " " << c.protocols;
}

}  // namespace
}  // namespace brisvel
