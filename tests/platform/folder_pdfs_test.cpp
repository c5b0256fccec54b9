/*
 * Tests how the files offered at start-up are found. has_pdf_extension decides by name alone,
 * folder_pdfs lists the regular PDF files of one folder newest first up to kFolderPdfLimit, and
 * gather_start_files filters the remembered recent paths and adds the PDFs of a folder. Each test
 * builds real files in a TempDir and sets their modification times, so the expected order does not
 * depend on how fast the files were written.
 */
#include "platform/folder_pdfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/test_support.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Modification times a second apart, oldest first, so the order is the test's.
void touch_at(const std::string& path, int seconds) {
  // Times count from an hour ago, so even the largest offset used here, 200 s, stays in the past.
  write_file(path, "%PDF-1.4\n");
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1) +
                                std::chrono::seconds(seconds));
}

std::vector<std::string> names(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.filename().string());
  return out;
}

// A name of only ".pdf" has no stem and fails, while "a..pdf" passes, because only what follows
// the last dot is checked.
TEST(FolderPdfs, ExtensionIsThreeLettersPdfInAnyCaseAfterAStem) {
  struct Case {
    const char* name;
    bool pdf;
  } cases[] = {
      {"a.pdf", true},   {"report.PDF", true}, {"x.PdF", true},  {"a.b.pdf", true},
      {"a..pdf", true},  {".pdf", false},      {"a.pdfx", false}, {"a.pd", false},
      {"apdf", false},   {"a.pdf.txt", false}, {"a.", false},     {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_pdf_extension(c.name), c.pdf) << c.name;
}

// Only the two plain files pass. The directory, both symlinks (even the one to a.pdf) and the FIFO
// are left out, and report.PDF comes first because it is a second newer.
TEST(FolderPdfs, ListsOnlyRegularFilesNamedPdf) {
  TempDir dir;
  touch_at(dir / "a.pdf", 1);
  touch_at(dir / "report.PDF", 2);
  for (const char* other : {"a.pdfx", "a.pd", ".pdf", "notes.txt"}) touch_at(dir / other, 3);
  fs::create_directory(dir / "x.pdf");
  fs::create_symlink(dir / "a.pdf", dir / "l.pdf");
  fs::create_symlink(dir / "gone", dir / "dangling.pdf");
  // Opening a pipe for reading blocks until a writer comes: it must never be offered.
  ASSERT_EQ(::mkfifo((dir / "f.pdf").c_str(), 0600), 0);
  EXPECT_EQ(names(folder_pdfs(dir.path(), {})),
            (std::vector<std::string>{"report.PDF", "a.pdf"}));
}

// f000 to f099 get offsets of 0 to 99 s, and the two tie files get 200 s. Newest first, the ties
// lead in path order even though tie_a.pdf was written last. Then f099.pdf down to f042.pdf fill
// the remaining 58 of the 60 places.
TEST(FolderPdfs, KeepsTheNewestSixtyWithTiesByPath) {
  TempDir dir;
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.pdf", i);
    touch_at(dir / name, i);
  }
  // Two files with one time: the path decides.
  touch_at(dir / "tie_b.pdf", 200);
  touch_at(dir / "tie_a.pdf", 200);
  const auto listed = names(folder_pdfs(dir.path(), {}));
  ASSERT_EQ(listed.size(), kFolderPdfLimit);
  EXPECT_EQ(listed[0], "tie_a.pdf");
  EXPECT_EQ(listed[1], "tie_b.pdf");
  EXPECT_EQ(listed[2], "f099.pdf");
  EXPECT_EQ(listed.back(), "f042.pdf");
}

// A folder that does not exist yields an empty list rather than an error.
TEST(FolderPdfs, AMissingFolderGivesNothing) {
  TempDir dir;
  EXPECT_TRUE(folder_pdfs(dir / "none", {}).empty());
}

// Of the recent paths, the missing file, the FIFO and the directory are dropped, and the rest keep
// their order. The folder is dir, and its newest-first listing leaves out recent.pdf, the FIFO and
// anything inside sub.
TEST(FolderPdfs, StartFilesDropMissingRecentsAndDoNotRepeatThemInTheFolder) {
  TempDir dir;
  touch_at(dir / "old.pdf", 1);
  touch_at(dir / "recent.pdf", 2);
  touch_at(dir / "new.pdf", 3);
  fs::create_directory(dir / "sub");
  touch_at(dir / "sub/elsewhere.pdf", 4);
  ASSERT_EQ(::mkfifo((dir / "was_a_file.pdf").c_str(), 0600), 0);
  const std::vector<std::string> recent = {dir / "gone.pdf", dir / "recent.pdf",
                                           dir / "was_a_file.pdf", dir / "sub",
                                           dir / "sub/elsewhere.pdf"};
  const StartFiles files = gather_start_files(recent);
  EXPECT_EQ(files.recent,
            (std::vector<fs::path>{dir / "recent.pdf", dir / "sub/elsewhere.pdf"}));
  ASSERT_TRUE(files.folder);
  EXPECT_EQ(*files.folder, fs::path(dir.path()));
  EXPECT_EQ(names(files.in_folder), (std::vector<std::string>{"new.pdf", "old.pdf"}));
}

// A path starting with two slashes is kept without touching the file system, while a missing local
// path is still dropped; here no folder results.
TEST(FolderPdfs, NetworkPathsAreKeptUncheckedAndGiveNoFolder) {
  const std::vector<std::string> recent = {"//server/share/a.pdf", "/no/such/file.pdf"};
  const StartFiles files = gather_start_files(recent);
  EXPECT_EQ(files.recent, (std::vector<fs::path>{"//server/share/a.pdf"}));
  EXPECT_FALSE(files.folder);
  EXPECT_TRUE(files.in_folder.empty());
  EXPECT_TRUE(gather_start_files({}).recent.empty());
}

}  // namespace
}  // namespace brisvel
