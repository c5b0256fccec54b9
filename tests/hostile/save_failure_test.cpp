// Saving when the process dies or the disk fills: the target is always its old
// self or the whole new file, and a full disk is told as such and costs nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "engine/ops/save.h"
#include "fixtures/pdf_writer.h"
#include "hostile/exercise.h"
#include "i18n/tr.h"

namespace brisvel::hostile {
namespace {

namespace fs = std::filesystem;

// A document large enough that its save takes some sixty writes.
std::string large_document() {
  fixtures::FixtureDocument doc;
  for (int page = 0; page < 600; ++page) {
    std::string content;
    for (int i = 0; i < 150; ++i)
      content += fixtures::filled_rect(float(i % 30) * 19, float(i / 30) * 17 + page % 7, 15.5f,
                                       12.25f, float(i % 3) / 2, float(page % 5) / 4, 0.5f);
    doc.pages.push_back({612, 792, 0, content});
  }
  return fixtures::make_pdf(doc);
}

// PDFium gives every save a new /ID; the rest of the bytes are the same.
std::string without_id(std::string bytes) {
  static const std::regex id(R"(/ID\s*\[\s*<[0-9A-Fa-f]*>\s*<[0-9A-Fa-f]*>\s*\])");
  return std::regex_replace(bytes, id, "/ID[]");
}

class SavingUnderFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::write_file(dir_ / "large.pdf", large_document());
    old_bytes_ = "%PDF-1.4\n% the old file at the target, which must survive\n";
    std::string error;
    driver_ = EngineDriver::create(error);
    ASSERT_TRUE(driver_) << error;
    driver_->engine().handle(OpenDocument{dir_ / "large.pdf", std::nullopt, 1});
    driver_->events();
    ASSERT_NE(driver_->engine().document(1), nullptr);
    // The new file, as an undisturbed save writes it.
    const ToolOutcome done = run_save_as(driver_->engine(), SaveAs{1, dir_ / "reference.pdf"});
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(done));
    new_bytes_ = without_id(fixtures::read_file(dir_ / "reference.pdf"));
    ASSERT_GT(new_bytes_.size(), 400000u);
  }

  // "old", "new", or "neither" for a mixture.
  std::string target_holds(const fs::path& target) {
    const std::string found = fixtures::read_file(target);
    if (found == old_bytes_) return "old";
    return without_id(found) == new_bytes_ ? "new" : "neither";
  }

  // Runs `save` in a child process; returns its wait status.
  template <typename Save>
  int in_child(Save save) {
    const pid_t pid = ::fork();
    if (pid == 0) _exit(save());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  fixtures::TempDir dir_;
  std::string old_bytes_, new_bytes_;
  std::unique_ptr<EngineDriver> driver_;
};

TEST_F(SavingUnderFailure, AKillAtAnyWriteLeavesTheOldFileOrTheWholeNewOne) {
  const fs::path target = dir_ / "target.pdf";
  std::set<std::string> outcomes;
  const size_t writes = new_bytes_.size() / PdfFileWriter::kBufferSize;
  // Killed at the first write, at the last, and at points between.
  for (size_t kill_at :
       {size_t{0}, size_t{1}, writes / 4, writes / 2, writes - 1, writes, writes + 1, writes + 5}) {
    SCOPED_TRACE(kill_at);
    fixtures::write_file(target, old_bytes_);
    const int status = in_child([&] {
      size_t calls = 0;
      const WriteStep dying = [&](int fd, std::span<const uint8_t> data) {
        if (calls++ == kill_at) ::raise(SIGKILL);
        return write_all(fd, data);
      };
      const auto failed =
          save_document_to_path(driver_->engine().lib(), driver_->engine().document(1)->document(),
                                target, pdfium::kSaveNoIncremental, dying);
      return failed ? 1 : 0;
    });
    // Past the last write the child finishes normally.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    outcomes.insert(target_holds(target));
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));  // and never "neither"
}

TEST_F(SavingUnderFailure, AKillFromOutsideAtAnyMomentLeavesTheOldFileOrTheWholeNewOne) {
  const fs::path target = dir_ / "target.pdf";
  std::set<std::string> outcomes;
  // From at once to after the save has surely ended, through the rename.
  for (int delay_us = 0; delay_us <= 400000; delay_us += 20000) {
    SCOPED_TRACE(delay_us);
    fixtures::write_file(target, old_bytes_);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::write(ready[1], "s", 1);
      const ToolOutcome done = run_save_as(driver_->engine(), SaveAs{1, target});
      _exit(std::holds_alternative<Failure>(done) ? 1 : 0);
    }
    ::close(ready[1]);
    char started = 0;
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ::close(ready[0]);
    ::usleep(delay_us);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcomes.insert(target_holds(target));
  }
  EXPECT_FALSE(outcomes.count("neither"));
  // The first kill comes before the rename; whether a later one comes after it
  // depends on the machine, so only the old outcome is certain.
  EXPECT_TRUE(outcomes.count("old"));
  // A temporary file a killed save left behind does not stop the next save.
  const ToolOutcome after = run_save_as(driver_->engine(), SaveAs{1, target});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(after));
  EXPECT_EQ(target_holds(target), "new");
}

TEST_F(SavingUnderFailure, AFullDiskGivesTheMessageAndKeepsTheOldFile) {
  const fs::path target = dir_ / "target.pdf";
  fixtures::write_file(target, old_bytes_);
  const auto names_before = [&] {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(dir_.path()))
      names.insert(item.path().filename());
    return names;
  }();
  // The file-size limit stands in for a full disk: a write past it fails
  // (EFBIG) as one on a full file system does (ENOSPC), part-way through.
  const int status = in_child([&] {
    const rlimit limit{256 * 1024, 256 * 1024};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const ToolOutcome done = run_save_as(driver_->engine(), SaveAs{1, target});
    const Failure* failure = std::get_if<Failure>(&done);
    if (!failure) return 2;
    return failure->message == tr("파일을 저장하지 못했습니다", "Could not save the file") ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: saved anyway, 1: another message";
  EXPECT_EQ(fixtures::read_file(target), old_bytes_);
  std::set<std::string> names_after;
  for (const auto& item : fs::directory_iterator(dir_.path()))
    names_after.insert(item.path().filename());
  EXPECT_EQ(names_after, names_before);  // no temporary file left
}

}  // namespace
}  // namespace brisvel::hostile
