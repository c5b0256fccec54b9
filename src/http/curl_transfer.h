// One HTTP exchange through the curl program: the update download and the
// timestamp request both go through it. curl gets an argument vector, never a
// shell line; the URL, the protocols it may use (also after a redirect) and the
// size of the answer are checked here, so no outside text can steer it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brisvel {

struct CurlTransfer {
  std::string url;
  // curl's --proto and --proto-redir list, e.g. "https" or "http,https".
  std::string protocols = "https";
  // POST with this body when set, else GET.
  std::optional<std::vector<std::uint8_t>> post_body;
  std::string content_type;  // for POST
  std::uint64_t max_bytes = 0;  // the answer's cap; must be above 0
  int timeout_seconds = 30;
  // Called as the answer arrives and on every quiet second, with the bytes
  // received so far; false cancels.
  std::function<bool(std::uint64_t received)> progress;
  // The curl program; tests point it elsewhere.
  std::string program = "curl";
};

struct CurlResponse {
  long status = 0;  // the HTTP status of the last answer
  std::vector<std::uint8_t> body;
};

// Blocking: call it from a worker or the engine thread. A failure is a cause
// a person can read (in English, as curl's own messages are).
std::variant<CurlResponse, std::string> curl_transfer(const CurlTransfer& transfer);

// Why `url` may not be fetched with `protocols`, or none when it may.
std::optional<std::string> refused_url(const std::string& url, const std::string& protocols);

}  // namespace brisvel
