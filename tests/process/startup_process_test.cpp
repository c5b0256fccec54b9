// Real brisvel processes on Qt's offscreen platform, each with folders of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/pdf_writer.h"
#include "platform/file_list.h"
#include "platform/ini_settings_store.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fixtures::TempDir;

// Runs the program as a child with exactly the given arguments, environment and working folder,
// and kills and reaps it on destruction unless wait_for has already collected its exit code.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const fs::path& cwd) {
    pid_ = fork();
    if (pid_ == 0) {
      // 126 and 127 follow the shell's codes for a command that couldn't run, so a failed chdir or
      // execve shows as an exit code.
      if (chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> argv, envp;
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      // Standard input reads from /dev/null so the child never waits on the test's terminal;
      // output goes where the test's goes.
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      // execve neither searches PATH nor inherits the test's environment, so argv[0] must be a
      // full path and envp is the whole environment.
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code once the process ended within `limit`.
  std::optional<int> wait_for(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!exit_code_) {
      int status = 0;
      // Polls without blocking every 20 ms; a death by signal becomes 128 plus the signal number,
      // so SIGTERM, 15, would read as 143.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(20ms);
    }
    return exit_code_;
  }
  void terminate() { kill(pid_, SIGTERM); }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

bool wait_until_exists(const fs::path& path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets private config, data, runtime and home folders, so settings, desktop entries
    // and the hand-over endpoint never touch the user's own.
    for (const char* sub : {"config", "data", "runtime", "home", "docs"})
      fs::create_directory(root_ / sub);
    // The XDG base directory rules require the runtime folder to be accessible by its owner only.
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    fixtures::FixtureDocument doc;
    doc.pages.push_back({300, 400, 0, fixtures::text_at(30, 300, 20, "Hello")});
    fixtures::write_file(root_ / "docs" / "a.pdf", fixtures::make_pdf(doc));
    fixtures::write_file(root_ / "docs" / "b.pdf", fixtures::make_pdf(doc));
  }

  std::vector<std::string> environment(bool with_display = true) const {
    std::vector<std::string> env = {
        "HOME=" + (root_ / "home").string(),
        "XDG_CONFIG_HOME=" + (root_ / "config").string(),
        "XDG_DATA_HOME=" + (root_ / "data").string(),
        "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
        "PATH=/usr/bin:/bin",
        "LANG=C.UTF-8",
    };
    // Without this and with no DISPLAY variable, a run that needs a display has none, which the
    // unregister test relies on.
    if (with_display) env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
  }
  std::unique_ptr<Process> start(std::vector<std::string> args, bool with_display = true) {
    // The program path goes in front as argv[0], and the docs folder is the working folder so
    // relative names like a.pdf resolve there.
    args.insert(args.begin(), BRISVEL_PROGRAM);
    return std::make_unique<Process>(args, environment(with_display), root_ / "docs");
  }
  // Starts the first instance and waits until it listens for hand-overs.
  std::unique_ptr<Process> start_first(std::vector<std::string> args = {}) {
    auto first = start(std::move(args));
    // EXPECT rather than ASSERT, so a first instance that never listens still comes back and is
    // killed by its destructor.
    EXPECT_TRUE(wait_until_exists(root_ / "runtime" / "RadovaDUV.Main", 20s));
    return first;
  }
  // Ends an instance the way a session end does: it saves, then quits.
  void end(Process& process) {
    process.terminate();
    // Exit code 0 within the limit shows SIGTERM led to an orderly shutdown; death by the signal
    // would read 143.
    EXPECT_EQ(process.wait_for(20s), std::optional<int>(0));
  }
  std::vector<std::string> session_paths() const {
    // Reads the file the program writes under the private config folder, so call it only after the
    // instances writing it have ended.
    IniSettingsStore settings((root_ / "config" / "RadovaDUV" / "brisvel.conf").string());
    std::vector<std::string> paths;
    for (const auto& e : read_file_list(settings, setting::kSession)) paths.push_back(e.path);
    return paths;
  }
  // Absolute paths, since the session holds the resolved path of a relative argument.
  std::string docs(const std::string& name) const { return (root_ / "docs" / name).string(); }

  TempDir root_;
};

TEST_F(Startup, ASecondStartHandsARelativePathToTheFirstAndExits) {
  auto first = start_first();
  auto second = start({"a.pdf"});
  EXPECT_EQ(second->wait_for(20s), std::optional<int>(0));
  end(*first);
  EXPECT_EQ(session_paths(), std::vector<std::string>{docs("a.pdf")});
}

TEST_F(Startup, NewWindowStartsAnInstanceOfItsOwn) {
  auto first = start_first();
  auto second = start({"--new-window", "b.pdf"});
  // A hand-over would have ended it at once.
  EXPECT_EQ(second->wait_for(1500ms), std::nullopt);
  end(*second);
  // Checked before the first instance ends, so the file holds only the new window's session.
  EXPECT_EQ(session_paths(), std::vector<std::string>{docs("b.pdf")});
  end(*first);
}

TEST_F(Startup, RestoresTheSessionWithoutFilesThatWereDeleted) {
  {
    // Scoped so the store is gone before the program starts and reads the file.
    IniSettingsStore settings((root_ / "config" / "RadovaDUV" / "brisvel.conf").string());
    const std::vector<FileEntry> session = {{docs("gone.pdf"), 0}, {docs("a.pdf"), 0}};
    write_file_list(settings, setting::kSession, session);
    settings.write_u32(setting::kSessionActive, 0);
  }
  auto first = start_first();
  end(*first);
  EXPECT_EQ(session_paths(), std::vector<std::string>{docs("a.pdf")});
}

TEST_F(Startup, UnregisterNeedsNoDisplay) {
  auto first = start_first();
  end(*first);
  const fs::path entry = root_ / "data" / "applications" / "RadovaDUV.Document.desktop";
  ASSERT_TRUE(fs::exists(entry));
  // Run twice: the second run finds nothing to remove and must still exit 0.
  for (int run = 0; run < 2; ++run) {
    auto unregister = start({"--unregister"}, /*with_display=*/false);
    EXPECT_EQ(unregister->wait_for(20s), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(entry));
  }
}

}  // namespace
}  // namespace brisvel
