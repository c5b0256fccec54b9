/*
 * Tests handing files to an already running instance over a Unix socket. hand_over_all drives its
 * retries through an injected connector and clock, so the first tests use a FakeClock with a
 * scripted connector and check the timing exactly. Later tests point send_hand_over at a real
 * HandOverServer. The server answers on this thread's Qt event loop while the client runs on a
 * second thread through beside_event_loop. The last group sends stalled, foreign-user, fuzzed and
 * endless frames and checks that the server drops or refuses them and goes on serving other
 * clients.
 */
#include "platform/hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/hand_over_frame.h"
#include "platform/hand_over_server.h"
#include "platform/instance_lock.h"
#include "test_support.h"

namespace brisvel {
namespace {

using std::chrono::milliseconds;
using testing::TempDir;

// Time that passes only when the code under test sleeps.
class FakeClock final : public HandOverClock {
 public:
  // now() moves only with elapsed, so the code under test sees time pass by exactly the durations
  // it asked to sleep.
  std::chrono::steady_clock::time_point now() override { return start_ + elapsed; }
  void sleep_for(milliseconds duration) override {
    elapsed += duration;
    if (on_sleep) on_sleep(elapsed);
  }
  // Public so that tests and ScriptedConnector can read the fake time directly.
  milliseconds elapsed{0};
  // Called after each sleep with the new total, letting a test act at a chosen fake time, such as
  // starting a server.
  std::function<void(milliseconds)> on_sleep;

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// One call to the connector: its code, a copy of its payload and the fake time it was made at.
// Defaulted equality lets whole lists of attempts be compared.
struct Attempt {
  std::uint32_t code;
  std::string payload;
  milliseconds at;
  friend bool operator==(const Attempt&, const Attempt&) = default;
};

// Answers from a script, one per attempt; the last answer repeats.
struct ScriptedConnector {
  // Must not be empty, since the connector indexes it with the clamped call number.
  std::vector<Delivery> answers;
  // Used only to stamp each attempt with its elapsed time.
  FakeClock* clock;
  std::vector<Attempt> attempts;

  // The lambda captures this, so the script must outlive every use of the connector it returns.
  HandOverConnector connector() {
    return [this](std::uint32_t code, std::string_view payload) {
      attempts.push_back({code, std::string(payload), clock->elapsed});
      // attempts already holds this call, so the index is the call number clamped to the last
      // answer; with two answers, the third call gets answers[1].
      const std::size_t index = std::min(attempts.size(), answers.size()) - 1;
      return answers[index];
    };
  }
};

// The connector answers each file in order, and Refused ends the run at once. The refused file is
// therefore the last one sent, and accepted counts only the files before it. handed_over is true
// only when every file was accepted, and neither answer causes any waiting.
TEST(HandOverAll, SendsEachFileInOrderAndStopsAtTheFirstRefusal) {
  using D = Delivery;
  const std::vector<std::string> abc = {"/a.pdf", "/b.pdf", "/c.pdf"};
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<Delivery> answers;
    bool handed_over;
    std::size_t accepted;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"all accepted", abc, {D::Accepted}, true, 3, abc},
      {"second refused", abc, {D::Accepted, D::Refused}, false, 1, {"/a.pdf", "/b.pdf"}},
      {"first refused", abc, {D::Refused}, false, 0, {"/a.pdf"}},
      {"last refused", abc, {D::Accepted, D::Accepted, D::Refused}, false, 2, abc},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    ScriptedConnector script{c.answers, &clock, {}};
    const HandOverOutcome outcome = hand_over_all(c.files, script.connector(), clock);
    EXPECT_EQ(outcome.handed_over, c.handed_over) << c.name;
    EXPECT_EQ(outcome.accepted, c.accepted) << c.name;
    std::vector<std::string> sent;
    for (const Attempt& attempt : script.attempts) {
      EXPECT_EQ(attempt.code, kOpenPathCode) << c.name;
      sent.push_back(attempt.payload);
    }
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(clock.elapsed, milliseconds(0)) << c.name;
  }
}

// With no files, a single come-to-front request with an empty payload is sent, and handed_over
// follows its answer.
TEST(HandOverAll, WithoutFilesAsksTheInstanceToComeForward) {
  for (Delivery answer : {Delivery::Accepted, Delivery::Refused}) {
    FakeClock clock;
    ScriptedConnector script{{answer}, &clock, {}};
    const HandOverOutcome outcome = hand_over_all({}, script.connector(), clock);
    EXPECT_EQ(outcome.handed_over, answer == Delivery::Accepted);
    EXPECT_EQ(outcome.accepted, 0u);
    EXPECT_EQ(script.attempts, (std::vector<Attempt>{{kComeToFrontCode, "", milliseconds(0)}}));
  }
}

// With nobody listening, each 30 ms brings another attempt. Attempts at 0, 30, ..., 4980 ms make
// 4980 / 30 + 1 = 167 in all. The clock ends at exactly 5000 ms, so the time after the last
// attempt comes to only 20 ms and no attempt is made at the deadline.
TEST(HandOverAll, KnocksEvery30msAndGivesUpAt5sNotBefore) {
  FakeClock clock;
  ScriptedConnector script{{Delivery::NoListener}, &clock, {}};
  const std::vector<std::string> files = {"/a.pdf"};
  const HandOverOutcome outcome = hand_over_all(files, script.connector(), clock);
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(outcome.accepted, 0u);
  ASSERT_EQ(script.attempts.size(), 167u);  // at 0, 30, ..., 4980 ms
  for (std::size_t i = 0; i < script.attempts.size(); ++i) {
    ASSERT_EQ(script.attempts[i].at, milliseconds(30 * i));
  }
  EXPECT_EQ(clock.elapsed, milliseconds(5000));
}

// /a.pdf finds no listener at 0 ms and is accepted at 30 ms. /b.pdf then never finds one, yet its
// attempts still end at 4980 ms with the clock at 5000, so the deadline runs from the start of the
// whole hand-over, not from each file.
TEST(HandOverAll, TheFiveSecondsCountFromTheStartForEveryFile) {
  FakeClock clock;
  ScriptedConnector script{{Delivery::NoListener, Delivery::Accepted, Delivery::NoListener},
                           &clock, {}};
  const std::vector<std::string> files = {"/a.pdf", "/b.pdf"};
  const HandOverOutcome outcome = hand_over_all(files, script.connector(), clock);
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(outcome.accepted, 1u);
  EXPECT_EQ(script.attempts[1], (Attempt{kOpenPathCode, "/a.pdf", milliseconds(30)}));
  EXPECT_EQ(script.attempts.back().at, milliseconds(4980));
  EXPECT_EQ(clock.elapsed, milliseconds(5000));
}

// --- against real sockets --------------------------------------------------

void ensure_core_app() {
  // Qt allows one QCoreApplication per process, so later tests reuse the first. argc and argv are
  // static because the application refers to them for as long as it exists.
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // kept for the whole run
}

// What the server's handler was given for one request; path is empty when the server found none to
// pass on.
struct Received {
  std::uint32_t code;
  std::optional<std::string> path;
  friend bool operator==(const Received&, const Received&) = default;
};

class HandOverSocket : public ::testing::Test {
 protected:
  // QEventLoop, QTimer and the server need a core application to exist first.
  void SetUp() override { ensure_core_app(); }

  // The server answers through this process's event loop, so the sending
  // side runs on a thread of its own while the loop runs here.
  template <typename Client>
  auto beside_event_loop(Client client) -> decltype(client()) {
    // Runs client on a new thread while this thread's event loop serves the server. When the
    // client returns, it queues quit on the loop, and the result is read only after join.
    QEventLoop loop;
    QTimer guard;  // a hung test fails instead of hanging the run
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
      ADD_FAILURE() << "the client did not finish";
      loop.quit();
    });
    guard.start(60'000);
    // Holds the client's value once its thread has produced it; it is read only after join.
    std::optional<decltype(client())> result;
    std::thread thread([&] {
      result = client();
      // A queued call makes quit run on this thread, which owns the loop.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    return *result;
  }

  // The returned handler stores each request in received_ before asking answer, which gets the
  // stored copy and decides whether to accept.
  HandOverServer::Handler recording(std::function<bool(const Received&)> answer) {
    return [this, answer](std::uint32_t code, std::optional<std::string> path) {
      received_.push_back({code, std::move(path)});
      return answer(received_.back());
    };
  }

  TempDir folder_;
  // Declared after folder_, so the directory exists by the time the socket path is built from it.
  const std::string socket_ = folder_ / std::string(kSocketName);
  std::vector<Received> received_;
};

// Both files are accepted in order, and the handler sees the exact paths, including non-ASCII
// bytes and a space.
TEST_F(HandOverSocket, EveryFileAccepted) {
  HandOverServer server(recording([](const Received&) { return true; }));
  ASSERT_TRUE(server.listen(socket_));
  const std::vector<std::string> files = {"/a.pdf", "/문서/b c.pdf"};
  const HandOverOutcome outcome =
      beside_event_loop([&] { return hand_over_to_instance(files, folder_.path()); });
  EXPECT_TRUE(outcome.handed_over);
  EXPECT_EQ(outcome.accepted, 2u);
  EXPECT_EQ(received_, (std::vector<Received>{{kOpenPathCode, "/a.pdf"},
                                              {kOpenPathCode, "/문서/b c.pdf"}}));
}

// The handler refuses /b.pdf, so /c.pdf is never sent.
TEST_F(HandOverSocket, TheSecondFileRefused) {
  HandOverServer server(recording([](const Received& r) { return r.path != "/b.pdf"; }));
  ASSERT_TRUE(server.listen(socket_));
  const std::vector<std::string> files = {"/a.pdf", "/b.pdf", "/c.pdf"};
  const HandOverOutcome outcome =
      beside_event_loop([&] { return hand_over_to_instance(files, folder_.path()); });
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(outcome.accepted, 1u);  // this process opens /b.pdf and /c.pdf itself
  EXPECT_EQ(received_, (std::vector<Received>{{kOpenPathCode, "/a.pdf"}, {kOpenPathCode, "/b.pdf"}}));
}

// An empty file list becomes a come-to-front request, which reaches the handler with no path.
TEST_F(HandOverSocket, ComeToFront) {
  HandOverServer server(recording([](const Received&) { return true; }));
  ASSERT_TRUE(server.listen(socket_));
  const HandOverOutcome outcome =
      beside_event_loop([&] { return hand_over_to_instance({}, folder_.path()); });
  EXPECT_TRUE(outcome.handed_over);
  EXPECT_EQ(received_, (std::vector<Received>{{kComeToFrontCode, std::nullopt}}));
}

// The on_sleep hook starts listening once the fake clock passes 200 ms. Attempts at 0 through 180
// ms, seven in all, find no listener, the sleep to 210 ms starts the server, and the eighth
// attempt is accepted.
TEST_F(HandOverSocket, AServerThatStartsListeningAfter200ms) {
  HandOverServer server(recording([](const Received&) { return true; }));
  // An object owned by this thread, used as the context so that the listen call runs here, on the
  // event loop's thread.
  QObject main_thread;
  FakeClock clock;
  bool listening = false;
  clock.on_sleep = [&](milliseconds elapsed) {
    if (elapsed < milliseconds(200) || listening) return;
    // BlockingQueuedConnection makes the client thread wait until listen has returned, so the next
    // attempt already finds the server.
    QMetaObject::invokeMethod(
        &main_thread, [&] { listening = server.listen(socket_); }, Qt::BlockingQueuedConnection);
  };
  std::vector<milliseconds> attempts;
  const std::vector<std::string> files = {"/a.pdf"};
  const HandOverOutcome outcome = beside_event_loop([&] {
    return hand_over_all(
        files,
        [&](std::uint32_t code, std::string_view payload) {
          attempts.push_back(clock.elapsed);
          return send_hand_over(socket_, code, payload);
        },
        clock);
  });
  ASSERT_TRUE(listening);
  EXPECT_TRUE(outcome.handed_over);
  EXPECT_EQ(attempts.size(), 8u);  // 0, 30, .., 180 ms found nobody; 210 ms got through
  EXPECT_EQ(attempts.back(), milliseconds(210));
  EXPECT_EQ(received_, (std::vector<Received>{{kOpenPathCode, "/a.pdf"}}));
}

// No server is started, so no event loop is needed. The real connector finds nobody, and the fake
// clock produces the same 167 attempts as in the scripted case.
TEST_F(HandOverSocket, NoServerAtAll) {
  FakeClock clock;
  int attempts = 0;
  const std::vector<std::string> files = {"/a.pdf"};
  const HandOverOutcome outcome = hand_over_all(
      files,
      [&](std::uint32_t code, std::string_view payload) {
        ++attempts;
        return send_hand_over(socket_, code, payload);
      },
      clock);
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(attempts, 167);
  EXPECT_EQ(clock.elapsed, milliseconds(5000));
}

// Binds and listens on path with a backlog of 4 but never accepts. Returns the descriptor, or -1
// when bind or listen fails.
int listening_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST_F(HandOverSocket, AReplyThatNeverComes) {
  // Listens but never answers: the connection is queued and left alone.
  const int silent = listening_socket(socket_);
  ASSERT_GE(silent, 0);
  // The connect succeeds through the backlog, but no reply comes within 100 ms, which counts as
  // Refused rather than NoListener.
  EXPECT_EQ(send_hand_over(socket_, kOpenPathCode, "/a.pdf", milliseconds(100)), Delivery::Refused);

  FakeClock clock;
  int attempts = 0;
  // Refused ends the run on the first file, so /b.pdf is never tried.
  const std::vector<std::string> files = {"/a.pdf", "/b.pdf"};
  const HandOverOutcome outcome = hand_over_all(
      files,
      [&](std::uint32_t code, std::string_view payload) {
        ++attempts;
        return send_hand_over(socket_, code, payload, milliseconds(100));
      },
      clock);
  EXPECT_FALSE(outcome.handed_over);
  EXPECT_EQ(outcome.accepted, 0u);
  EXPECT_EQ(attempts, 1);  // a silent instance is not knocked on again
  ::close(silent);
}

// The unknown code and the oversized payload are refused by the server without the handler seeing
// them. The invalid UTF-8 path reaches the handler as no path and the NUL-split one as /a.pdf, and
// both are accepted because this handler accepts everything.
TEST_F(HandOverSocket, TheServerAnswersForTheHandlerOnlyWhenItUnderstands) {
  HandOverServer server(recording([](const Received&) { return true; }));
  ASSERT_TRUE(server.listen(socket_));
  struct Case {
    std::uint32_t code;
    std::string payload;
    Delivery delivery;
  };
  const Case cases[] = {
      {0x4B500003, "/a.pdf", Delivery::Refused},
      {kOpenPathCode, std::string(kMaxFramePayload + 1, 'x'), Delivery::Refused},
      {kOpenPathCode, "/bad\xff.pdf", Delivery::Accepted},
      {kOpenPathCode, std::string("/a.pdf\0/b.pdf", 13), Delivery::Accepted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(beside_event_loop([&] { return send_hand_over(socket_, c.code, c.payload); }),
              c.delivery);
  }
  EXPECT_EQ(received_, (std::vector<Received>{{kOpenPathCode, std::nullopt}, {kOpenPathCode, "/a.pdf"}}));
}

// Waits for the server to hang up; true when it did so without a reply byte.
// Closing with our bytes unread shows here as a reset rather than an end.
bool dropped_without_reply(int fd) {
  // Waits up to 30 s for anything readable. A timeout or an arriving byte gives false; end of
  // stream or an error from recv gives true.
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, 30'000) != 1) return false;
  char byte = 0;
  return ::recv(fd, &byte, 1, 0) <= 0;
}

// Connects to the socket at path; returns -1 when the connect fails.
int connect_to(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// With a 100 ms limit per client, sending 3 of the 8 header bytes and then nothing gets the
// connection closed with no reply and no call to the handler.
TEST_F(HandOverSocket, AClientThatStallsIsDropped) {
  HandOverServer server(recording([](const Received&) { return true; }), milliseconds(100));
  ASSERT_TRUE(server.listen(socket_));
  const bool dropped = beside_event_loop([&] {
    const int fd = connect_to(socket_);
    if (fd < 0) return false;
    ::send(fd, "\x01\x00\x50", 3, MSG_NOSIGNAL);  // and then nothing
    const bool result = dropped_without_reply(fd);
    ::close(fd);
    return result;
  });
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(received_.empty());
}

// Closing the listener leaves its socket file behind, so connecting fails and the sender sees
// NoListener; listen must then succeed on that same path.
TEST_F(HandOverSocket, ASocketLeftByACrashedInstanceIsReplaced) {
  ::close(listening_socket(socket_));  // the file stays, nobody listens
  ASSERT_EQ(send_hand_over(socket_, kComeToFrontCode, ""), Delivery::NoListener);
  HandOverServer server(recording([](const Received&) { return true; }));
  ASSERT_TRUE(server.listen(socket_));
  EXPECT_EQ(beside_event_loop([&] { return send_hand_over(socket_, kComeToFrontCode, ""); }),
            Delivery::Accepted);
}

TEST_F(HandOverSocket, AnotherUsersConnectionIsDroppedUnanswered) {
  // Runs only as root, since the child must switch to another user and group before connecting.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  HandOverServer server(recording([](const Received&) { return true; }));
  ASSERT_TRUE(server.listen(socket_));
  // Opened up on purpose, so only the check of the peer's user stands in the way.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(socket_.c_str(), 0777), 0);
  const std::string frame = encode_frame(kOpenPathCode, "/a.pdf");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_.data(), socket_.size());

  // The child exits with 3 when it cannot switch user, 2 when it cannot connect, 1 when it got a
  // reply or no hang-up, and 0 when the server dropped it unanswered. Only 0 passes.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    ::_exit(dropped_without_reply(fd) ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  // waitpid runs beside the event loop so that the server can handle the child's connection
  // meanwhile.
  const int status = beside_event_loop([&] {
    int result = 0;
    ::waitpid(child, &result, 0);
    return result;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(received_.empty());
}

// ---- Hostile clients ----------------------------------------------------------------------

// What became of one connection: the reply byte, or -1 when the server hung up
// without one, or -2 when nothing happened at all.
int outcome_of_sending(const std::string& socket, const std::string& bytes) {
  // -2 also covers a failed connect and no event within 30 s.
  const int fd = connect_to(socket);
  if (fd < 0) return -2;
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);  // nothing more is coming
  pollfd entry{fd, POLLIN, 0};
  int result = -2;
  if (::poll(&entry, 1, 30'000) == 1) {
    unsigned char byte = 0;
    result = ::recv(fd, &byte, 1, 0) == 1 ? byte : -1;
  }
  ::close(fd);
  return result;
}

// The hand-over fuzz target's seeds (without the byte that picks its piece
// size) and seeded damage to them: each frame is answered or dropped, what
// reaches the handler is a known request with a readable path, and the server
// serves the next client as before.
TEST_F(HandOverSocket, FuzzedFramesAreAnsweredOrDroppedWithoutHarm) {
  HandOverServer server(recording([](const Received&) { return true; }), milliseconds(200));
  ASSERT_TRUE(server.listen(socket_));
  std::vector<std::string> frames;
  for (const auto& item : std::filesystem::directory_iterator(BRISVEL_HAND_OVER_SEEDS)) {
    std::ifstream in(item.path(), std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first byte of each seed is dropped, and a seed of one byte or none is skipped.
    if (seed.size() > 1) frames.push_back(seed.substr(1));
  }
  ASSERT_GE(frames.size(), 5u);
  // A fixed seed and a linear congruential step make the damage the same on every run; the high
  // bits of the state give a number below bound.
  std::uint64_t state = 14;
  auto random = [&state](std::uint64_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % bound;
  };
  const std::size_t seeds = frames.size();
  // Each of 60 extra frames is a copy of a random seed with 1 to 4 bytes overwritten by random
  // values. One in three is then cut to a random length from 0 up to its size.
  for (int i = 0; i < 60; ++i) {
    std::string frame = frames[random(seeds)];
    for (std::uint64_t flips = 1 + random(4); flips > 0 && !frame.empty(); --flips)
      frame[random(frame.size())] = static_cast<char>(random(256));
    if (random(3) == 0) frame.resize(random(frame.size() + 1));
    frames.push_back(frame);
  }
  for (const std::string& frame : frames) {
    const int outcome = beside_event_loop([&] { return outcome_of_sending(socket_, frame); });
    // kAccepted and kRefused are the reply bytes, and -1 is a hang-up without one; -2, meaning no
    // outcome at all, fails.
    EXPECT_TRUE(outcome == kAccepted || outcome == kRefused || outcome == -1) << outcome;
  }
  // Whatever reached the handler must carry one of the two known codes and, when it has a path, a
  // non-empty one without NUL.
  for (const Received& request : received_) {
    EXPECT_TRUE(request.code == kOpenPathCode || request.code == kComeToFrontCode);
    if (request.path) {
      EXPECT_FALSE(request.path->empty());
      EXPECT_EQ(request.path->find('\0'), std::string::npos);
    }
  }
  // After all the damaged frames, a normal request must still be accepted and be the only one
  // recorded.
  received_.clear();
  EXPECT_EQ(beside_event_loop([&] { return send_hand_over(socket_, kOpenPathCode, "/after.pdf"); }),
            Delivery::Accepted);
  EXPECT_EQ(received_, (std::vector<Received>{{kOpenPathCode, "/after.pdf"}}));
}

// A client that declares a frame and then never stops sending is cut off,
// and another client is served while it is still at it.
TEST_F(HandOverSocket, AnEndlessFrameDoesNotHoldTheServer) {
  HandOverServer server(recording([](const Received&) { return true; }));
  ASSERT_TRUE(server.listen(socket_));
  // The endless sender stops after 64 MiB if the server never hangs up, and the check after the
  // loop then fails.
  constexpr std::size_t kGiveUpAfter = 64u << 20;
  // Two declared lengths are tried: exactly the limit, which can form a whole frame, and the
  // largest 32-bit length, which the decoder refuses on the header.
  for (const std::uint32_t declared : {std::uint32_t(kMaxFramePayload), 0xFFFFFFFFu}) {
    SCOPED_TRACE(declared);
    received_.clear();
    // The header is the four code bytes of a real open frame, followed by the declared length with
    // the least significant byte first.
    std::string header = encode_frame(kOpenPathCode, "").substr(0, 4);
    for (int shift = 0; shift < 32; shift += 8)
      header += static_cast<char>((declared >> shift) & 0xFF);
    std::size_t sent = 0;
    // The endless sender and a normal send run at once on client threads, so the server must serve
    // /b.pdf while the other connection is still sending.
    const Delivery other = beside_event_loop([&] {
      std::thread endless([&] {
        const int fd = connect_to(socket_);
        if (fd < 0) return;
        ::send(fd, header.data(), header.size(), MSG_NOSIGNAL);
        const std::string chunk(4096, 'x');
        while (sent < kGiveUpAfter) {
          const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
          // A failed send means the server has closed the connection.
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
      });
      const Delivery delivered = send_hand_over(socket_, kOpenPathCode, "/b.pdf");
      endless.join();
      return delivered;
    });
    EXPECT_EQ(other, Delivery::Accepted);
    EXPECT_LT(sent, kGiveUpAfter);  // the server hung up on it
    // At most the one whole frame it did send, a path of x's, reached the handler.
    for (const Received& request : received_) {
      if (request.path != "/b.pdf") {
        EXPECT_EQ(request.path, std::string(kMaxFramePayload, 'x'));
      }
    }
  }
}

}  // namespace
}  // namespace brisvel
