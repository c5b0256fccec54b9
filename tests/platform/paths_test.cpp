/*
 * Tests the pure path and command-line helpers. `make_absolute` joins a path to a working folder
 * and cleans it as text. `lexically_normal` cleans a relative path and keeps leading "..".
 * `same_document_path` compares two paths byte for byte after that clean-up. `parse_command_line`
 * turns an argument list and a working folder into two flags and a list of absolute file paths.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace brisvel {
namespace {

TEST(MakeAbsolute, ResolvesAgainstTheFolderAndCleansUpTheText) {
  struct Case {
    std::string_view path, cwd, expected;
  };
  // A cleaned result ends in a slash only when it is the root itself, and an empty path stays
  // empty instead of becoming the folder.
  const Case cases[] = {
      {"b.pdf", "/a", "/a/b.pdf"},
      {"./b.pdf", "/a/", "/a/b.pdf"},
      {"../x.pdf", "/a/b", "/a/x.pdf"},
      {"../../../../x.pdf", "/a", "/x.pdf"},  // never above the root
      {"/abs//./c.pdf", "/ignored", "/abs/c.pdf"},
      {"/abs/d/../c.pdf", "/ignored", "/abs/c.pdf"},
      {"sub/", "/a", "/a/sub"},
      {"a\\..\\b.pdf", "/d", "/d/a\\..\\b.pdf"},  // a backslash is part of the name
      {"\xff\xfe.pdf", "/d", "/d/\xff\xfe.pdf"},  // bytes kept, even if not UTF-8
      {"...", "/d", "/d/..."},
      {"/", "/d", "/"},
      {"", "/d", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_absolute(c.path, c.cwd), c.expected) << c.path << " in " << c.cwd;
  }
}

TEST(LexicallyNormal, KeepsARelativePathRelative) {
  EXPECT_EQ(lexically_normal("a/./b//c/"), "a/b/c");
  // A leading ".." that nothing cancels is kept: "../a/.." reduces to "..", and "../b" adds one
  // more level, giving "../../b".
  EXPECT_EQ(lexically_normal("../a/../../b"), "../../b");
  // A path that cancels out completely becomes "." rather than empty.
  EXPECT_EQ(lexically_normal("a/.."), ".");
}

TEST(SameDocumentPath, ComparesNamesExactlyAfterTheCleanUp) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"/a/b.pdf", "/a/b.pdf", true},
      {"/a/b.pdf", "/a/./b.pdf", true},
      {"/a/b.pdf", "/a//b.pdf", true},
      {"/a/b.pdf", "/x/../a/b.pdf", true},
      {"/a/b.pdf", "/a/b.pdf/", true},
      {"/a/b.pdf", "/a/B.pdf", false},  // case matters
      {"/a/b.pdf", "/a\\b.pdf", false},
      {"/a/b.pdf", "/a/b.pdf ", false},
      {"/a/b.pdf", "a/b.pdf", false},  // relative is not absolute
      {"/a/b.pdf", "/a/c/../../b.pdf", false},
  };
  // Each pair is checked in both orders, so the comparison must be symmetric.
  for (const Case& c : cases) {
    EXPECT_EQ(same_document_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_document_path(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

TEST(ParseCommandLine, OptionsFilesAndOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool unregister, new_window;
    std::vector<std::string> files;
  };
  // The first argument is the program path and is never taken as a file. Relative files resolve
  // against "/home/u", so "../c.pdf" becomes "/home/c.pdf".
  const Case cases[] = {
      {"program path only", {"/usr/bin/brisvel"}, false, false, {}},
      {"program path is not a file", {"a.pdf"}, false, false, {}},
      {"files in order, made absolute",
       {"brisvel", "b.pdf", "/x/a.pdf", "../c.pdf"},
       false,
       false,
       {"/home/u/b.pdf", "/x/a.pdf", "/home/c.pdf"}},
      {"new window then a file", {"brisvel", "--new-window", "f.pdf"}, false, true, {"/home/u/f.pdf"}},
      {"unknown options are neither files nor errors",
       {"brisvel", "--bogus", "--", "--new-window=1", "f.pdf"},
       false,
       false,
       {"/home/u/f.pdf"}},
      {"unregister anywhere", {"brisvel", "f.pdf", "--unregister"}, true, false, {"/home/u/f.pdf"}},
      {"a single dash starts a file name", {"brisvel", "-x.pdf"}, false, false, {"/home/u/-x.pdf"}},
      {"an empty argument names nothing", {"brisvel", ""}, false, false, {}},
      {"options are exact", {"brisvel", "--Unregister", "--new-window "}, false, false, {}},
  };
  for (const Case& c : cases) {
    // "/home/u" is the working folder for every case.
    const CommandLine line = parse_command_line(c.args, "/home/u");
    EXPECT_EQ(line.unregister, c.unregister) << c.name;
    EXPECT_EQ(line.new_window, c.new_window) << c.name;
    EXPECT_EQ(line.files, c.files) << c.name;
  }
}

}  // namespace
}  // namespace brisvel
