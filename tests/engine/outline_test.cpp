// Bookmarks on the engine: the walk that reads them, the list the side panel
// edits, and writing that list into the saved file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "direct_engine.h"
#include "engine/ops/outline.h"
#include "engine/ops/save.h"
#include "engine/qpdf/outline_writer.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "outline_fixture.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// ---- the walk, over a tree of plain numbers ----

// Node n is stored as the pointer value n (0 is the root). Titles are UTF-16
// strings; a title given as raw bytes reports that size instead.
struct FakeNode {
  // A value of 0 for first_child or next means none, because node number 0 converts to a null
  // Node. The page defaults to -1.
  FakeNode(int first_child = 0, int next = 0, int page = -1, std::u16string title = {},
           std::optional<unsigned long> raw_size = std::nullopt)
      : first_child(first_child), next(next), page(page), title(std::move(title)),
        raw_size(raw_size) {}
  int first_child, next, page;
  std::u16string title;
  // When set, this is reported as the title's byte size in place of the real UTF-16 size.
  std::optional<unsigned long> raw_size;
};

// Serves BookmarkTree queries from the map, so the walk can be tested on trees that a real file
// could not easily hold, such as loops and odd titles.
class FakeTree final : public BookmarkTree {
 public:
  std::map<int, FakeNode> nodes;  // node 0 holds the root's first child

  static Node node(int n) { return reinterpret_cast<Node>(static_cast<intptr_t>(n)); }
  static int number(Node n) { return static_cast<int>(reinterpret_cast<intptr_t>(n)); }

  // nodes.at throws for a node number that was never set, so a walk that strays outside the tree
  // fails instead of reading garbage.
  Node first_child(Node parent) const override { return node(nodes.at(number(parent)).first_child); }
  Node next_sibling(Node n) const override { return node(nodes.at(number(n)).next); }
  // Returns the byte size including the two-byte terminator, so "A" reports (1 + 1) * 2 = 4. It
  // copies only when the buffer is large enough, and never more bytes than the string holds: a
  // raw_size of 1 copies min(1, 2) = 1 byte.
  unsigned long title(Node n, void* buffer, unsigned long length) const override {
    const FakeNode& f = nodes.at(number(n));
    const unsigned long size = f.raw_size.value_or((f.title.size() + 1) * 2);
    if (buffer && length >= size)
      std::memcpy(buffer, f.title.c_str(), std::min<size_t>(size, (f.title.size() + 1) * 2));
    return size;
  }
  int page(Node n) const override { return nodes.at(number(n)).page; }
};

struct Expected {
  std::string title;
  uint32_t depth;
  int32_t page;
};

// ASSERT_EQ returns before the loop when the sizes differ, so items are never indexed past their
// end.
void expect_items(const std::vector<OutlineItem>& items, const std::vector<Expected>& expected) {
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].title, expected[i].title);
    EXPECT_EQ(items[i].depth, expected[i].depth);
    EXPECT_EQ(items[i].page, expected[i].page);
  }
}

// The tree is visited depth-first, each parent before its children. The pages show how numbers are
// passed on: D's -7 comes out as -1, like C's explicit -1.
TEST(OutlineWalk, ReadsInPreOrderWithTitlesAndPages) {
  FakeTree t;
  // 1 A(p0) { 2 B(p3) { 3 C }, 4 D(p-7) }, 5 E(p9)
  t.nodes[0] = {1};
  t.nodes[1] = {2, 5, 0, u"A"};
  t.nodes[2] = {3, 4, 3, u"B"};
  t.nodes[3] = {0, 0, -1, u"한국"};
  t.nodes[4] = {0, 0, -7, u"D"};
  t.nodes[5] = {0, 0, 9, u"E"};
  const std::vector<OutlineItem> items = walk_outline(t);
  expect_items(items, {{"A", 0, 0}, {"B", 1, 3}, {"한국", 2, -1}, {"D", 1, -1}, {"E", 0, 9}});
  // source records each item's position in the walk, 0 to 4 here.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].source, int32_t(i));
}

TEST(OutlineWalk, OddTitlesReadAsWhatTheyHold) {
  struct Case {
    const char* name;
    FakeNode node;
    std::string title;
  } cases[] = {
      {"one byte: only a terminator", {0, 0, 0, u"", 1ul}, ""},
      {"zero bytes", {0, 0, 0, u"", 0ul}, ""},
      {"a lone surrogate is replaced", {0, 0, 0, std::u16string(u"x") + char16_t(0xD800)}, "x\uFFFD"},
      {"stops at the first NUL", {0, 0, 0, std::u16string(u"ab\0cd", 5)}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTree t;
    t.nodes[0] = {1};
    t.nodes[1] = c.node;
    const std::vector<OutlineItem> items = walk_outline(t);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, c.title);
  }
}

// Node 2's next points back to node 1, and node 3 is its own sibling. The walk still yields each
// node exactly once.
TEST(OutlineWalk, LoopsDepthAndSizeAreBounded) {
  {
    SCOPED_TRACE("a sibling loop ends once every item was read");
    FakeTree t;
    t.nodes[0] = {1};
    t.nodes[1] = {0, 2, 0, u"a"};
    t.nodes[2] = {3, 1, 1, u"b"};
    t.nodes[3] = {0, 3, 2, u"c"};  // its own sibling
    expect_items(walk_outline(t), {{"a", 0, 0}, {"b", 0, 1}, {"c", 1, 2}});
  }
  {
    SCOPED_TRACE("a chain 20 levels deep is cut below level 12");
    FakeTree t;
    t.nodes[0] = {1};
    for (int i = 1; i <= 20; ++i) t.nodes[i] = {i < 20 ? i + 1 : 0, 0, i, u"x"};
    const std::vector<OutlineItem> items = walk_outline(t);
    // Depths start at 0, so cutting below the limit leaves limit + 1 items, the deepest at depth
    // kOutlineDepthLimit.
    ASSERT_EQ(items.size(), size_t(kOutlineDepthLimit) + 1);
    EXPECT_EQ(items.back().depth, kOutlineDepthLimit);
  }
  {
    SCOPED_TRACE("a flat list of 6000 stops at the item limit");
    FakeTree t;
    t.nodes[0] = {1};
    for (int i = 1; i <= 6000; ++i) t.nodes[i] = {0, i < 6000 ? i + 1 : 0, 0, u"x"};
    // The list holds more items than the limit, so the result is exactly kOutlineItemLimit long.
    EXPECT_EQ(walk_outline(t).size(), kOutlineItemLimit);
  }
  {
    SCOPED_TRACE("no outline");
    FakeTree t;
    // A root whose first child is 0 has no items.
    t.nodes[0] = {0};
    EXPECT_TRUE(walk_outline(t).empty());
  }
}

TEST(OutlineList, PagesNormaliseAndFollowMoves) {
  std::vector<OutlineItem> items{{"a", 0, -1}, {"b", 0, 5}, {"c", 1, -1}, {"d", 0, 2}};
  // An item without a page takes the previous item's page, and a leading item without one takes 0.
  // Traced: a -1 → 0, b 5, c -1 → 5, d 2.
  normalise_pages(items);
  std::vector<int32_t> pages;
  for (const OutlineItem& item : items) pages.push_back(item.page);
  EXPECT_EQ(pages, (std::vector<int32_t>{0, 5, 5, 2}));

  std::vector<OutlineItem> moved{{"a", 0, 0}, {"b", 0, 2}, {"c", 0, 3}, {"d", 0, -1}};
  // Page 0 moves to index 3, so pages 1 to 3 shift down by one: 2 → 1, 3 → 2, 0 → 3. The -1 stays.
  remap_after_move(moved, 0, 3);  // page 0 goes last of four
  pages.clear();
  for (const OutlineItem& item : moved) pages.push_back(item.page);
  EXPECT_EQ(pages, (std::vector<int32_t>{3, 1, 2, -1}));
}

// ---- the pure parts of writing ----

TEST(OutlineWriting, TreeLinksFromDepths) {
  using qpdf::build_tree;
  {
    // Item 3 is a child of item 2. count[0] is 3 because it counts every descendant of item 0
    // (items 1, 2 and 3), not only its two children. first_top and last_top are both 0 because
    // there is a single top-level item.
    SCOPED_TRACE("[0 1 1 2]");
    const std::vector<uint32_t> depths{0, 1, 1, 2};
    const qpdf::OutlineLinks l = build_tree(depths);
    EXPECT_EQ(l.count, (std::vector<int>{3, 0, 1, 0}));
    EXPECT_EQ(l.parent, (std::vector<int>{-1, 0, 0, 2}));
    EXPECT_EQ(l.first, (std::vector<int>{1, -1, 3, -1}));
    EXPECT_EQ(l.last, (std::vector<int>{2, -1, 3, -1}));
    EXPECT_EQ(l.prev, (std::vector<int>{-1, -1, 1, -1}));
    EXPECT_EQ(l.next, (std::vector<int>{-1, 2, -1, -1}));
    EXPECT_EQ(l.first_top, 0);
    EXPECT_EQ(l.last_top, 0);
  }
  {
    // No item sits at depth 1 or 2 before the depth-3 one, so it attaches to the nearest shallower
    // item, 0. The later depth-1 item then becomes its sibling.
    SCOPED_TRACE("a jump of depth: [0 3 1] makes two children of item 0");
    const std::vector<uint32_t> depths{0, 3, 1};
    const qpdf::OutlineLinks l = build_tree(depths);
    EXPECT_EQ(l.parent, (std::vector<int>{-1, 0, 0}));
    EXPECT_EQ(l.next[1], 2);
    EXPECT_EQ(l.count[0], 2);
  }
  {
    // Item 1's next stays -1 because the next item, 2, is at a shallower depth, not a sibling.
    SCOPED_TRACE("two top-level items with a child each");
    const std::vector<uint32_t> depths{0, 1, 0, 1};
    const qpdf::OutlineLinks l = build_tree(depths);
    EXPECT_EQ(l.first_top, 0);
    EXPECT_EQ(l.last_top, 2);
    EXPECT_EQ(l.next[0], 2);
    EXPECT_EQ(l.prev[2], 0);
    EXPECT_EQ(l.parent[3], 2);
    EXPECT_EQ(l.next[1], -1);
  }
}

TEST(OutlineWriting, PlaceOnThePageFollowsRotationAndBox) {
  using qpdf::XyzPlace;
  // The place follows the rotation: 0 keeps the box's top y, 90 its left x, 180 its bottom y and
  // 270 its right x. Rotations are taken modulo 360, so -90 acts as 270 and 450 as 90, and 45 is
  // treated like 0. Corners given in either order use the larger or smaller coordinate as needed,
  // for example the top 792 of {612, 792, 0, 10}. Without a box the place keeps its defaults.
  const std::array<double, 4> letter{0, 0, 612, 792};
  struct Case {
    long long rotate;
    std::optional<std::array<double, 4>> box;
    XyzPlace place;
  } cases[] = {
      {0, letter, {std::nullopt, 792}},
      {90, letter, {0, std::nullopt}},
      {180, letter, {std::nullopt, 0}},
      {270, letter, {612, std::nullopt}},
      {-90, letter, {612, std::nullopt}},
      {450, letter, {0, std::nullopt}},
      {45, letter, {std::nullopt, 792}},
      {0, std::array<double, 4>{0, 0, 612, 791.5}, {std::nullopt, 791.5}},
      {0, std::array<double, 4>{612, 792, 0, 10}, {std::nullopt, 792}},
      {90, std::array<double, 4>{612, 792, 20, 10}, {20, std::nullopt}},
      {0, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate);
    EXPECT_EQ(qpdf::xyz_for(c.rotate, c.box), c.place);
  }
}

// ASCII titles are kept unchanged. Any other title becomes UTF-16 big-endian with a byte order
// mark, one pair of units per character beyond the BMP.
TEST(OutlineWriting, TitlesAreAsciiOrUtf16BigEndian) {
  EXPECT_EQ(qpdf::encode_title("Intro 1"), "Intro 1");
  EXPECT_EQ(qpdf::encode_title("한국"), std::string("\xFE\xFF\xD5\x5C\xAD\x6D", 6));
  // Latin-1 is not ASCII: UTF-16 too, not PDFDocEncoding.
  EXPECT_EQ(qpdf::encode_title("é"), std::string("\xFE\xFF\x00\xE9", 4));
  // Beyond the BMP: a surrogate pair.
  EXPECT_EQ(qpdf::encode_title("\xF0\x9F\x98\x80"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
}

// ---- through the engine, saved and read back ----

class EditedOutline : public ::testing::Test {
 protected:
  void open(const fs::path& path, DocId doc = 1) {
    e_.only<DocumentOpened>(OpenDocument{path, std::nullopt, doc});
  }
  std::vector<OutlineItem> load(DocId doc = 1) {
    return e_.only<OutlineLoaded>(LoadOutline{doc}).items;
  }
  void replace(std::vector<OutlineItem> items, DocId doc = 1) {
    e_.engine->handle(ReplaceOutline{doc, std::move(items)});
    // No event means the edit was accepted without a notice.
    EXPECT_TRUE(e_.events().empty());
  }
  ToolOutcome save(const fs::path& target, DocId doc = 1) {
    return run_save_as(*e_.engine, SaveAs{doc, target});
  }
  // On failure the assertion prints the Failure's cause. std::get would throw if the result held
  // anything else.
  void save_ok(const fs::path& target, DocId doc = 1) {
    const ToolOutcome result = save(target, doc);
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result))
        << std::get<Failure>(result).cause;
  }

  // Two chapters, the first with one section: three items over 12 pages.
  testing::FixtureOutline book() {
    // Pages are zero-based: the chapter is on page 0, its section on page 3 and the appendix on
    // page 9.
    testing::FixtureOutline o;
    o.top.push_back({"Old chapter", 0, "", {{"Old section", 3}}});
    o.top.push_back({"Old appendix", 9});
    return o;
  }

  testing::DirectEngine e_;
  fixtures::TempDir dir_;
};

TEST_F(EditedOutline, TheFileOutlineIsReadThroughPdfium) {
  testing::FixtureOutline o = book();
  // A third-level title is stored as raw UTF-16BE bytes with no page. It must come back as UTF-8
  // with page -1.
  o.top[0].children[0].children.push_back({"\xFE\xFF\xD5\x5C\xAD\x6D", -1});  // UTF-16BE 한국
  testing::write_outlined_pdf(dir_ / "book.pdf", 12, o);
  open(dir_ / "book.pdf");
  expect_items(load(), {{"Old chapter", 0, 0},
                        {"Old section", 1, 3},
                        {"한국", 2, -1},
                        {"Old appendix", 0, 9}});
}

TEST_F(EditedOutline, LoopsAndDeepTreesInTheFileEnd) {
  {
    SCOPED_TRACE("a sibling loop");
    testing::FixtureOutline o = book();
    o.sibling_loop = true;
    testing::write_outlined_pdf(dir_ / "loop.pdf", 12, o);
    open(dir_ / "loop.pdf", 1);
    // With the sibling loop the three items are still read exactly once.
    EXPECT_EQ(load(1).size(), 3u);
  }
  {
    SCOPED_TRACE("fifteen levels");
    testing::FixtureOutline o;
    o.top.push_back({"level 0", 0});
    testing::FixtureBookmark* deepest = &o.top.back();
    for (int level = 1; level < 15; ++level) {
      deepest->children.push_back({"level " + std::to_string(level), 1});
      deepest = &deepest->children.back();
    }
    testing::write_outlined_pdf(dir_ / "deep.pdf", 2, o);
    open(dir_ / "deep.pdf", 2);
    const std::vector<OutlineItem> items = load(2);
    // Fifteen levels are cut at the depth limit, so "level 12" is the deepest title that remains.
    ASSERT_EQ(items.size(), size_t(kOutlineDepthLimit) + 1);
    EXPECT_EQ(items.back().title, "level 12");
  }
}

TEST_F(EditedOutline, AnEditedListIsSavedAndReadBack) {
  testing::write_outlined_pdf(dir_ / "book.pdf", 12, book());
  open(dir_ / "book.pdf");
  // 4 items, 3 levels, Korean titles; the one without a page follows the one before.
  replace({{"서론", 0, 0}, {"Part 1", 0, 2}, {"1.1 한글", 1, 4}, {"1.1.1", 2, -1}});
  // "1.1.1" had no page and takes page 4 from the item before it.
  expect_items(load(), {{"서론", 0, 0}, {"Part 1", 0, 2}, {"1.1 한글", 1, 4}, {"1.1.1", 2, 4}});

  save_ok(dir_ / "saved.pdf");
  const testing::ReadOutline read = testing::read_outline_with_qpdf(dir_ / "saved.pdf");
  ASSERT_TRUE(read.has_outlines);
  ASSERT_EQ(read.items.size(), 4u);
  const std::vector<Expected> expected{
      {"서론", 0, 0}, {"Part 1", 0, 2}, {"1.1 한글", 1, 4}, {"1.1.1", 2, 4}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.items[i].title, expected[i].title);
    EXPECT_EQ(read.items[i].depth, int(expected[i].depth));
    EXPECT_EQ(read.items[i].page, expected[i].page);
    // Each destination keeps the left and zoom null and puts the top at 792, the top of an
    // unrotated letter page.
    EXPECT_NE(read.items[i].dest.find("/XYZ null 792 null"), std::string::npos) << read.items[i].dest;
  }
  // No old title appears in any object, so the file's previous outline items were not carried into
  // the saved file.
  for (const char* old : {"Old chapter", "Old section", "Old appendix"})
    EXPECT_EQ(read.all_objects.find(old), std::string::npos) << old;

  // And PDFium reads the same list from the saved file.
  open(dir_ / "saved.pdf", 2);
  expect_items(load(2), expected);
}

TEST_F(EditedOutline, AnEmptyListRemovesTheOutline) {
  testing::write_outlined_pdf(dir_ / "book.pdf", 12, book());
  open(dir_ / "book.pdf");
  replace({});
  EXPECT_TRUE(load().empty());
  save_ok(dir_ / "saved.pdf");
  const testing::ReadOutline read = testing::read_outline_with_qpdf(dir_ / "saved.pdf");
  EXPECT_FALSE(read.has_outlines);
  // Replacing the list with nothing removes the /Outlines entry and its old items, not just the
  // item list.
  EXPECT_EQ(read.all_objects.find("/Outlines"), std::string::npos);
  EXPECT_EQ(read.all_objects.find("Old section"), std::string::npos);
}

TEST_F(EditedOutline, AnInheritedRotationPlacesTheDestinationOnTheLeft) {
  testing::FixtureOutline o = book();
  o.inherited_rotate_90 = true;
  testing::write_outlined_pdf(dir_ / "turned.pdf", 12, o);
  open(dir_ / "turned.pdf");
  replace({{"Turned", 0, 1}, {"Past the end", 0, 40}});
  save_ok(dir_ / "saved.pdf");
  const testing::ReadOutline read = testing::read_outline_with_qpdf(dir_ / "saved.pdf");
  ASSERT_EQ(read.items.size(), 2u);
  // With the inherited 90° rotation the destination fixes the left at 0 and leaves the top null.
  EXPECT_NE(read.items[0].dest.find("/XYZ 0 null null"), std::string::npos) << read.items[0].dest;
  EXPECT_EQ(read.items[0].page, 1);
  // Page 40 is past the 12 pages, so it is clamped to the last index, 11.
  EXPECT_EQ(read.items[1].page, 11);  // clamped to the last page
}

TEST_F(EditedOutline, ItemsFromTheFileKeepTheirLinkColourAndStyle) {
  testing::FixtureOutline o;
  o.top.push_back({"Chapter", 1, "", {}, true});
  o.top.push_back({"Website", -1, "https://example.org/"});
  testing::write_outlined_pdf(dir_ / "web.pdf", 4, o);
  open(dir_ / "web.pdf");
  std::vector<OutlineItem> items = load();
  ASSERT_EQ(items.size(), 2u);
  // Renamed, reordered, and a new item between them.
  items[0].title = "Chapter one";
  // The loaded items keep their source, so the web link's action and the chapter's colour survive
  // a rename and reorder. The new item gets a plain page destination and no colour.
  std::vector<OutlineItem> edited{items[1], {"New", 0, 2}, items[0]};
  replace(edited);
  save_ok(dir_ / "saved.pdf");
  const testing::ReadOutline read = testing::read_outline_with_qpdf(dir_ / "saved.pdf");
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].title, "Website");
  EXPECT_EQ(read.items[0].action, "/URI");
  EXPECT_TRUE(read.items[0].dest.empty()) << "a web link became a page link";
  EXPECT_EQ(read.items[1].page, 2);
  EXPECT_FALSE(read.items[1].coloured);
  EXPECT_EQ(read.items[2].title, "Chapter one");
  EXPECT_EQ(read.items[2].page, 1);
  EXPECT_TRUE(read.items[2].coloured);
}

TEST_F(EditedOutline, EditsFollowAPageMove) {
  testing::write_outlined_pdf(dir_ / "book.pdf", 12, book());
  open(dir_ / "book.pdf");
  replace(load());
  e_.engine->handle(MovePage{1, 0, 5});
  // The events from the page move are drained so they do not reach later checks.
  e_.events();
  // Page 0 ends at index 5, so the chapter's 0 becomes 5, the section's 3 drops to 2, and 9 is
  // unaffected.
  expect_items(load(), {{"Old chapter", 0, 5}, {"Old section", 1, 2}, {"Old appendix", 0, 9}});
}

TEST_F(EditedOutline, RefusalsOfProtectedDocuments) {
  testing::write_outlined_pdf(dir_ / "book.pdf", 12, book());
  {
    SCOPED_TRACE("no right to assemble: the edit is refused and the file's list stays");
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "book.pdf", dir_ / "locked.pdf", "", "owner",
                                            {"--modify=none", "--assemble=n"}));
    open(dir_ / "locked.pdf", 1);
    // Without the right to assemble, the replacement yields exactly one Notice, and the three
    // items read from the file stay.
    e_.engine->handle(ReplaceOutline{1, {{"Mine", 0, 0}}});
    const std::vector<EngineEvent> sent = e_.events();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<Notice>(sent[0]));
    EXPECT_EQ(std::get<Notice>(sent[0]).text, restricted_by_password().message);
    EXPECT_EQ(load(1).size(), 3u);
  }
  {
    SCOPED_TRACE("an encrypted document keeps the edit but cannot save it");
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "book.pdf", dir_ / "open.pdf", "", "owner"));
    open(dir_ / "open.pdf", 2);
    // Encryption without restrictions lets the edit through, but saving fails with the password
    // message and creates no file.
    replace({{"Mine", 0, 0}}, 2);
    EXPECT_EQ(load(2).size(), 1u);
    const ToolOutcome result = save(dir_ / "saved.pdf", 2);
    ASSERT_TRUE(std::holds_alternative<Failure>(result));
    EXPECT_EQ(std::get<Failure>(result).message,
              tr("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
                 "This document is password-protected. First make a copy without the password "
                 "using Remove password."));
    EXPECT_FALSE(fs::exists(dir_ / "saved.pdf"));
  }
}

}  // namespace
}  // namespace brisvel
