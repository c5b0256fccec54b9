/*
 * Test helpers. A static object isolates the environment before any test runs, and ScopedEnv saves
 * and restores one variable. Small functions read, write, check and list paths given as plain
 * strings.
 */
#include "test_support.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace brisvel::testing {
namespace {

// mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder with mode 0700.
std::string make_temp_folder() {
  std::string pattern = "/tmp/brisvel-platform-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Points HOME and the XDG folders away from the real ones for the whole run.
struct IsolatedHome {
  // Each variable gets its own subfolder of one temporary root, named after the variable.
  IsolatedHome() : root(make_temp_folder()) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
      const std::string folder = root + "/" + name;
      ::mkdir(folder.c_str(), 0700);
      ::setenv(name, folder.c_str(), 1);
    }
  }
  ~IsolatedHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

// A namespace-scope object, so its constructor runs during static initialization, before main and
// any test; its destructor removes the whole tree at exit.
const IsolatedHome isolated_home;

}  // namespace

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is copied now, because the pointer from getenv may not stay valid once setenv
  // runs.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  // A variable that was unset before is unset again, not set to an empty value.
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

// Reads the whole file in binary mode; a file that cannot be opened gives nullopt rather than an
// error.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Throws when the file cannot be opened or written, so a failed setup step stops the test.
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) {
  struct stat info {};
  // Uses lstat, so a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string list_folder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code form turns a missing or unreadable folder into an empty listing instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  // Joins the names with single spaces and puts none before the first.
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

}  // namespace brisvel::testing
