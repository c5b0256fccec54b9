/*
 * Tests the single-instance lock and the folder it lives in. `acquire` reports Acquired,
 * HeldElsewhere or Unavailable, and the hold follows its owner through a move until the last
 * holder is gone. `ensure_private_folder` accepts only a real folder owned by the given user and
 * tightens it to 0700. `instance_folder` takes XDG_RUNTIME_DIR when it is absolute and otherwise a
 * per-user folder under /tmp.
 */
#include "platform/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders.h"
#include "test_support.h"

namespace brisvel {
namespace {

using State = InstanceLock::State;
using testing::ScopedEnv;
using testing::TempDir;

// Gives the permission bits of the path itself, because lstat does not follow a link; the stat
// result is not checked, so a missing path reads as the zeroed mode 0.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(InstanceLock, OneHolderAtATimeUntilItGoes) {
  TempDir dir;
  {
    InstanceLock first = InstanceLock::acquire(dir.path());
    ASSERT_EQ(first.state(), State::Acquired);
    // A second open of the lock file is as good as a second process.
    EXPECT_EQ(InstanceLock::acquire(dir.path()).state(), State::HeldElsewhere);
    // The move must carry the hold with it, and the moved-from object must not release it when it
    // dies, as the next acquire shows.
    InstanceLock moved = std::move(first);
    EXPECT_EQ(InstanceLock::acquire(dir.path()).state(), State::HeldElsewhere);
  }
  // Both lock objects have left scope, so the lock is free again.
  EXPECT_EQ(InstanceLock::acquire(dir.path()).state(), State::Acquired);
  EXPECT_EQ(mode_of(dir / "RadovaDUVMain.lock"), 0600u);
}

TEST(InstanceLock, NoUsableFolderMeansNoOtherInstance) {
  TempDir dir;
  // A folder that does not exist gives Unavailable rather than a lock.
  EXPECT_EQ(InstanceLock::acquire(dir / "missing").state(), State::Unavailable);
  testing::write_file(dir / "target", "");
  // A symbolic link in place of the lock file also gives Unavailable instead of being followed to
  // its target.
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "RadovaDUVMain.lock").c_str()), 0);
  EXPECT_EQ(InstanceLock::acquire(dir.path()).state(), State::Unavailable);
}

TEST(EnsurePrivateFolder, OnlyOurOwnRealFolder) {
  TempDir dir;
  EXPECT_TRUE(ensure_private_folder(dir / "new", ::geteuid()));
  EXPECT_EQ(mode_of(dir / "new"), 0700u);
  // A second call on a folder that is already private still succeeds.
  EXPECT_TRUE(ensure_private_folder(dir / "new", ::geteuid()));

  ASSERT_EQ(::mkdir((dir / "open").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
  EXPECT_TRUE(ensure_private_folder(dir / "open", ::geteuid()));
  EXPECT_EQ(mode_of(dir / "open"), 0700u);

  // The same folder is refused when the expected owner is not its actual owner.
  EXPECT_FALSE(ensure_private_folder(dir / "new", ::geteuid() + 1));  // someone else's
  ASSERT_EQ(::symlink((dir / "new").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(ensure_private_folder(dir / "link", ::geteuid()));
  testing::write_file(dir / "file", "");
  EXPECT_FALSE(ensure_private_folder(dir / "file", ::geteuid()));
  // A missing parent folder is not created.
  EXPECT_FALSE(ensure_private_folder(dir / "no/parent", ::geteuid()));
}

TEST(InstanceFolder, TheRuntimeFolderOrOurOwnInTmp) {
  TempDir runtime;
  {
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    EXPECT_EQ(instance_folder(), runtime.path());
  }
  // The expected fallback is /tmp/brisvel- followed by the effective user id, for example
  // /tmp/brisvel-1000 for user 1000.
  const std::string fallback = "/tmp/brisvel-" + std::to_string(::geteuid());
  const bool existed = testing::exists(fallback);
  // An unset variable and a relative value both fall back; the cast lets the braced list hold a
  // null pointer and a literal as one element type.
  for (const char* value : {static_cast<const char*>(nullptr), "relative/run"}) {
    ScopedEnv env("XDG_RUNTIME_DIR", value ? std::optional<std::string>(value) : std::nullopt);
    EXPECT_EQ(instance_folder(), fallback);
    EXPECT_EQ(mode_of(fallback), 0700u);
  }
  std::error_code ignored;
  // The fallback folder is removed only if this test created it.
  if (!existed) std::filesystem::remove(fallback, ignored);
}

}  // namespace
}  // namespace brisvel
