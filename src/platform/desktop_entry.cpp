/*
 * Installs or removes the per-user desktop entry for PDF files. Registration computes the running
 * program's Exec= value, compares it with the Exec= line of any existing entry, and writes the
 * file atomically only when they differ; the database refresh follows only a write. Unregistering
 * deletes the file and then refreshes whatever the deletion returned.
 */
#include "platform/desktop_entry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "i18n/tr.h"
#include "platform/atomic_file.h"
#include "platform/desktop_exec.h"
#include "platform/folders.h"
#include "platform/program_path.h"
#include "platform/xdg_dirs.h"

// Passed to posix_spawnp so the helper runs with this process's environment.
extern char** environ;

namespace brisvel {
namespace {

// A desktop entry is a few hundred bytes; anything much larger is not ours.
constexpr std::size_t kMaxEntrySize = 64 * 1024;

std::string entry_path(const std::string& folder) {
  return folder + "/" + std::string(kDesktopEntryFile);
}

// Empty when the file cannot be opened; reading stops once more than kMaxEntrySize bytes are in.
std::string read_small_file(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried; end of file or any other error ends the loop with
    // what was read so far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kMaxEntrySize) break;
  }
  ::close(fd);
  return text;
}

}  // namespace

std::string applications_folder() { return data_home() + "/applications"; }

Registration register_desktop_entry(const std::string& folder, std::string_view program_path,
                                    std::string_view comment) {
  const std::optional<std::string> exec = desktop_exec_value(program_path);
  if (!exec) return Registration::NotRepresentable;
  const std::string path = entry_path(folder);
  // A missing or unreadable file gives empty text and no Exec= value, which never equals the
  // engaged exec, so the entry is written.
  if (desktop_exec_of(read_small_file(path)) == exec) return Registration::Unchanged;
  if (!create_folders(folder, 0700)) return Registration::Failed;
  if (!write_file_atomically(path, desktop_entry_text(*exec, comment), 0644)) {
    return Registration::Failed;
  }
  return Registration::Written;
}

bool unregister_desktop_entry(const std::string& folder) {
  // ENOENT counts as success: no entry is left either way.
  return ::unlink(entry_path(folder).c_str()) == 0 || errno == ENOENT;
}

void refresh_desktop_database(const std::string& folder) {
  std::string program = "update-desktop-database", quiet = "-q", where = folder;
  char* argv[] = {program.data(), quiet.data(), where.data(), nullptr};
  pid_t child = 0;
  // When the helper cannot be started, nothing is waited for.
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0) return;
  int status = 0;
  // Waits for the helper to exit, retrying only when a signal interrupts the wait.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

Registration register_file_association() {
  const std::optional<std::string> program = current_program_path();
  if (!program) return Registration::Failed;
  const std::string folder = applications_folder();
  const Registration result =
      register_desktop_entry(folder, *program, tr("빠른 PDF 뷰어", "Fast PDF viewer"));
  // Unchanged, NotRepresentable and Failed skip the refresh.
  if (result == Registration::Written) refresh_desktop_database(folder);
  return result;
}

void unregister_file_association() {
  const std::string folder = applications_folder();
  unregister_desktop_entry(folder);
  refresh_desktop_database(folder);
}

}  // namespace brisvel
