/*
 * Builds numbered variants of the corpus and takes them through the engine, with the child's work
 * split from the parent's supervision. probe_variants writes one line per event to a descriptor:
 * "begin INDEX FILE DESCRIPTION" before it touches a variant, "fault …" for each broken promise,
 * "end" at the finish, or "error …" when the engine cannot start. run_campaign starts the probe
 * program as a child and parses those lines as they arrive. When the child dies or goes silent, it
 * charges the fault to the variant named by the last "begin" and starts a new child just after it.
 * The child's standard error goes to a temporary log, and the end of that log is attached to such
 * faults.
 */
#include "hostile/variants.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hostile/exercise.h"

namespace brisvel::hostile {
namespace {

namespace fs = std::filesystem;

// Variants are drawn on few pages and small: the point is every code path a
// damaged file reaches, not every page of a long one.
constexpr uint32_t kVariantPages = 6;
constexpr uint32_t kVariantWidth = 32;

// Appends a newline and writes the line to fd, retrying on EINTR and carrying on after partial
// writes. On any other error, or a write of zero bytes, it gives up silently, so the parent sees
// only a missing line.
void write_line(int fd, std::string line) {
  line.push_back('\n');
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<size_t>(n);
  }
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Broken promises a variant may show without crashing.
std::vector<std::string> broken_promises(const ExerciseReport& report, bool save_asked) {
  std::vector<std::string> broken;
  // A refused file passes as long as it gives a reason; the checks on rendering, pages, search and
  // saving are skipped for it.
  if (!report.opened) {
    if (report.open_message.empty()) broken.push_back("refused without a message");
    return broken;
  }
  if (!report.renders_answered) broken.push_back("a render went unanswered or had the wrong size");
  // Every page up to the kVariantPages limit must be accounted for: a 10-page variant must draw or
  // fail 6 pages, a 2-page variant 2.
  if (report.pages_drawn + report.pages_failed != std::min(report.pages, kVariantPages))
    broken.push_back("a page was neither drawn nor shown as failed");
  if (!report.find_finished) broken.push_back("the search never finished");
  // Checked only for variants asked to save that have at least one page; a save that failed must
  // carry a non-empty message, and no message at all counts as empty.
  if (save_asked && report.pages > 0 && !report.saved && report.save_failure.value_or("").empty())
    broken.push_back("the save failed without a message");
  return broken;
}

// The defaults, pid -1 and report_fd -1, mean the child could not be started.
struct Child {
  pid_t pid = -1;
  int report_fd = -1;
};

// Forks and execs the probe in --range mode. The child's standard output becomes the pipe's write
// end, which the parent reads through report_fd, and its standard error goes to log, truncated at
// each start. An exec that fails exits with 127 before any "begin" line, which the parent reports
// as an end outside any variant.
Child start_child(const fs::path& probe, uint64_t first, uint64_t count, const fs::path& log) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const std::string first_text = std::to_string(first), count_text = std::to_string(count);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
    ::close(fds[0]);
    ::execl(probe.c_str(), probe.c_str(), "--range", first_text.c_str(), count_text.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return {};
  }
  return {pid, fds[0]};
}

// Keeps only the last 4000 bytes of the child's standard error, where its final messages are.
std::string tail_of(const fs::path& log) {
  const std::string text = read_all(log);
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

// Turns a wait status into text such as "killed by signal 11" or "exited with status 1".
std::string how_it_ended(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended oddly";
}

}  // namespace

// entries and bytes are filled in the same order, so bytes[i] is the content of entries[i]. An
// unreadable file gets an empty string instead of shifting the pairing. When corpus_dir gives an
// empty path, the corpus comes back empty.
CorpusFiles load_corpus(std::string& error) {
  CorpusFiles corpus;
  const fs::path dir = corpus_dir(error);
  if (dir.empty()) return corpus;
  corpus.entries = read_manifest(dir, error);
  for (const CorpusEntry& entry : corpus.entries)
    corpus.bytes.push_back(read_all(dir / entry.name));
  return corpus;
}

// The index picks the file by remainder and is also the mutation seed. With 5 files, variant 12 is
// file 2 mutated with seed 12, and variant 17 is file 2 with seed 17. The corpus must not be
// empty.
NumberedVariant variant_number(const CorpusFiles& corpus, uint64_t index) {
  const size_t file = index % corpus.entries.size();
  return {&corpus.entries[file], mutate(corpus.bytes[file], index)};
}

bool probe_variants(const CorpusFiles& corpus, uint64_t first, uint64_t count, int report_fd,
                    const fs::path& work_dir) {
  std::string error;
  auto driver = EngineDriver::create(error);
  if (!driver) {
    write_line(report_fd, "error " + error);
    return false;
  }
  // The harness's own test makes a variant crash or hang on purpose.
  const char* crash_at = std::getenv("BRISVEL_PROBE_CRASH_AT");
  const char* hang_at = std::getenv("BRISVEL_PROBE_HANG_AT");
  const fs::path input = work_dir / "variant.pdf";
  const fs::path output = work_dir / "saved.pdf";
  // Each "begin" line goes out through an unbuffered write before the variant file is even
  // written, so a death at any later step is already tied to this index.
  for (uint64_t index = first; index < first + count; ++index) {
    const NumberedVariant numbered = variant_number(corpus, index);
    write_line(report_fd, "begin " + std::to_string(index) + " " + numbered.entry->name + " " +
                              numbered.variant.description);
    // The test hooks fire after the "begin" line, so the parent charges the abort or hang to this
    // index, just as it would a real one.
    if (crash_at && std::to_string(index) == crash_at) std::abort();
    if (hang_at && std::to_string(index) == hang_at) ::pause();
    {
      std::ofstream out(input, std::ios::binary | std::ios::trunc);
      out << numbered.variant.bytes;
    }
    fs::remove(output);
    // Indexes 0, 4, 8, … also save. The old output is removed first, so a saved copy left by an
    // earlier variant is never read back as this one's.
    const bool save = index % 4 == 0;
    ExerciseLimits limits{kVariantPages, kVariantWidth, std::nullopt};
    if (save) limits.save_to = output;
    const ExerciseReport report =
        exercise_document(*driver, 1, input, numbered.entry->password, limits);
    for (const std::string& broken : broken_promises(report, save))
      write_line(report_fd, "fault " + broken);
    if (report.saved) {
      // What the program wrote it must be able to read back.
      const ExerciseReport again = exercise_document(*driver, 2, output, numbered.entry->password,
                                                     {.max_pages = 1, .save_to = std::nullopt});
      if (!again.opened)
        write_line(report_fd, "fault the saved copy does not open: " + again.open_message);
    }
  }
  write_line(report_fd, "end");
  return true;
}

// Keeps restarting a child over whatever remains of the range. Each read waits at most
// stall_seconds, and silence that long counts as a stall, so the child is killed. A variant is
// counted when the next "begin" or "end" arrives, or at once when the child dies on it.
CampaignResult run_campaign(const fs::path& probe, uint64_t first, uint64_t count,
                            int stall_seconds) {
  CampaignResult result;
  // mkstemp only reserves a unique name. Its descriptor is closed at once, and each child reopens
  // the path with O_TRUNC.
  char log_template[] = "/tmp/brisvel-probe-XXXXXX";
  const int log_fd = ::mkstemp(log_template);
  if (log_fd < 0) {
    result.error = "no temporary file for the probe's log";
    return result;
  }
  ::close(log_fd);
  const fs::path log = log_template;

  uint64_t next = first;
  const uint64_t end = first + count;
  while (next < end) {
    Child child = start_child(probe, next, end - next, log);
    if (child.pid < 0) {
      result.error = "could not start " + probe.string();
      break;
    }
    std::string pending, current;
    uint64_t current_index = next;
    bool in_variant = false, finished = false, stalled = false;
    while (true) {
      pollfd wait_for{child.report_fd, POLLIN, 0};
      // The limit applies to each wait for output, not to a whole variant: any output from the
      // child starts the clock again.
      const int ready = ::poll(&wait_for, 1, stall_seconds * 1000);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        stalled = true;
        ::kill(child.pid, SIGKILL);
        break;
      }
      char buffer[4096];
      const ssize_t n = ::read(child.report_fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // End-of-file or a read error means the child has closed its output, normally by exiting.
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      // Only complete lines are handled; a partial line stays in pending until the rest of it
      // arrives.
      for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (line.rfind("begin ", 0) == 0) {
          if (in_variant) ++result.variants;
          current = line.substr(6);
          // current is "INDEX FILE DESCRIPTION", and stoull stops at the first space: "begin 1204
          // a.pdf truncate@800" gives 1204.
          current_index = std::stoull(current);
          in_variant = true;
        } else if (line.rfind("fault ", 0) == 0) {
          // A broken promise is charged to the current variant with no log, since the child is
          // still running normally.
          result.faults.push_back({current_index, current, line.substr(6), {}});
        } else if (line == "end") {
          if (in_variant) ++result.variants;
          in_variant = false;
          finished = true;
        } else if (line.rfind("error ", 0) == 0) {
          result.error = line.substr(6);
        }
      }
    }
    ::close(child.report_fd);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (!result.error.empty()) break;
    // A clean finish needs both the "end" line and exit status 0; "end" followed by a nonzero
    // status falls through and is reported as an end outside any variant.
    if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
    // A death before the first "begin" or after "end" cannot be charged to any variant, so the
    // whole campaign stops with the log's tail.
    if (!in_variant) {
      result.error = "the probe " + how_it_ended(status) + " outside any variant:\n" + tail_of(log);
      break;
    }
    // The variant the child died on is counted here, because no later "begin" or "end" line came
    // to count it.
    ++result.variants;
    result.faults.push_back(
        {current_index, current,
         stalled ? "no answer in " + std::to_string(stall_seconds) + " s" : how_it_ended(status),
         tail_of(log)});
    // The next child starts just past the failed variant: after 1204 fails in 1200–1399, it gets
    // 1205 with a count of 195.
    next = current_index + 1;
  }
  fs::remove(log);
  return result;
}

// One line naming the variant and what happened, followed by the child's log when there is one.
std::string describe(const VariantFault& fault) {
  std::string text = "variant " + fault.variant + ": " + fault.what;
  if (!fault.log.empty()) text += "\n" + fault.log;
  return text;
}

}  // namespace brisvel::hostile
