// The receiving side of the hand-over, in the running instance. Serves each
// connection from the Qt event loop without ever blocking it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/hand_over_client.h"

namespace brisvel {

class HandOverServer {
 public:
  // Called on the thread that owns the server with a known code and the path
  // (none for "come to front" and for a path that could not be read); its
  // result is the reply. Unknown codes and oversize frames are answered with
  // "refused" without calling it.
  using Handler = std::function<bool(std::uint32_t code, std::optional<std::string> path)>;

  // A connection that has not delivered a whole frame within
  // `connection_limit` is dropped.
  explicit HandOverServer(Handler handler,
                          std::chrono::milliseconds connection_limit = kReplyLimit);
  ~HandOverServer();
  HandOverServer(const HandOverServer&) = delete;
  HandOverServer& operator=(const HandOverServer&) = delete;

  // Listens at `socket_path`, removing a socket file a crashed instance left
  // behind; only the holder of the instance lock may call this. The socket is
  // accessible to this user only, and connections from other users are
  // dropped unanswered.
  bool listen(const std::string& socket_path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisvel
