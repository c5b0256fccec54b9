/*
 * Tests how a saved session is reopened. `plan_session_restore` keeps, in saved order, the entries
 * that an availability check accepts, and chooses one to activate. `on_network_mount` decides
 * whether a path lies under the gvfs folder of the runtime folder. `document_available` joins
 * these rules: network documents are kept without a look at the file system, while local ones must
 * exist.
 */
#include "platform/session_restore.h"

#include <gtest/gtest.h>

#include <set>

#include "test_support.h"

namespace brisvel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(PlanSessionRestore, OpensWhatIsThereAndPicksTheActiveTab) {
  // Each entry pairs a path with a number, and the plan keeps the number as saved.
  const std::vector<FileEntry> session = {{"/a.pdf", 3}, {"/gone.pdf", 1}, {"/c.pdf", 0}};
  const std::set<std::string> present = {"/a.pdf", "/c.pdf"};
  const auto available = [&](const std::string& path) { return present.contains(path); };
  struct Case {
    std::uint32_t active;
    std::optional<std::string> activate;
  };
  // active indexes the full saved list, dropped entries included. Index 2 is "/c.pdf", which is
  // opened and so activated; index 1 was dropped, so the first opened entry is chosen instead.
  const Case cases[] = {
      {0, "/a.pdf"},
      {2, "/c.pdf"},
      {1, "/a.pdf"},    // the active entry was not opened: the first one opened
      {3, "/a.pdf"},    // out of range
      {~0u, "/a.pdf"},
  };
  for (const Case& c : cases) {
    const SessionPlan plan = plan_session_restore(session, c.active, available);
    EXPECT_EQ(plan.open, (std::vector<FileEntry>{{"/a.pdf", 3}, {"/c.pdf", 0}})) << c.active;
    EXPECT_EQ(plan.activate, c.activate) << c.active;
  }
}

TEST(PlanSessionRestore, NothingOpenedActivatesNothing) {
  const std::vector<FileEntry> session = {{"/a.pdf", 3}};
  const SessionPlan plan = plan_session_restore(session, 0, [](const std::string&) { return false; });
  EXPECT_TRUE(plan.open.empty());
  EXPECT_FALSE(plan.activate);
  // An empty session activates nothing, even though every path would be available.
  EXPECT_FALSE(plan_session_restore({}, 0, [](const std::string&) { return true; }).activate);
}

TEST(OnNetworkMount, OnlyBelowTheGvfsFolderOfTheRuntimeFolder) {
  // The runtime folder is passed in rather than read from the environment, so these cases do not
  // depend on XDG_RUNTIME_DIR.
  const std::optional<std::string_view> runtime = "/run/user/1000";
  struct Case {
    std::string_view path;
    bool network;
  };
  const Case cases[] = {
      {"/run/user/1000/gvfs/smb-share:server=s,share=d/a.pdf", true},
      {"/run/user/1000//gvfs/./x/a.pdf", true},
      {"/run/user/1000/gvfs/", false},  // the folder itself is no document
      {"/run/user/1000/gvfs", false},
      {"/run/user/1000/gvfsx/a.pdf", false},
      {"/run/user/1000/gvfs/../a.pdf", false},
      {"/run/user/1001/gvfs/x/a.pdf", false},
      {"/home/u/gvfs/x/a.pdf", false},
      {"run/user/1000/gvfs/x/a.pdf", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(on_network_mount(c.path, runtime), c.network) << c.path;
  }
  // A trailing slash on the runtime folder makes no difference.
  EXPECT_TRUE(on_network_mount("/run/user/1000/gvfs/x/a.pdf", "/run/user/1000/"));
  // Without a runtime folder, no path counts as a network document.
  EXPECT_FALSE(on_network_mount("/run/user/1000/gvfs/x/a.pdf", std::nullopt));
}

TEST(DocumentAvailable, LocalFilesMustExistNetworkOnesNeedNotBeLookedAt) {
  TempDir runtime;
  TempDir files;
  // document_available takes the runtime folder from XDG_RUNTIME_DIR, which this scope points at
  // an empty temporary folder.
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  testing::write_file(files / "here.pdf", "%PDF");
  EXPECT_TRUE(document_available(files / "here.pdf"));
  EXPECT_FALSE(document_available(files / "deleted.pdf"));
  // No such mount exists, yet the entry is kept.
  EXPECT_TRUE(document_available(runtime / "gvfs/sftp:host=h/doc.pdf"));

  const std::vector<FileEntry> session = {
      {files / "deleted.pdf", 0}, {runtime / "gvfs/sftp:host=h/doc.pdf", 4}, {files / "here.pdf", 1}};
  // The missing local file is dropped. Entry 0 was the active one, so activation goes to the first
  // entry kept, the network document.
  const SessionPlan plan = plan_session_restore(session, 0, document_available);
  EXPECT_EQ(plan.open, (std::vector<FileEntry>{session[1], session[2]}));
  EXPECT_EQ(plan.activate, session[1].path);
}

}  // namespace
}  // namespace brisvel
