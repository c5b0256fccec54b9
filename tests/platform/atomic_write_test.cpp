// The one atomic-write routine behind settings, the desktop entry and every
// document the engine saves.
#include "files/atomic_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "test_support.h"

namespace brisvel {
namespace {

using testing::TempDir;

// Writes the whole string through files::write_all and passes on its bool, which is what a fill
// callback returns.
bool put(int fd, const std::string& text) {
  return files::write_all(fd, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Only the permission bits are kept, so the file type does not enter the comparison.
  return info.st_mode & 0777;
}

TEST(AtomicWrite, AReplacedFilesModeCarriesOverOnlyWhenAsked) {
  // The umask can only be read by setting it, so it is set to 0 and then put straight back.
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  const struct {
    bool keep;
    mode_t expected;
  } cases[] = {{true, 0600}, {false, 0644 & ~umask_now}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep ? "keep" : "fresh");
    TempDir dir;
    testing::write_file(dir / "private", "old");
    ASSERT_EQ(::chmod((dir / "private").c_str(), 0600), 0);
    const files::AtomicWrite how{dir / "private", {"private", ".part"}, 0644, c.keep};
    EXPECT_EQ(files::write_atomically(how, [](int fd) { return put(fd, "new"); }), std::nullopt);
    EXPECT_EQ(testing::read_file(dir / "private"), "new");
    EXPECT_EQ(mode_of(dir / "private"), c.expected);
    // Only the target is left, because the temporary was renamed over it.
    EXPECT_EQ(testing::list_folder(dir.path()), "private");
  }
}

TEST(AtomicWrite, ATakenTemporaryNameIsNeverOpenedOrRemoved) {
  TempDir dir;
  testing::write_file(dir / "elsewhere", "keep");
  // A link where the first temporary name would go: following it would write
  // into "elsewhere".
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "doc.part").c_str()), 0);
  const files::AtomicWrite how{dir / "doc", {"doc", ".part"}, 0644, true};
  EXPECT_EQ(files::write_atomically(how, [](int fd) { return put(fd, "content"); }),
            std::nullopt);
  EXPECT_EQ(testing::read_file(dir / "doc"), "content");
  EXPECT_EQ(testing::read_file(dir / "elsewhere"), "keep");
  // The link at doc.part is neither followed nor removed, and the write goes through another
  // temporary name, so three entries remain.
  EXPECT_EQ(testing::list_folder(dir.path()), "doc doc.part elsewhere");
}

TEST(AtomicWrite, ANameTooLongForATemporaryIsShortened) {
  TempDir dir;
  // 255 bytes is the longest name; the suffix cannot go after it, so the
  // temporary name falls back to a shortened stem.
  const std::string name = std::string(240, 'n') + "é" + std::string(13, 'x');
  // "é" takes two bytes in UTF-8, so 240 + 2 + 13 = 255.
  ASSERT_EQ(name.size(), 255u);
  const files::AtomicWrite how{dir / name, {name, ".part"}, 0644, false};
  EXPECT_EQ(files::write_atomically(how, [](int fd) { return put(fd, "long"); }), std::nullopt);
  EXPECT_EQ(testing::read_file(dir / name), "long");
  EXPECT_EQ(testing::list_folder(dir.path()), name);
}

TEST(AtomicWrite, EachFailingStepLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  testing::write_file(dir / "target", "old");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  // Sets errno before failing; the expected WriteFailure carries ENOSPC, so the fill's errno is
  // what gets reported.
  const auto full_disk = [](int) {
    errno = ENOSPC;
    return false;
  };
  const auto fine = [](int fd) { return put(fd, "new"); };
  const struct {
    const char* what;
    std::string target;
    bool fill_fails;
    files::WriteFailure expected;
  } cases[] = {
      {"the content cannot be written", dir / "target", true,
       {files::WriteStage::Fill, ENOSPC}},
      {"a folder stands at the target", dir / "folder", false,
       {files::WriteStage::Rename, EISDIR}},
      {"the folder does not exist", dir / "missing/target", false,
       {files::WriteStage::Create, ENOENT}},
      {"the target names no file", dir.path() + "/", false, {files::WriteStage::Name, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const files::AtomicWrite how{c.target, {"target", ".part"}, 0644, true};
    const auto failed = c.fill_fails ? files::write_atomically(how, full_disk)
                                     : files::write_atomically(how, fine);
    EXPECT_EQ(failed, c.expected);
    EXPECT_EQ(testing::read_file(dir / "target"), "old");
    // After every failure the folder holds only "folder" and "target": no temporary survives, and
    // "missing" is never created.
    EXPECT_EQ(testing::list_folder(dir.path()), "folder target");
  }
}

}  // namespace
}  // namespace brisvel
