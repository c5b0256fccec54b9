// Page tools that write a new file: assembling (extract, delete, rotate,
// insert, merge), splitting and changing the page size.
#include "engine/ops/pages_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ops/output_path.h"
#include "i18n/tr.h"
#include "pages_fixture.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;
using fixtures::FixtureDocument;
using fixtures::TempDir;
using testing::marked_page;

// Returns whichever of the two strings tr gives, so each expected message matches the language the
// tests run in.
std::string text(std::string_view korean, std::string_view english) {
  return std::string(tr(korean, english));
}

TEST(PagesPure, PartsAndTheirNames) {
  struct Case {
    uint32_t count, per;
    size_t parts;
    PageSpan last;
    std::string first_name, last_name;
  } cases[] = {
      {10, 3, 4, {9, 10}, "report-001.pdf", "report-004.pdf"},
      {1000, 1, 1000, {999, 1000}, "report-0001.pdf", "report-1000.pdf"},
      {1, 1, 1, {0, 1}, "report-001.pdf", "report-001.pdf"},
      {9, 3, 3, {6, 9}, "report-001.pdf", "report-003.pdf"},
      {5, 0, 5, {4, 5}, "report-001.pdf", "report-005.pdf"},  // 0 per file is 1
      {0, 4, 0, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " by " + std::to_string(c.per));
    // Ten pages by three give the half-open spans {0,3}, {3,6}, {6,9} and {9,10}; a count of zero
    // gives no span.
    const std::vector<PageSpan> parts = split_parts(c.count, c.per);
    ASSERT_EQ(parts.size(), c.parts);
    if (parts.empty()) continue;
    EXPECT_EQ(parts.back(), c.last);
    // The parts follow each other without a gap.
    for (size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].first, parts[i - 1].end);
    const auto total = static_cast<uint32_t>(parts.size());
    // The number is padded to three digits, or to the width of the total when that is longer: 1000
    // parts give report-0001 to report-1000.
    EXPECT_EQ(numbered_name("report", 1, total, "pdf"), c.first_name);
    EXPECT_EQ(numbered_name("report", total, total, "pdf"), c.last_name);
  }
  EXPECT_EQ(numbered_name("report", 7, 1500, "pdf"), "report-0007.pdf");
  EXPECT_EQ(numbered_name("..", 12, 12, "pdf"), "..-012.pdf");
}

TEST(PagesPure, TurnsWrapAround) {
  struct Case {
    int rotation, turns, expected;
  } cases[] = {{0, -1, 3}, {1, 2, 3}, {3, 1, 0}, {0, 2, 2}, {2, 2, 0}, {1, -2, 3}, {0, 4, 0}};
  // The result wraps into 0 to 3: 0 - 1 gives 3, 1 - 2 gives 3 and 0 + 4 gives 0.
  for (const Case& c : cases)
    EXPECT_EQ(turned_rotation(c.rotation, c.turns), c.expected) << c.rotation << " " << c.turns;
}

class PagesCopy : public ::testing::Test {
 protected:
  // Writes a.pdf with the three marked pages P1 to P3 and b.pdf with two 200 by 200 pages Q1 and
  // Q2, then opens a.pdf as document kA.
  void SetUp() override {
    fixtures::write_file(dir_ / "a.pdf", fixtures::make_pdf(testing::three_marked_pages()));
    FixtureDocument b;
    b.pages = {marked_page("Q1", 200, 200), marked_page("Q2", 200, 200)};
    fixtures::write_file(dir_ / "b.pdf", fixtures::make_pdf(b));
    e_.only<DocumentOpened>(OpenDocument{dir_ / "a.pdf", std::nullopt, kA});
  }

  ToolFinished run(ToolJob job) { return e_.only<ToolFinished>(RunTool{std::move(job), 7}); }
  // Gives the Message a job failed with. A job that succeeds is recorded as a test failure and
  // yields an empty string, so the caller's comparison fails too.
  std::string failure(ToolJob job) {
    const ToolFinished finished = run(std::move(job));
    if (const auto* message = std::get_if<Message>(&finished.result)) return *message;
    ADD_FAILURE() << "the job did not fail";
    return {};
  }

  static constexpr DocId kA = 1;
  TempDir dir_;
  testing::DirectEngine e_;
};

// Takes pages from open document 1, which is kA; an empty list takes every page, as the
// whole-document cases below show.
AssembleItem a(std::vector<uint32_t> pages = {}) { return {FromDocument{1}, std::move(pages)}; }

TEST_F(PagesCopy, EachOperationWritesThePagesItDescribes) {
  const AssembleItem b{FromFile{dir_ / "b.pdf"}, {}};
  const std::map<std::u32string, std::vector<double>> media{
      {U"P1", {0, 0, 300, 400}}, {U"P2", {0, 0, 300, 400}}, {U"P3", {0, 0, 500, 250}},
      {U"Q1", {0, 0, 200, 200}}, {U"Q2", {0, 0, 200, 200}}};
  struct Case {
    const char* name;
    std::vector<AssembleItem> items;
    std::vector<PageTurn> turns;
    std::vector<std::u32string> texts;
    std::vector<int> rotations;
    // The displayed corner the red mark is in: it shows the turn was applied
    // as the page's own rotation, content untouched.
    std::vector<int> red_corners;
  } cases[] = {
      {"extract in range order", {a({2, 0})}, {}, {U"P3", U"P1"}, {0, 0}, {0, 0}},
      {"delete keeps the rest", {a({0, 2})}, {}, {U"P1", U"P3"}, {0, 0}, {0, 0}},
      {"rotate right, every page",
       {a()},
       {{0, 1}, {1, 1}, {2, 1}},
       {U"P1", U"P2", U"P3"},
       {90, 180, 90},
       {1, 2, 1}},
      {"rotate left on an upright page gives 270",
       {a()},
       {{0, -1}},
       {U"P1", U"P2", U"P3"},
       {270, 90, 0},
       {3, 1, 0}},
      {"180 twice restores", {a()}, {{1, 2}, {1, 2}}, {U"P1", U"P2", U"P3"}, {0, 90, 0}, {0, 1, 0}},
      {"a turn for a page the copy lacks is skipped", {a({0})}, {{5, 1}}, {U"P1"}, {0}, {0}},
      {"insert after page 1",
       {a({0}), b, a({1, 2})},
       {},
       {U"P1", U"Q1", U"Q2", U"P2", U"P3"},
       {0, 0, 0, 90, 0},
       {0, 0, 0, 1, 0}},
      {"insert at the start", {b, a({0, 1, 2})}, {}, {U"Q1", U"Q2", U"P1", U"P2", U"P3"},
       {0, 0, 0, 90, 0}, {0, 0, 0, 1, 0}},
      {"merge a document and a file", {a(), b}, {}, {U"P1", U"P2", U"P3", U"Q1", U"Q2"},
       {0, 90, 0, 0, 0}, {0, 1, 0, 0, 0}},
  };
  // Each case writes its own output file, so a later case never reads an earlier one's result.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / ("out" + std::to_string(n++) + ".pdf");
    const ToolFinished finished = run(AssemblePages{c.items, c.turns, out});
    ASSERT_EQ(finished.result, ToolResult(std::vector<fs::path>{out})) << finished.cause;
    EXPECT_EQ(testing::page_texts(e_, out), c.texts);
    const std::vector<testing::PageFacts> facts = testing::page_facts(out);
    ASSERT_EQ(facts.size(), c.texts.size());
    for (size_t i = 0; i < facts.size(); ++i) {
      // Rotations add the requested turns to a page's own /Rotate. P2 is stored at 90, so one
      // right turn gives 180, and two half turns give 90 + 180 + 180 = 450, which wraps to 90.
      EXPECT_EQ(facts[i].rotate, c.rotations[i]) << "page " << i;
      // Media boxes come from the source pages unchanged, whatever the order or turn, so each page
      // is looked up by its text.
      EXPECT_EQ(facts[i].media_box, media.at(c.texts[i])) << "page " << i;
      // The red corner index moves one place per quarter turn of /Rotate: 90 gives 1, 180 gives 2
      // and 270 gives 3.
      EXPECT_EQ(testing::red_corner(out, static_cast<int>(i)), c.red_corners[i]) << "page " << i;
    }
  }
  // The open document is as it was.
  EXPECT_EQ(testing::open_page_texts(e_, kA, 3), (std::vector<std::u32string>{U"P1", U"P2", U"P3"}));
}

TEST_F(PagesCopy, RefusalsWriteNothing) {
  // Sets up one input for each refusal: a file with no pages, a file with a PDF header and no
  // valid body, a copy of b.pdf encrypted with user password u, and a copy restricted by owner
  // password o with an empty user password.
  FixtureDocument empty;
  fixtures::write_file(dir_ / "empty.pdf", fixtures::make_pdf(empty));
  fixtures::write_file(dir_ / "damaged.pdf", "%PDF-1.7\nthis is not the rest of a PDF\n");
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "b.pdf", dir_ / "locked.pdf", "u", "o"));
  testing::write_restricted(dir_ / "b.pdf", dir_ / "restricted.pdf", "", "o");
  const fs::path out = dir_ / "out.pdf";
  const auto file = [&](const char* name) { return AssembleItem{FromFile{dir_ / name}, {}}; };
  // Refusals about an input file are prefixed with that file's path and ": ".
  const auto about = [&](const char* name, const std::string& message) {
    return (dir_ / name).string() + ": " + message;
  };
  const std::string copy_failed = text("쪽을 가져오지 못했습니다", "Could not copy the pages");
  const std::string restricted = text("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                      "This document is restricted from this action by a password");
  struct Case {
    const char* name;
    AssemblePages job;
    std::string message;  // empty: only "starts with the file's path and ': '"
  } cases[] = {
      {"an input file is the output",
       {{a(), file("b.pdf")}, {}, dir_ / "b.pdf"},
       text("원본과 같은 파일에는 저장할 수 없습니다. 다른 이름을 고르세요.",
            "Cannot save over the original. Choose another name.")},
      {"the output is an open document",
       {{a({0})}, {}, dir_ / "a.pdf"},
       text("열려 있는 문서에는 저장할 수 없습니다. 다른 이름을 고르세요.",
            "Cannot save over a document that is open. Choose another name.")},
      {"a page the document no longer has", {{a({0, 3})}, {}, out}, copy_failed},
      {"a document that is not open (a tab still asking for its password)",
       {{a(), AssembleItem{FromDocument{42}, {}}}, {}, out},
       text("파일을 저장하지 못했습니다", "Could not save the file")},
      {"a file without pages", {{a(), file("empty.pdf")}, {}, out}, about("empty.pdf", copy_failed)},
      {"a damaged file", {{a(), file("damaged.pdf")}, {}, out}, ""},
      {"a file that needs a password",
       {{a(), file("locked.pdf")}, {}, out},
       about("locked.pdf", text("암호가 걸린 문서입니다", "the document is password-protected"))},
      {"a file that forbids assembling", {{file("restricted.pdf")}, {}, out},
       about("restricted.pdf", restricted)},
      {"nothing to take pages from", {{}, {}, out}, text("남는 쪽이 없습니다", "No pages would be left")},
  };
  // The folder listing is taken before any case, and each refusal must leave it as it was.
  const std::vector<std::string> before = testing::names_in(dir_.path());
  // Page 3 is past the end of a three-page document, and document 42 was never opened; both
  // refusals come without a file path in front.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = failure(c.job);
    // For the damaged file only the prefix is checked. rfind from position 0 can match only at the
    // start, so a result of 0 means the message begins with the path.
    if (c.message.empty())
      EXPECT_EQ(message.rfind((dir_ / "damaged.pdf").string() + ": ", 0), 0u) << message;
    else
      EXPECT_EQ(message, c.message);
    EXPECT_EQ(testing::names_in(dir_.path()), before);  // no output, no .part left
  }
}

TEST_F(PagesCopy, ARestrictedOpenDocumentGivesNoPages) {
  // The restricted copy is opened with user password u, and its permissions still forbid
  // assembling.
  testing::write_restricted(dir_ / "a.pdf", dir_ / "restricted.pdf", "u", "o");
  const DocumentOpened opened =
      e_.only<DocumentOpened>(OpenDocument{dir_ / "restricted.pdf", std::string("u"), 2});
  ASSERT_FALSE(may_assemble(opened.permissions));
  const std::string restricted = text("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                      "This document is restricted from this action by a password");
  EXPECT_EQ(failure(AssemblePages{{AssembleItem{FromDocument{2}, {0}}}, {}, dir_ / "x.pdf"}),
            restricted);
  // Resizing, a different tool, is refused with the same message as assembling.
  EXPECT_EQ(failure(ResizePages{2, 595.28f, 841.89f, dir_ / "y.pdf"}), restricted);
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "y.pdf"));
}

TEST_F(PagesCopy, SplitWritesNumberedPartsOrNothing) {
  FixtureDocument ten;
  // Ten pages P1 to P10, split three to a file, give parts of 3, 3, 3 and 1 pages, so part two
  // holds P4 to P6.
  for (int i = 1; i <= 10; ++i) ten.pages.push_back(marked_page("P" + std::to_string(i), 200, 300));
  fixtures::write_file(dir_ / "ten.pdf", fixtures::make_pdf(ten));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "ten.pdf", std::nullopt, 2});
  fs::create_directory(dir_ / "parts");
  const ToolFinished finished = run(SplitDocument{2, 3, dir_ / "parts", "ten"});
  const std::vector<fs::path> expected{dir_ / "parts/ten-001.pdf", dir_ / "parts/ten-002.pdf",
                                       dir_ / "parts/ten-003.pdf", dir_ / "parts/ten-004.pdf"};
  ASSERT_EQ(finished.result, ToolResult(expected)) << finished.cause;
  EXPECT_EQ(testing::page_texts(e_, expected[1]),
            (std::vector<std::u32string>{U"P4", U"P5", U"P6"}));
  EXPECT_EQ(testing::page_texts(e_, expected[3]), (std::vector<std::u32string>{U"P10"}));

  // A folder that already holds the second part's name gets nothing.
  fs::create_directory(dir_ / "taken");
  fixtures::write_file(dir_ / "taken/ten-002.pdf", "mine");
  // The clash with ten-002.pdf refuses the whole split, and the message names the clashing file.
  EXPECT_EQ(failure(SplitDocument{2, 3, dir_ / "taken", "ten"}),
            text("같은 이름의 파일이 이미 있습니다. 다른 폴더를 고르세요",
                 "A file with this name already exists. Choose another folder") +
                ": ten-002.pdf");
  // Not even ten-001.pdf is written, and the existing file keeps its content.
  EXPECT_EQ(testing::names_in(dir_ / "taken"), std::vector<std::string>{"ten-002.pdf"});
  EXPECT_EQ(fixtures::read_file(dir_ / "taken/ten-002.pdf"), "mine");
}

// The six numbers before the first " cm" of a content stream.
std::vector<double> first_matrix(const std::string& content) {
  const size_t cm = content.find(" cm");
  if (cm == std::string::npos) return {};
  size_t start = cm;
  // Steps left from " cm" and counts a field at each space or newline followed by a non-space, so
  // a run of spaces counts once. It stops after six fields or at the start of the string: for "q
  // 0.75 0 0 0.75 0 120 cm" it stops on the space after q.
  for (int fields = 0; fields < 6 && start > 0;) {
    --start;
    if (content[start] == ' ' || content[start] == '\n') {
      if (start + 1 < cm && content[start + 1] != ' ') ++fields;
    }
  }
  std::istringstream in(content.substr(start, cm - start));
  std::vector<double> values(6);
  for (double& v : values) in >> v;
  // A stream error, such as fewer than six numbers or a word among them, gives an empty vector,
  // which the size check below reports along with the content.
  return in ? values : std::vector<double>{};
}

TEST_F(PagesCopy, ResizeScalesByTheSmallerFactorAndCentres) {
  // Both pages are filled black edge to edge, so white rows can only come from the bands the
  // resize adds.
  FixtureDocument landscape;
  landscape.pages.push_back({792, 612, 0, fixtures::filled_rect(0, 0, 792, 612, 0, 0, 0)});
  // Upright in the file, displayed wide by /Rotate 90: the copy shows it as displayed.
  landscape.pages.push_back({612, 792, 90, fixtures::filled_rect(0, 0, 612, 792, 0, 0, 0)});
  fixtures::write_file(dir_ / "wide.pdf", fixtures::make_pdf(landscape));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "wide.pdf", std::nullopt, 2});
  const fs::path out = dir_ / "wide (A4).pdf";
  const ToolFinished finished = run(ResizePages{2, 595.28f, 841.89f, out});
  ASSERT_EQ(finished.result, ToolResult(std::vector<fs::path>{out})) << finished.cause;
  const auto facts = testing::page_facts(out);
  ASSERT_EQ(facts.size(), 2u);
  for (const auto& page : facts) {
    ASSERT_EQ(page.media_box.size(), 4u);
    EXPECT_NEAR(page.media_box[2], 595.28, 0.01);
    EXPECT_NEAR(page.media_box[3], 841.89, 0.01);
    // Every page of the copy has /Rotate 0; the turned page's orientation is carried by its
    // placement, as the band checks below show.
    EXPECT_EQ(page.rotate, 0);
  }
  const std::vector<double> m = first_matrix(testing::page_content(out, 0));
  ASSERT_EQ(m.size(), 6u) << testing::page_content(out, 0);
  // The scale is the smaller of the two fits, 595.28 / 792 ≈ 0.7516 across against 841.89 / 612 ≈
  // 1.3756 down, so the width fills exactly and m[4] is 0.
  const double s = 595.28 / 792;
  EXPECT_NEAR(m[0], s, 1e-4);
  EXPECT_NEAR(m[3], s, 1e-4);
  EXPECT_NEAR(m[4], 0, 1e-3);
  // The height left over is 841.89 - 0.7516 × 612 ≈ 381.9, split into bands of about 190.95
  // points, roughly 23 percent of the page at top and bottom.
  EXPECT_NEAR(m[5], (841.89 - s * 612) / 2, 1e-2);
  // White bands above and below, the page's black between them.
  EXPECT_TRUE(testing::white_row(out, 0, 0.02));
  EXPECT_TRUE(testing::white_row(out, 0, 0.98));
  EXPECT_FALSE(testing::white_row(out, 0, 0.5));
  // Placed as displayed, the turned page leaves the same wide bands; placed
  // as stored it would fill the page down to a thin margin.
  EXPECT_TRUE(testing::white_row(out, 1, 0.15));
  // Placed as stored at 612 by 792, the page would scale by 595.28 / 612 ≈ 0.9727 to about 770
  // points high, leaving margins near 36 points, about 4 percent. Rows at 15 and 85 percent are
  // white only in the displayed placement.
  EXPECT_TRUE(testing::white_row(out, 1, 0.85));
  EXPECT_FALSE(testing::white_row(out, 1, 0.5));
}

TEST_F(PagesCopy, ResizeRefusesAnEncryptedDocument) {
  // The copy is encrypted with user password u and opened with it, yet resizing still refuses and
  // points to Remove password first.
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "a.pdf", dir_ / "locked.pdf", "u", "o"));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "locked.pdf", std::string("u"), 2});
  EXPECT_EQ(failure(ResizePages{2, 612, 792, dir_ / "out.pdf"}),
            text("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
                 "This document is password-protected. First make a copy without the password "
                 "using Remove password."));
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

}  // namespace
}  // namespace brisvel
