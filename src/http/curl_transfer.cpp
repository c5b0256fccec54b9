/*
 * Runs curl as a child process for one HTTP request and collects its answer, after checking the
 * URL's scheme against the allowed protocol list. curl_transfer builds an argument vector and
 * joins the child's stdin to a socket pair and its stdout and stderr to pipes. It then polls all
 * three, feeding the POST body, appending stdout to the body under max_bytes and gathering stderr.
 * curl writes the HTTP status after its error text behind a marker, which is parsed once the child
 * exits; the exit code then picks the error message.
 */
#include "http/curl_transfer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

extern char** environ;

namespace brisvel {

namespace {

// Starts with a newline so it begins its own line after any error text curl printed.
constexpr std::string_view kStatusMarker = "\nbrisvel-http-status:";
// stderr is appended only while below this size; a read that starts under it is kept whole.
constexpr size_t kErrorTextCap = 4096;

// Example: "http,,https" yields http and https; empty pieces are dropped and an empty string
// yields nothing. Looping up to start == size keeps a last piece with no trailing comma.
std::vector<std::string> protocol_list(const std::string& protocols) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= protocols.size()) {
    const size_t end = std::min(protocols.find(',', start), protocols.size());
    if (end > start) out.push_back(protocols.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Only lowercase letters and digits count, so "HTTPS" or "http s" in the list refuses every URL.
bool plain_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The cast keeps bytes 0x80 and above from comparing below 0x20 where char is signed, so they
// pass.
bool has_control_or_space(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

// Owns one descriptor and closes it on destruction or reset; -1 means none, and reset may be
// called again.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The child is killed and reaped on every way out, so no curl outlives a
// cancelled or failed transfer.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  // Retries while a signal interrupts waitpid, then clears pid_ so the destructor neither kills
  // nor waits again; the raw status is for the WIF macros.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_;
};

// The '=' before the protocol list makes curl allow exactly those, both first and after each
// redirect. A POST reads its body from stdin through @-.
std::vector<std::string> curl_arguments(const CurlTransfer& transfer) {
  std::vector<std::string> args = {
      transfer.program,
      "-q",  // no ~/.curlrc: only these arguments steer it
      "--silent", "--show-error", "--location", "--max-redirs", "5",
      "--proto", "=" + transfer.protocols, "--proto-redir", "=" + transfer.protocols,
      "--max-time", std::to_string(std::max(1, transfer.timeout_seconds)),
      "--max-filesize", std::to_string(transfer.max_bytes),
      "--output", "-",
      // The status goes after the curl's error text on the error channel.
      "--write-out", "%{stderr}" + std::string(kStatusMarker) + "%{http_code}\n"};
  if (transfer.post_body) {
    args.insert(args.end(), {"--data-binary", "@-"});
    if (!transfer.content_type.empty())
      args.insert(args.end(), {"--header", "Content-Type: " + transfer.content_type});
  }
  args.insert(args.end(), {"--url", transfer.url});
  return args;
}

// Strips only trailing newlines, carriage returns and spaces, removing the newline curl ends its
// message with.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> refused_url(const std::string& url, const std::string& protocols) {
  const std::vector<std::string> allowed = protocol_list(protocols);
  if (allowed.empty() || !std::all_of(allowed.begin(), allowed.end(), plain_token))
    return "no protocol is allowed";
  if (has_control_or_space(url)) return "the address holds a space or a control character";
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return "the address has no scheme";
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end())
    return "the address's scheme \"" + scheme + "\" is not allowed here";
  if (url.size() == colon + 3) return "the address has no host";
  return std::nullopt;
}

// All checks come before any descriptor or process is made, so a refusal leaves nothing to clean
// up.
std::variant<CurlResponse, std::string> curl_transfer(const CurlTransfer& transfer) {
  if (auto refused = refused_url(transfer.url, transfer.protocols)) return *refused;
  if (transfer.max_bytes == 0) return std::string("no size limit was given");
  if (std::any_of(transfer.content_type.begin(), transfer.content_type.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
      }))
    return std::string("the content type holds a control character");

  // Every end is close-on-exec, so curl receives them only through the dup2 onto 0, 1 and 2.
  int out_pipe[2], err_pipe[2], in_pair[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::string("could not make a pipe");
  Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return std::string("could not make a pipe");
  Fd err_read(err_pipe[0]), err_write(err_pipe[1]);
  // A socket rather than a pipe for the request body: send() with
  // MSG_NOSIGNAL cannot raise SIGPIPE in this process when curl quits early.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0)
    return std::string("could not make a socket pair");
  // in_pair[0] stays here to send the body and in_pair[1] becomes curl's stdin; either end of a
  // socket pair works both ways.
  Fd in_write(in_pair[0]), in_read(in_pair[1]);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in_read.get(), 0);
  ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
  ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
  std::vector<std::string> args = curl_arguments(transfer);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Looks the program up in PATH; a non-zero result is itself the error number, not errno.
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return "could not start " + transfer.program + ": " + std::strerror(spawned);
  Child child(pid);
  // The parent's copies of the child's ends must go now; a held write end would keep stdout or
  // stderr from ever reporting end of file.
  in_read.reset();
  out_write.reset();
  err_write.reset();

  const std::vector<std::uint8_t> empty;
  const std::vector<std::uint8_t>& body_out = transfer.post_body ? *transfer.post_body : empty;
  size_t sent = 0;
  // With no body, closing at once gives curl end of file on stdin and keeps the socket out of the
  // poll set.
  if (body_out.empty()) in_write.reset();

  CurlResponse response;
  std::string errors;
  bool out_open = true, err_open = true;
  // Five seconds beyond curl's own --max-time, so curl normally stops itself first and this
  // catches only a child that hangs.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(std::max(1, transfer.timeout_seconds) + 5);
  std::uint8_t buffer[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    nfds_t count = 0;
    if (out_open) fds[count++] = {out_read.get(), POLLIN, 0};
    if (err_open) fds[count++] = {err_read.get(), POLLIN, 0};
    if (in_write.get() >= 0) fds[count++] = {in_write.get(), POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::string("the server did not answer in time");
    // Waits at most a second, so the deadline and progress are checked at least that often even
    // when nothing arrives.
    const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) return std::string("could not wait for curl");
    // Asked on quiet seconds too, so a stalled server cannot hold up a cancel.
    if (ready == 0 && transfer.progress && !transfer.progress(response.body.size()))
      return std::string("cancelled");
    // Requiring ready > 0 skips the scan after an interrupted poll.
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_write.get()) {
        const ssize_t n = ::send(in_write.get(), body_out.data() + sent, body_out.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent += static_cast<size_t>(n);
        // A hard error, such as curl having exited, stops offering the body; EAGAIN and EINTR just
        // wait for the next POLLOUT.
        if (n < 0 && errno != EAGAIN && errno != EINTR) in_write.reset();
        if (sent == body_out.size()) in_write.reset();
        continue;
      }
      const bool is_out = fds[i].fd == out_read.get();
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      // revents may be POLLHUP or POLLERR rather than POLLIN; the read then returns 0 or an error,
      // which closes that stream.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        (is_out ? out_open : err_open) = false;
        continue;
      }
      if (!is_out) {
        if (errors.size() < kErrorTextCap)
          errors.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        continue;
      }
      // Checked before appending, so the body never exceeds max_bytes: with 10 bytes held and a
      // cap of 100, a read of 91 fails the transfer.
      if (response.body.size() + static_cast<size_t>(n) > transfer.max_bytes)
        return "the answer is larger than " + std::to_string(transfer.max_bytes) + " bytes";
      response.body.insert(response.body.end(), buffer, buffer + n);
      if (transfer.progress && !transfer.progress(response.body.size()))
        return std::string("cancelled");
    }
  }
  // Reached only after both stdout and stderr reported end of file, so the status write-out is
  // complete in errors.
  const int status = child.wait();
  // The last marker is taken, as curl writes it after its own text; with none, status stays 0 and
  // npos clamps the cut to all of errors.
  const size_t marker = errors.rfind(kStatusMarker);
  if (marker != std::string::npos)
    response.status = std::strtol(errors.c_str() + marker + kStatusMarker.size(), nullptr, 10);
  const std::string curl_says = trimmed(errors.substr(0, std::min(marker, errors.size())));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // 63 is curl's exit code for exceeding --max-filesize and gets the same message as the local
    // check. 127 is used only when stderr held no text.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 63)
      return "the answer is larger than " + std::to_string(transfer.max_bytes) + " bytes";
    if (!curl_says.empty()) return curl_says;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
      return "could not start " + transfer.program;
    return "curl failed with code " +
           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  // A zero exit returns the response even for an HTTP error status; the caller reads it from
  // status.
  return response;
}

}  // namespace brisvel
