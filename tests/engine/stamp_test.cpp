// Objects placed by display points, and lines of text stamped on every page:
// the placement with its y-flip on every rotation, the stamps' text, font,
// position and look, their one undo step, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "direct_engine.h"
#include "engine/document_fonts.h"
#include "fonts/default_font.h"
#include "engine/ops/line_object.h"
#include "engine/ops/page_text.h"
#include "engine/ops/placement.h"
#include "engine/ops/stamp_text.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "placed_objects.h"
#include "unicode/unicode.h"
#include "engine/ops/save.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::FixturePage;
using fixtures::TempDir;
using testing::display_of;

constexpr int kTextObject = 1;  // FPDF_PAGEOBJ_TEXT

// How display space lies on a W x H media box whose crop box starts at
// (cx, cy), for each /Rotate: worked out by hand from the rotation's meaning
// (the page turned clockwise), independent of the code under test.
DisplayFrame frame_for(int rotate, double w, double h, double cx = 0, double cy = 0) {
  switch (rotate) {
    case 90:
      return {{cx, cy}, {0, 1}, {1, 0}};
    case 180:
      return {{cx + w, cy}, {-1, 0}, {0, 1}};
    case 270:
      return {{cx + w, cy + h}, {0, -1}, {-1, 0}};
    default:
      return {{cx, cy + h}, {1, 0}, {0, -1}};
  }
}

// The display image of an object point under a matrix.
PageVector shown_at(const DisplayFrame& frame, const ObjectMatrix& m, double x, double y) {
  return display_of(frame, m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
}

TEST(Placement, TheBoxCentreLandsOnThePointWithItsTopTowardsTheScreenTop) {
  struct Case {
    const char* what;
    DisplayFrame frame;
  };
  const Case cases[] = {
      {"rotate 0", frame_for(0, 595, 842)},
      {"rotate 90", frame_for(90, 595, 842)},
      {"rotate 180", frame_for(180, 595, 842)},
      {"rotate 270", frame_for(270, 595, 842)},
      {"rotate 0, crop box moved", frame_for(0, 300, 200, 40, 25)},
      {"rotate 90, crop box moved", frame_for(90, 300, 200, 40, 25)},
      {"rotate 270, crop box moved", frame_for(270, 300, 200, 40, 25)},
  };
  const ObjectBox box{2, 3, 10, 6};  // the centre (10, 6) once scaled: (5, 2) unscaled
  for (const Case& c : cases) {
    for (double degrees : {0.0, 30.0, -90.0}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(degrees) + " degrees");
      const Placement at{120, 80, degrees};
      const ObjectMatrix m = placement_matrix(c.frame, box, at);
      const PageVector centre = shown_at(c.frame, m, 5, 2);
      EXPECT_NEAR(centre.x, 120, 1e-9);
      EXPECT_NEAR(centre.y, 80, 1e-9);
      // One unit up in the object's own space: on the screen, sy points
      // along the turned "up" (y runs down on the screen).
      const double t = degrees * std::numbers::pi / 180;
      const PageVector up = shown_at(c.frame, m, 5, 3);
      EXPECT_NEAR(up.x - centre.x, -3 * std::sin(t), 1e-9);
      EXPECT_NEAR(up.y - centre.y, -3 * std::cos(t), 1e-9);
      const PageVector right = shown_at(c.frame, m, 6, 2);
      EXPECT_NEAR(right.x - centre.x, 2 * std::cos(t), 1e-9);
      EXPECT_NEAR(right.y - centre.y, -2 * std::sin(t), 1e-9);
    }
  }
  // On an unrotated page the matrix is a plain scale and shift, upright.
  const ObjectMatrix m = placement_matrix(frame_for(0, 595, 842), box, {120, 80, 0});
  EXPECT_NEAR(m.a, 2, 1e-12);
  EXPECT_NEAR(m.b, 0, 1e-12);
  EXPECT_NEAR(m.c, 0, 1e-12);
  EXPECT_NEAR(m.d, 3, 1e-12);
  EXPECT_NEAR(m.e, 120 - 10, 1e-12);
  EXPECT_NEAR(m.f, 842 - 80 - 6, 1e-12);
}

TEST(StampText, PlaceholdersAreFilledNumberFirst) {
  struct Case {
    const char* format;
    uint32_t n, count;
    const char* text;
  };
  const Case cases[] = {
      {"{n} / {N}", 3, 12, "3 / 12"},
      {"{N}{n}", 3, 12, "123"},
      {"{{n}}", 3, 12, "{3}"},
      {"{x} {n}{n}", 7, 9, "{x} 77"},
      {"{n}쪽 / 전체 {N}쪽", 1, 2, "1쪽 / 전체 2쪽"},
      {"Page", 4, 5, "Page"},
      {"{n", 4, 5, "{n"},
  };
  for (const Case& c : cases) EXPECT_EQ(fill_placeholders(c.format, c.n, c.count), c.text);
}

TEST(StampText, ThePagesMostUsedFontThatDrewEveryCharacterIsChosen) {
  const auto font = [](std::string name, std::u32string drawn, uint32_t uses) {
    return FontMapEntry{std::move(name), nullptr, 0, true,
                        std::set<char32_t>(drawn.begin(), drawn.end()), uses};
  };
  struct Case {
    const char* what;
    std::vector<FontMapEntry> map;
    std::u32string text;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {"the most used", {font("Times", U"0123/", 5), font("Arial", U"0123/", 9)}, U"1 / 3",
       "Arial"},
      {"equal counts by name", {font("Times", U"13/", 5), font("Arial", U"13/", 5)}, U"1 / 3",
       "Arial"},
      {"the most used lacks a digit",
       {font("Times", U"013/", 2), font("Arial", U"01/", 9)},
       U"1 / 3",
       "Times"},
      // Subsets of one font count together, but one of them must hold every glyph.
      {"subsets merged in the ranking",
       {font("ABCDEF+Arial", U"1", 3), font("GHIJKL+Arial", U"13/", 3), font("Times", U"13/", 5)},
       U"1 / 3",
       "Arial"},
      {"no single subset has them all",
       {font("ABCDEF+Arial", U"1", 3), font("GHIJKL+Arial", U"3/", 3)},
       U"1 / 3",
       std::nullopt},
      {"a seven-byte name keeps its plus", {font("ABCDEF+", U"13/", 1)}, U"1/3", "ABCDEF+"},
      {"Hangul never drawn", {font("Arial", U"0123456789/", 9)}, U"1쪽", std::nullopt},
      {"no fonts", {}, U"1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(page_font_for(c.map, c.text), c.chosen) << c.what;
}

TEST(StampText, AnchorsKeepTheirMarginsAndTheWatermarkItsDiagonal) {
  struct Case {
    uint8_t position;
    double w, h, width;
    double x, y;
  };
  const Case cases[] = {
      {0, 595.28, 841.89, 30, 297.64, 815.89},  // bottom centre on A4
      {1, 595.28, 841.89, 30, 51, 815.89},      // bottom left: 36 pt in
      {2, 595.28, 841.89, 30, 544.28, 815.89},  // bottom right: 36 pt in
      {3, 595.28, 841.89, 30, 297.64, 26},
      {4, 595.28, 841.89, 30, 51, 26},
      {5, 595.28, 841.89, 30, 544.28, 26},
      {1, 100, 200, 40, 50, 174},  // too narrow: the number stays at the centre
      {2, 100, 200, 40, 50, 174},
      {6, 400, 300, 200, 200, 26},  // header
      {7, 400, 300, 200, 200, 150},  // watermark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.position));
    const Placement at = stamp_anchor(c.position, c.w, c.h, c.width);
    EXPECT_NEAR(at.x, c.x, 1e-9);
    EXPECT_NEAR(at.y, c.y, 1e-9);
    if (c.position != 7) {
      EXPECT_EQ(at.degrees, 0.0);
    }
  }
  EXPECT_NEAR(stamp_anchor(7, 595.28, 841.89, 10).degrees, 54.74, 0.01);
  EXPECT_DOUBLE_EQ(watermark_scale(595.28, 841.89, 20), 3.0);    // one letter
  EXPECT_DOUBLE_EQ(watermark_scale(595.28, 841.89, 20000), 0.15);  // five hundred
  EXPECT_NEAR(watermark_scale(300, 400, 150), 2.0, 1e-12);         // 60 % of 500
}

// A document whose every page draws "0123456789 /" in Helvetica; the second
// page is turned a quarter.
class Stamping : public ::testing::Test {
 protected:
  void open(std::vector<FixturePage> pages, const std::string& name = "doc.pdf") {
    FixtureDocument doc;
    doc.pages = std::move(pages);
    fixtures::write_file(dir_ / name, fixtures::make_pdf(doc));
    e_.only<DocumentOpened>(OpenDocument{dir_ / name, std::nullopt, 1});
  }
  static FixturePage digits_page(int rotate = 0) {
    return {300, 400, rotate, fixtures::helvetica_text_at(40, 200, 12, "0123456789 /")};
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  FPDF_PAGE page(uint32_t index) { return e_.engine->page(1, index); }
  int objects(uint32_t index) { return lib().FPDFPage_CountObjects(page(index)); }
  FPDF_PAGEOBJECT last_object(uint32_t index) {
    return lib().FPDFPage_GetObject(page(index), objects(index) - 1);
  }
  PageSize size(uint32_t index) { return displayed_page_size(*e_.engine, 1, index); }

  std::string text_of(FPDF_PAGEOBJECT object, uint32_t index) {
    pdfium::TextPageHandle text(&lib(), lib().FPDFText_LoadPage(page(index)));
    const unsigned long bytes = lib().FPDFTextObj_GetText(object, text.get(), nullptr, 0);
    std::u16string units(bytes / 2, u'\0');
    lib().FPDFTextObj_GetText(object, text.get(), reinterpret_cast<FPDF_WCHAR*>(units.data()),
                              bytes);
    // The text page may end an object's text with the space it puts between objects.
    while (!units.empty() && (units.back() == u'\0' || units.back() == u' ')) units.pop_back();
    return utf8_from_utf16(units);
  }
  std::string font_of(FPDF_PAGEOBJECT object) {
    FPDF_FONT font = lib().FPDFTextObj_GetFont(object);
    std::string name(lib().FPDFFont_GetBaseFontName(font, nullptr, 0), '\0');
    lib().FPDFFont_GetBaseFontName(font, name.data(), name.size());
    if (!name.empty()) name.pop_back();
    return name;
  }
  // The centre of an object's bounds, in display points.
  PageVector shown_centre(FPDF_PAGEOBJECT object, uint32_t index) {
    float l = 0, b = 0, r = 0, t = 0;
    EXPECT_TRUE(lib().FPDFPageObj_GetBounds(object, &l, &b, &r, &t));
    const auto frame = display_frame(lib(), page(index), size(index));
    return display_of(*frame, (l + r) / 2, (b + t) / 2);
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(Stamping, RealPagesLieInDisplaySpaceAsTheirRotationSays) {
  std::vector<FixturePage> pages;
  for (int rotate : {0, 90, 180, 270}) {
    pages.push_back({300, 400, rotate, ""});
    pages.push_back({300, 400, rotate, "", false, {40, 25, 260, 375}});
  }
  open(pages);
  for (uint32_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    const bool cropped = i % 2 == 1;
    const DisplayFrame want = cropped ? frame_for(pages[i].rotate, 220, 350, 40, 25)
                                      : frame_for(pages[i].rotate, 300, 400);
    const auto got = display_frame(lib(), page(i), size(i));
    ASSERT_TRUE(got);
    for (auto [g, w] : {std::pair{got->origin, want.origin}, {got->along_x, want.along_x},
                        {got->along_y, want.along_y}}) {
      EXPECT_NEAR(g.x, w.x, 0.02);
      EXPECT_NEAR(g.y, w.y, 0.02);
    }
  }
}

TEST_F(Stamping, PageNumbersSitAtTheBottomOfEveryPageAsShownAndUndoAtOnce) {
  open({digits_page(), digits_page(90), digits_page()});
  const int before[] = {objects(0), objects(1), objects(2)};
  const auto changed = e_.only<DocumentChanged>(AddText{1, PageNumbers{"{n} / {N}", 0}});
  EXPECT_EQ(changed.undo_depth, 1u);
  EXPECT_TRUE(changed.changed);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(objects(i), before[i] + 1);
    FPDF_PAGEOBJECT stamp = last_object(i);
    ASSERT_EQ(lib().FPDFPageObj_GetType(stamp), kTextObject);
    EXPECT_EQ(text_of(stamp, i), std::to_string(i + 1) + " / 3");
    // The page draws every character, so its own font carries the number.
    EXPECT_EQ(font_of(stamp), "Helvetica");
    const PageSize s = size(i);
    const PageVector centre = shown_centre(stamp, i);
    EXPECT_NEAR(centre.x, s.w / 2, 1.0);
    EXPECT_NEAR(centre.y, s.h - 26, 2.0);
    unsigned r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(lib().FPDFPageObj_GetFillColor(stamp, &r, &g, &b, &a));
    EXPECT_EQ(std::vector<unsigned>({r, g, b, a}), std::vector<unsigned>({60, 60, 60, 255}));
  }
  // The turned page shows in landscape, and the number at its bottom.
  EXPECT_GT(size(1).w, size(1).h);

  const auto undone = e_.only<DocumentChanged>(Undo{1});
  EXPECT_EQ(undone.undo_depth, 0u);
  EXPECT_FALSE(undone.page.has_value());  // every page changed
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(objects(i), before[i]) << i;
}

TEST_F(Stamping, TextThePagesFontsNeverDrewFallsBackToTheDefaultPolicy) {
  open({digits_page()});
  e_.only<DocumentChanged>(AddText{1, PageNumbers{"{n}쪽", 5}});
  FPDF_PAGEOBJECT stamp = last_object(0);
  EXPECT_EQ(fonts::strip_subset_prefix(font_of(stamp)), fonts::kDefaultFontFamily);
  const PageVector centre = shown_centre(stamp, 0);
  EXPECT_GT(centre.x, 150);  // right half
  EXPECT_NEAR(centre.y, 26, 2.0);

  // A header on the same page: plain ASCII the page never drew is Helvetica
  // by the default policy, and "{n}" is filled there too.
  e_.only<DocumentChanged>(AddText{1, Header{"Draft {n}"}});
  stamp = last_object(0);
  EXPECT_EQ(text_of(stamp, 0), "Draft 1");
  EXPECT_EQ(font_of(stamp), "Helvetica");
  EXPECT_NEAR(shown_centre(stamp, 0).x, 150, 1.0);
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 2u);
}

TEST_F(Stamping, AWatermarkIsFaintGreyAlongTheDiagonalAndDiffersPageByPage) {
  open({{595.28f, 841.89f, 0, ""}, {595.28f, 841.89f, 90, ""}});
  e_.only<DocumentChanged>(AddText{1, Watermark{"COPY {n}"}});
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    FPDF_PAGEOBJECT mark = last_object(i);
    EXPECT_EQ(text_of(mark, i), "COPY " + std::to_string(i + 1));
    unsigned r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(lib().FPDFPageObj_GetFillColor(mark, &r, &g, &b, &a));
    EXPECT_EQ(std::vector<unsigned>({r, g, b, a}), std::vector<unsigned>({128, 128, 128, 70}));
    // Its baseline on the screen rises to the right along the diagonal.
    FS_MATRIX m{};
    ASSERT_TRUE(lib().FPDFPageObj_GetMatrix(mark, &m));
    const auto frame = display_frame(lib(), page(i), size(i));
    const PageVector o = display_of(*frame, m.e, m.f);
    const PageVector x = display_of(*frame, m.e + m.a, m.f + m.b);
    const double shown = std::atan2(-(x.y - o.y), x.x - o.x) * 180 / std::numbers::pi;
    const PageSize s = size(i);
    EXPECT_NEAR(shown, std::atan2(s.h, s.w) * 180 / std::numbers::pi, 0.01);
    // The box placed is the line's (1.2 x the size high), not the glyphs'
    // bounds, and it is enlarged about threefold: a few points apart.
    const PageVector centre = shown_centre(mark, i);
    EXPECT_NEAR(centre.x, s.w / 2, 6.0);
    EXPECT_NEAR(centre.y, s.h / 2, 6.0);
  }
}

TEST_F(Stamping, PagesStampedBeforeAFailureCanBeUndoneAndAreShown) {
  // A page tree that counts one page more than it can ever load.
  FixtureDocument doc;
  doc.pages = {digits_page(), digits_page()};
  doc.pages_list_themselves = true;
  fixtures::write_file(dir_ / "short.pdf", fixtures::make_pdf(doc));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "short.pdf", std::nullopt, 1});
  ASSERT_EQ(e_.engine->document(1)->page_count(), 3u);
  const int before[] = {objects(0), objects(1)};
  e_.engine->handle(AddText{1, Header{"Top"}});
  auto events = e_.events();
  ASSERT_EQ(events.size(), 2u);
  // First the change, so the pages already stamped are drawn and undoable...
  ASSERT_TRUE(std::holds_alternative<DocumentChanged>(events[0]));
  EXPECT_EQ(std::get<DocumentChanged>(events[0]).undo_depth, 1u);
  // ...then the failure.
  ASSERT_TRUE(std::holds_alternative<Notice>(events[1]));
  EXPECT_EQ(std::get<Notice>(events[1]).text,
            std::string(tr("문서를 고치지 못했습니다", "Could not change the document")));
  EXPECT_EQ(objects(0), before[0] + 1);
  EXPECT_EQ(objects(1), before[1] + 1);
  e_.only<DocumentChanged>(Undo{1});
  EXPECT_EQ(objects(0), before[0]);
  EXPECT_EQ(objects(1), before[1]);
}

TEST_F(Stamping, ARestrictedDocumentIsNotStamped) {
  open({digits_page()}, "plain.pdf");
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "locked.pdf", "", "owner",
                                          {"--modify=none"}));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "locked.pdf", std::nullopt, 2});
  const int before = lib().FPDFPage_CountObjects(e_.engine->page(2, 0));
  const auto notice = e_.only<Notice>(AddText{2, Watermark{"X"}});
  EXPECT_EQ(notice.text, std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                        "This document is restricted from this action by a "
                                        "password")));
  EXPECT_EQ(lib().FPDFPage_CountObjects(e_.engine->page(2, 0)), before);
  EXPECT_EQ(e_.engine->undo_stacks().depth(2), 0u);
}

}  // namespace
}  // namespace brisvel

namespace brisvel {
namespace {

// Every "/Name gs" of every page's content names a graphics state the page's
// resources hold, in the saved file.
std::vector<std::string> unresolved_graphics_states(const std::filesystem::path& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processFile(pdf.string().c_str());
  std::vector<std::string> missing;
  int index = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    QPDFObjectHandle states = page.getAttribute("/Resources", false).getKey("/ExtGState");
    struct Names : QPDFObjectHandle::TokenFilter {
      std::vector<std::string> used;
      std::string last_name;
      void handleToken(const QPDFTokenizer::Token& token) override {
        if (token.getType() == QPDFTokenizer::tt_name) last_name = token.getValue();
        if (token.getType() == QPDFTokenizer::tt_word && token.getValue() == "gs")
          used.push_back(last_name);
      }
    } names;
    page.filterContents(&names);
    for (const std::string& name : names.used)
      if (!states.isDictionary() || !states.hasKey(name))
        missing.push_back("page " + std::to_string(index) + " " + name);
    ++index;
  }
  return missing;
}

TEST_F(Stamping, AFaintStampKeepsItsGraphicsStateThroughLaterEdits) {
  // More pages than the engine keeps loaded, so the stamped pages are read
  // again from the document before the next edit reaches them.
  std::vector<FixturePage> pages(20, digits_page());
  open(pages);
  e_.only<DocumentChanged>(AddText{1, Watermark{"DRAFT"}});
  e_.only<DocumentChanged>(AddText{1, Header{"Header {n}"}});
  ASSERT_TRUE(std::holds_alternative<std::vector<std::filesystem::path>>(
      run_save_as(*e_.engine, SaveAs{1, dir_ / "stamped.pdf"})));
  EXPECT_EQ(unresolved_graphics_states(dir_ / "stamped.pdf"), std::vector<std::string>{});
  // Taking the header off writes every page again, too.
  e_.only<DocumentChanged>(Undo{1});
  ASSERT_TRUE(std::holds_alternative<std::vector<std::filesystem::path>>(
      run_save_as(*e_.engine, SaveAs{1, dir_ / "undone.pdf"})));
  EXPECT_EQ(unresolved_graphics_states(dir_ / "undone.pdf"), std::vector<std::string>{});
}

}  // namespace
}  // namespace brisvel
