// Temporary folders and environment for the platform tests. Every test binary
// that links test_support.cpp starts with HOME and the XDG folders pointed at
// a private temporary folder, so nothing can reach the real home folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fixtures/pdf_writer.h"

namespace brisvel::testing {

// The fixtures' temporary folder, with its path as text: these tests work on
// path strings as the platform functions take them.
class TempDir : private fixtures::TempDir {
 public:
  TempDir() : path_(fixtures::TempDir::path().string()) {}
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Sets (or, with no value, unsets) a variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

std::optional<std::string> read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);
bool exists(const std::string& path);

// Names of the entries of a folder, sorted.
std::string list_folder(const std::string& path);

}  // namespace brisvel::testing
