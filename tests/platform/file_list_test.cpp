/*
 * Tests the recent-file list: encode_file_list writes a compact JSON array of path and page
 * objects, decode_file_list reads stored text back leniently, and record_recent keeps a bounded,
 * newest-first list with no repeated path. read_file_list and write_file_list pass that same text
 * through a settings store. The decoder is given stored text of every shape. It returns an empty
 * list when the text as a whole is not one array, and otherwise drops or repairs single elements.
 */
#include "platform/file_list.h"

#include <gtest/gtest.h>

#include "platform/settings_store.h"

namespace brisvel {
namespace {

// Members come out page first with no spaces. The quote and backslash in the path are escaped,
// while the non-ASCII UTF-8 bytes pass through unescaped, and an empty list becomes the two
// characters of an empty array.
TEST(FileList, WritesCompactlyWithPageFirst) {
  const std::vector<FileEntry> entries = {
      {"/문서/say \"hi\"\\x.pdf", 3},
      {"/b.pdf", 0},
  };
  EXPECT_EQ(encode_file_list(entries),
            "[{\"page\":3,\"path\":\"/문서/say \\\"hi\\\"\\\\x.pdf\"},"
            "{\"page\":0,\"path\":\"/b.pdf\"}]");
  EXPECT_EQ(encode_file_list({}), "[]");
}

// Equality of the decoded vector shows three things: newline, tab and a raw control byte survive
// escaping, a four-byte UTF-8 character survives, and 4294967295, the largest page the decoder
// accepts, is not clipped.
TEST(FileList, RoundTripsAwkwardPathsAndTheLargestPage) {
  const std::vector<FileEntry> entries = {
      {"/a\nb\tc\x01.pdf", 4294967295u},
      {"/ü/日本/😀.pdf", 17},
      {"/a\\b.pdf", 1},
  };
  EXPECT_EQ(decode_file_list(encode_file_list(entries)), entries);
}

// A byte that is not valid UTF-8 becomes the three-byte UTF-8 replacement character instead of
// costing the entry, so its page and the entry after it stay where they were.
TEST(FileList, APathThatIsNotUtf8KeepsItsPlace) {
  const std::vector<FileEntry> entries = {{"/a/\xff.pdf", 2}, {"/b.pdf", 5}};
  const std::vector<FileEntry> back = decode_file_list(encode_file_list(entries));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].path, "/a/\xEF\xBF\xBD.pdf");
  EXPECT_EQ(back[0].page, 2u);
  EXPECT_EQ(back[1], entries[1]);
}

// Two kinds of failure are checked. When the text is not exactly one JSON array (an object, a bare
// string, trailing text, truncation), the whole result is empty. Inside an array, an element
// without a string path is skipped, and a page that is missing, not a number, or not a whole
// number from 0 to 4294967295 becomes 0, while 3.0 and 4e1 count as 3 and 40. With repeated keys
// the last one wins, so {"path":"/c","path":5} loses its path and is dropped.
TEST(FileList, ReadsLenientlyWhateverWasStored) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<FileEntry> expected;
  };
  const Case cases[] = {
      {"members in either order, spaces", R"([ {"path":"/a","page":2} , {"page":1, "path":"/b"} ])",
       {{"/a", 2}, {"/b", 1}}},
      {"one object instead of an array", R"({"page":1,"path":"/a"})", {}},
      {"not JSON", "Recent files", {}},
      {"empty text", "", {}},
      {"an array followed by rubbish", R"([{"path":"/a"}] x)", {}},
      {"a truncated array", R"([{"path":"/a","page":1},{"path":"/b")", {}},
      {"a bare string", R"("/a")", {}},
      {"elements that are not objects",
       R"([1,"/x",null,["/y"],{"path":"/a"},true])",
       {{"/a", 0}}},
      {"path missing or not a string",
       R"([{"page":1},{"path":7},{"path":null},{"path":["/x"]},{"path":{"p":"/x"}},{"path":"/a"}])",
       {{"/a", 0}}},
      {"page missing, a string, or another type",
       R"([{"path":"/a"},{"path":"/b","page":"4"},{"path":"/c","page":true},{"path":"/d","page":[4]},{"path":"/e","page":{"n":4}},{"path":"/f","page":null}])",
       {{"/a", 0}, {"/b", 0}, {"/c", 0}, {"/d", 0}, {"/e", 0}, {"/f", 0}}},
      {"pages that are no page number",
       R"([{"path":"/a","page":-1},{"path":"/b","page":2.5},{"path":"/c","page":4294967296},{"path":"/d","page":1e300},{"path":"/e","page":-0.0},{"path":"/f","page":99999999999999999999}])",
       {{"/a", 0}, {"/b", 0}, {"/c", 0}, {"/d", 0}, {"/e", 0}, {"/f", 0}}},
      {"whole numbers in other spellings", R"([{"path":"/a","page":3.0},{"path":"/b","page":4e1}])",
       {{"/a", 3}, {"/b", 40}}},
      {"the later of two same-named members counts",
       R"([{"path":"/a","path":"/b","page":1,"page":2},{"path":"/c","path":5}])",
       {{"/b", 2}}},
      {"unrelated members, even nested, are ignored",
       R"([{"x":{"path":"/no","page":9},"path":"/a","y":[{"page":7}],"page":1}])",
       {{"/a", 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_file_list(c.text), c.expected) << c.name;
  }
}

// Nesting 100000 arrays deep, or text longer than kMaxFileListText, empties the whole list even
// though "/a" before it is valid. The last case, a path of 1 MiB, relies on that limit being
// larger.
TEST(FileList, HugeOrDeeplyNestedTextReadsAsEmpty) {
  std::string deep = "[{\"path\":\"/a\",\"x\":";
  deep += std::string(100000, '[') + std::string(100000, ']') + "}]";
  EXPECT_TRUE(decode_file_list(deep).empty());

  std::string huge = "[{\"path\":\"/a\"},{\"path\":\"";
  huge += std::string(kMaxFileListText, 'x') + "\"}]";
  EXPECT_TRUE(decode_file_list(huge).empty());

  // Large but within the limit still reads.
  std::string large = "[{\"path\":\"/" + std::string(1 << 20, 'y') + "\",\"page\":1}]";
  ASSERT_EQ(decode_file_list(large).size(), 1u);
}

// Builds /f0.pdf up to /f{count-1}.pdf in that order, all at page 0, so the position in the list
// and the number in the name agree.
std::vector<FileEntry> numbered(int count) {
  std::vector<FileEntry> list;
  for (int i = 0; i < count; ++i) list.push_back({"/f" + std::to_string(i) + ".pdf", 0});
  return list;
}

// Recording /f0.pdf to /f30.pdf one by one puts each at the front, so the 31st record overflows
// kRecentLimit and the entry at the back goes.
TEST(RecordRecent, NewestFirstAndAtMostThirty) {
  std::vector<FileEntry> recent;
  for (const FileEntry& entry : numbered(31)) record_recent(recent, entry);
  ASSERT_EQ(recent.size(), kRecentLimit);
  EXPECT_EQ(recent.front().path, "/f30.pdf");
  EXPECT_EQ(recent.back().path, "/f1.pdf");  // /f0.pdf, the oldest, dropped
}

// Every earlier entry for the path is removed, both /a.pdf at page 1 and /a.pdf at page 9, and the
// new page replaces theirs; the other entries keep their order.
TEST(RecordRecent, TheSamePathMovesToTheFrontWithItsNewPage) {
  std::vector<FileEntry> recent = {{"/a.pdf", 1}, {"/b.pdf", 2}, {"/a.pdf", 9}, {"/c.pdf", 3}};
  record_recent(recent, {"/a.pdf", 7});
  EXPECT_EQ(recent, (std::vector<FileEntry>{{"/a.pdf", 7}, {"/b.pdf", 2}, {"/c.pdf", 3}}));
}

// Paths compare byte for byte, so /d/A.pdf stays in the list behind the new /d/a.pdf.
TEST(RecordRecent, NamesDifferingOnlyInCaseAreTwoFiles) {
  std::vector<FileEntry> recent = {{"/d/A.pdf", 1}};
  record_recent(recent, {"/d/a.pdf", 2});
  EXPECT_EQ(recent, (std::vector<FileEntry>{{"/d/a.pdf", 2}, {"/d/A.pdf", 1}}));
}

// numbered(30) runs from /f0.pdf at the front to /f29.pdf at the back. Moving /f29.pdf to the
// front leaves 30 entries with /f28.pdf last, so a path already listed pushes nothing out.
TEST(RecordRecent, AFullListKeepsThirtyWhenAKnownPathComesBack) {
  std::vector<FileEntry> recent = numbered(30);
  record_recent(recent, {"/f29.pdf", 4});
  ASSERT_EQ(recent.size(), 30u);
  EXPECT_EQ(recent.front(), (FileEntry{"/f29.pdf", 4}));
  EXPECT_EQ(recent.back().path, "/f28.pdf");
}

// An absent key reads as an empty list, and what write_file_list stores is exactly
// encode_file_list's text.
TEST(FileList, ThroughTheSettingsStore) {
  MemorySettingsStore store;
  EXPECT_TRUE(read_file_list(store, setting::kRecent).empty());
  const std::vector<FileEntry> list = {{"/a.pdf", 1}, {"/b.pdf", 0}};
  write_file_list(store, setting::kSession, list);
  EXPECT_EQ(store.read_text(setting::kSession), encode_file_list(list));
  EXPECT_EQ(read_file_list(store, setting::kSession), list);
  // Stored as some other type: missing, hence empty.
  store.put(setting::kRecent, std::uint32_t{5});
  EXPECT_TRUE(read_file_list(store, setting::kRecent).empty());
}

}  // namespace
}  // namespace brisvel
