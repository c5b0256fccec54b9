/*
 * Tests the engine's annotation adding, its undo stack and the helpers beside them by driving a
 * real engine through DirectEngine and reading results back two ways: the live pdfium pages and
 * the bytes of an in-memory save, parsed with qpdf. Probe swaps four pdfium entry points so the
 * tests can count annotation handles and force creation or the rectangle to fail. Each Annotate
 * fixture writes a two-page document, builds the engine on Probe's table and resets its counters,
 * so every test starts from zero. The standalone tests at the end exercise page-move renumbering,
 * UTF-16 decoding, device-unit rounding and subtype selection without a document.
 */
#include "engine/ops/annotate.h"

#include <sys/wait.h>
#include <unistd.h>

// Defined before any qpdf header, because those headers read it to decide how much of their older
// PointerHolder interface to expose.
#define POINTERHOLDER_TRANSITION 4

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cmath>
#include <string>
#include <vector>

#include "direct_engine.h"
#include "engine/ops/save.h"
#include "engine/undo.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;

// Notice texts the engine shows the user; they are compared exactly, so any change to the wording
// must be made here too.
const std::string kFailed{"Could not add the annotation"};
const std::string kRestricted{"This document is restricted from this action by a password"};

// Wrappers around the real entry points: they count annotation handles, and can
// make creation or the rectangle fail on demand.
struct Probe {
  // Static so that the plain function pointers installed in the table can reach the real library;
  // library() sets it on each call.
  static inline const pdfium::PdfiumLibrary* real = nullptr;
  // Every handle opened through get or create must be matched by close, and tests end by checking
  // that opened equals closed.
  static inline int opened = 0, closed = 0;
  static inline bool fail_create = false, fail_rect = false;

  // Counts only non-null handles, since a failed lookup gives nothing that needs closing.
  static FPDF_ANNOTATION get(FPDF_PAGE page, int index) {
    FPDF_ANNOTATION a = real->FPDFPage_GetAnnot(page, index);
    if (a) ++opened;
    return a;
  }
  static FPDF_ANNOTATION create(FPDF_PAGE page, FPDF_ANNOTATION_SUBTYPE subtype) {
    // Returns null before pdfium is touched, so a forced failure leaves no annotation on the page.
    if (fail_create) return nullptr;
    FPDF_ANNOTATION a = real->FPDFPage_CreateAnnot(page, subtype);
    if (a) ++opened;
    return a;
  }
  static void close(FPDF_ANNOTATION a) {
    // A null handle is passed on to pdfium but not counted, which keeps the balance with opened.
    if (a) ++closed;
    real->FPDFPage_CloseAnnot(a);
  }
  static FPDF_BOOL set_rect(FPDF_ANNOTATION a, const FS_RECTF* rect) {
    return fail_rect ? 0 : real->FPDFAnnot_SetRect(a, rect);
  }
  // Returns null when the tests have no pdfium; otherwise a copy of the real table with four
  // entries replaced, and counters and failure flags reset so no state leaks between fixtures.
  static std::shared_ptr<const pdfium::PdfiumLibrary> library() {
    auto base = testing::pdfium_for_tests();
    if (!base) return nullptr;
    real = base.get();
    opened = closed = 0;
    fail_create = fail_rect = false;
    auto lib = std::make_shared<pdfium::PdfiumLibrary>(*base);
    lib->FPDFPage_GetAnnot = &get;
    lib->FPDFPage_CreateAnnot = &create;
    lib->FPDFPage_CloseAnnot = &close;
    lib->FPDFAnnot_SetRect = &set_rect;
    return lib;
  }
};

// `qpdf --encrypt "" o 256 <restrictions> -- in out`.
bool encrypt_restricted(const std::filesystem::path& in, const std::filesystem::path& out,
                        const std::vector<std::string>& restrictions) {
  // An empty user password and owner password "o" with 256-bit keys, so the file opens without a
  // password but carries the given restrictions.
  std::vector<std::string> args{"qpdf", "--encrypt", "", "o", "256"};
  args.insert(args.end(), restrictions.begin(), restrictions.end());
  args.insert(args.end(), {"--", in.string(), out.string()});
  std::vector<char*> argv;
  // execvp takes non-const char pointers; args outlives the fork, so these pointers stay valid in
  // the child.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execvp("qpdf", argv.data());
    // Reached only if exec fails; _exit avoids running the parent's atexit handlers and gtest
    // teardown in the child.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // True only for a normal exit with status 0, so a missing qpdf (127) or a signal counts as
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Variant 0, 1 and 2 choose highlight, underline and strikeout, as the first test checks; every
// builder targets document 1.
AddAnnotation markup(uint32_t page, uint8_t variant, std::vector<RectF> rects) {
  return {1, page, AnnotationKind::Markup, variant, {255, 235, 59}, MarkupRects{std::move(rects)}};
}
AddAnnotation ink(uint32_t page, std::vector<PointF> points) {
  return {1, page, AnnotationKind::Ink, 0, {229, 57, 53}, Ink{2.0f, std::move(points)}};
}
// The bool becomes the variant: 0 for a square, 1 for an ellipse.
AddAnnotation shape(uint32_t page, RectF rect, bool ellipse = false) {
  return {1, page, AnnotationKind::Shape, uint8_t(ellipse), {229, 57, 53}, Shape{rect, 1.5f}};
}
AddAnnotation note(uint32_t page, PointF at, std::string text) {
  return {1, page, AnnotationKind::Note, 0, {255, 193, 7}, Note{at, std::move(text)}};
}

// Allows 0.02 pt either way, enough for float rounding through pdfium and the save.
void expect_rect(const FS_RECTF& r, float left, float bottom, float right, float top) {
  EXPECT_NEAR(r.left, left, 0.02);
  EXPECT_NEAR(r.bottom, bottom, 0.02);
  EXPECT_NEAR(r.right, right, 0.02);
  EXPECT_NEAR(r.top, top, 0.02);
}

class Annotate : public ::testing::Test {
 protected:
  // The engine is built in SetUp, after Probe::library() has reset the counters and flags.
  void SetUp() override {
    // Both pages 200 x 300; page 1 is turned a quarter clockwise (300 x 200 on screen).
    FixtureDocument doc;
    doc.pages.push_back({200, 300, 0, ""});
    doc.pages.push_back({200, 300, 90, ""});
    fixtures::write_file(dir_ / "text.pdf", fixtures::make_pdf(doc));
    e_.engine = std::make_unique<Engine>(Probe::library(), e_.sink);
  }

  // Documents open with only a DocumentOpened event expected; a later test passes a new DocId to
  // keep several open at once.
  void open(const std::string& name = "text.pdf", DocId doc = 1) {
    e_.only<DocumentOpened>(OpenDocument{dir_ / name, std::nullopt, doc});
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  FPDF_PAGE page(uint32_t index) { return e_.engine->page(1, index); }
  int count(uint32_t index) { return lib().FPDFPage_GetAnnotCount(page(index)); }
  FS_RECTF rect(uint32_t index, int annotation) {
    // Wrapped in AnnotationHandle so the handle is closed through Probe and stays in the
    // open/close balance.
    pdfium::AnnotationHandle a(&lib(), lib().FPDFPage_GetAnnot(page(index), annotation));
    FS_RECTF r{};
    EXPECT_TRUE(a && lib().FPDFAnnot_GetRect(a.get(), &r));
    return r;
  }
  DocumentChanged add(AddAnnotation request) { return e_.only<DocumentChanged>(std::move(request)); }
  std::string notice(EngineRequest request) { return e_.only<Notice>(std::move(request)).text; }
  // No event means no note answered; more than one event fails the test.
  std::optional<std::string> query(uint32_t page_index, PointF at) {
    e_.engine->handle(QueryAnnotationNote{1, page_index, at});
    auto events = e_.events();
    if (events.empty()) return std::nullopt;
    EXPECT_EQ(events.size(), 1u);
    return std::get<AnnotationNote>(events[0]).text;
  }
  // The annotation dictionaries of a page as a memory save writes them.
  std::vector<QPDFObjectHandle> saved_annots(QPDF& pdf, uint32_t page_index) {
    // saved_ keeps the buffer alive for as long as the fixture, past this call, while pdf may
    // still read from it.
    auto bytes = current_document_bytes(*e_.engine, 1);
    saved_ = std::get<Bytes>(std::move(bytes));
    pdf.processMemoryFile("saved", reinterpret_cast<const char*>(saved_.data()), saved_.size());
    QPDFObjectHandle page_object = pdf.getAllPages().at(page_index);
    auto annots = page_object.getKey("/Annots");
    std::vector<QPDFObjectHandle> out;
    // A page with no /Annots array gives an empty vector rather than an error.
    if (annots.isArray()) out = annots.getArrayAsVector();
    return out;
  }

  TempDir dir_;
  testing::DirectEngine e_;
  Bytes saved_;
};

TEST_F(Annotate, EachKindIsWrittenWhereTheUserSawIt) {
  open();
  struct Case {
    AddAnnotation request;
    const char* subtype;
    Rgb color;
    // FS_RECTF's field order, so the literals below read left, top, right, bottom; e.g. the first
    // highlight spans display y 20 to 52, user y 280 to 248, and with the 1 pt margin top 281,
    // bottom 247.
    FS_RECTF expected;  // left, top, right, bottom in user space
  };
  // Page 0 is upright: user y = 300 - display y. Page 1 shows user (x, y) at
  // display (y, x).
  const Case cases[] = {
      // Two lines: one annotation, its rectangle 1 pt around both quadrilaterals.
      {markup(0, 0, {{10, 20, 100, 12}, {10, 40, 60, 12}}), "/Highlight", {255, 235, 59},
       {9, 281, 111, 247}},
      {markup(0, 1, {{10, 20, 100, 12}}), "/Underline", {255, 235, 59}, {9, 281, 111, 267}},
      {markup(0, 2, {{10, 20, 100, 12}}), "/StrikeOut", {255, 235, 59}, {9, 281, 111, 267}},
      {ink(0, {{10, 10}, {50, 30}, {20, 60}}), "/Ink", {229, 57, 53}, {8, 292, 52, 238}},
      {shape(0, {10, 20, 30, 40}), "/Square", {229, 57, 53}, {10, 280, 40, 240}},
      {shape(0, {10, 20, 30, 40}, true), "/Circle", {229, 57, 53}, {10, 280, 40, 240}},
      {note(0, {50, 60}, "hello"), "/Text", {255, 193, 7}, {50, 240, 70, 220}},
      {markup(1, 0, {{10, 20, 100, 12}}), "/Highlight", {255, 235, 59}, {19, 111, 33, 9}},
      {shape(1, {10, 20, 30, 40}), "/Square", {229, 57, 53}, {20, 40, 60, 10}},
      {note(1, {50, 60}, "turned"), "/Text", {255, 193, 7}, {60, 70, 80, 50}},
  };
  // One undo stack per document: depth counts up across both pages, reaching 10 after the loop.
  uint32_t depth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtype);
    const uint32_t p = c.request.page;
    const int before = count(p);
    DocumentChanged changed = add(c.request);
    EXPECT_EQ(changed.doc, 1u);
    EXPECT_TRUE(changed.changed);
    EXPECT_EQ(changed.undo_depth, ++depth);
    EXPECT_EQ(changed.page, std::optional<uint32_t>(p));
    EXPECT_FALSE(changed.page_sizes);
    ASSERT_EQ(count(p), before + 1);
    // The new annotation is appended, so it sits at index before.
    expect_rect(rect(p, before), c.expected.left, c.expected.bottom, c.expected.right,
                c.expected.top);

    QPDF pdf;
    auto annots = saved_annots(pdf, p);
    ASSERT_EQ(annots.size(), size_t(before + 1));
    QPDFObjectHandle a = annots.back();
    EXPECT_EQ(a.getKey("/Subtype").getName(), c.subtype);
    auto color = a.getKey("/C").getArrayAsVector();
    ASSERT_EQ(color.size(), 3u);
    EXPECT_NEAR(color[0].getNumericValue(), c.color.r / 255.0, 0.002);
    EXPECT_NEAR(color[1].getNumericValue(), c.color.g / 255.0, 0.002);
    EXPECT_NEAR(color[2].getNumericValue(), c.color.b / 255.0, 0.002);
  }
  // Details of single kinds, from the saved bytes.
  QPDF pdf;
  auto annots = saved_annots(pdf, 0);
  // Seven cases targeted page 0, so all seven are in its saved /Annots, in the order they were
  // added.
  ASSERT_EQ(annots.size(), 7u);
  // Two lines of highlight give two quadrilaterals of eight numbers each.
  EXPECT_EQ(annots[0].getKey("/QuadPoints").getArrayNItems(), 16);
  auto quad = annots[0].getKey("/QuadPoints").getArrayAsVector();
  // Corner order is top-left, top-right, bottom-left, bottom-right in user space: display y 20 to
  // 32 becomes user y 280 to 268.
  const double first_quad[] = {10, 280, 110, 280, 10, 268, 110, 268};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(quad[i].getNumericValue(), first_quad[i], 0.02) << i;
  // Three stroke points give six coordinates; annots[3] is the ink, whose 2 pt width also explains
  // its 2 pt margin above.
  EXPECT_EQ(annots[3].getKey("/InkList").getArrayItem(0).getArrayNItems(), 6);
  EXPECT_NEAR(annots[3].getKey("/Border").getArrayItem(2).getNumericValue(), 2.0, 1e-6);
  EXPECT_NEAR(annots[4].getKey("/Border").getArrayItem(2).getNumericValue(), 1.5, 1e-6);
  EXPECT_EQ(annots[6].getKey("/Contents").getUTF8Value(), "hello");
  EXPECT_EQ(Probe::opened, Probe::closed);
}

// Whatever the page's own turn, a rectangle drawn on the page as shown appears in
// the next render exactly where it was drawn.
TEST(AnnotateRotated, ShapesShowWhereTheyWereDrawnOnEveryTurn) {
  // A fresh document per turn; the rectangle is given in display coordinates, so the expected
  // pixels are the same on every turn.
  for (int turn : {0, 90, 180, 270}) {
    SCOPED_TRACE(turn);
    TempDir dir;
    FixtureDocument doc;
    doc.pages.push_back({200, 300, turn, ""});
    fixtures::write_file(dir / "turned.pdf", fixtures::make_pdf(doc));
    testing::DirectEngine e;
    const auto opened = e.only<DocumentOpened>(OpenDocument{dir / "turned.pdf", std::nullopt, 1});
    // The displayed size, which swaps width and height at 90 and 270, sets the render size so one
    // pixel is one display unit.
    const PageSize shown = opened.page_sizes.at(0);
    e.only<DocumentChanged>(shape(0, {20, 30, 40, 50}));
    const uint32_t w = uint32_t(shown.w), h = uint32_t(shown.h);
    e.engine->render(RenderItem{1, 0, w, h, 0, 0, w, h, 0});
    auto events = e.events();
    ASSERT_EQ(events.size(), 1u);
    const Pixels& pixels = std::get<PageRendered>(events[0]).pixels;
    auto red_at = [&](uint32_t x, uint32_t y) {
      // Four bytes per pixel in B, G, R order with rows w pixels wide; red means high R and low G
      // and B.
      const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];  // B, G, R, x
      return p[2] > 150 && p[1] < 140 && p[0] < 140;
    };
    // The shape spans display x 20 to 60 and y 30 to 80, so 59 and 79 are the last pixels of its
    // right and bottom edges.
    EXPECT_TRUE(red_at(20, 55));   // left edge
    EXPECT_TRUE(red_at(59, 55));   // right edge
    EXPECT_TRUE(red_at(40, 30));   // top edge
    EXPECT_TRUE(red_at(40, 79));   // bottom edge
    EXPECT_FALSE(red_at(40, 55));  // inside stays clear
    EXPECT_FALSE(red_at(10, 55));  // and so does the outside
  }
}

TEST_F(Annotate, UndoRemovesTheNewestFirstAndCountsDown) {
  open();
  add(shape(0, {10, 10, 20, 20}));
  add(note(0, {100, 100}, "second"));
  add(shape(0, {50, 50, 20, 20}, true));
  add(ink(1, {{1, 1}, {9, 9}}));
  ASSERT_EQ(count(0), 3);
  ASSERT_EQ(count(1), 1);

  // The last entry was the ink on page 1, so undo reports page 1 and depth drops from 4 to 3.
  DocumentChanged undone = e_.only<DocumentChanged>(Undo{1});
  EXPECT_EQ(undone.undo_depth, 3u);
  EXPECT_EQ(undone.page, std::optional<uint32_t>(1));
  EXPECT_EQ(count(1), 0);
  EXPECT_EQ(count(0), 3);

  const uint32_t depths[] = {2, 1, 0};
  for (uint32_t depth : depths) {
    undone = e_.only<DocumentChanged>(Undo{1});
    EXPECT_EQ(undone.undo_depth, depth);
    EXPECT_EQ(undone.page, std::optional<uint32_t>(0));
    EXPECT_EQ(count(0), int(depth));
    // Undo removed the ellipse, then the note; the first square, display {10,10,20,20} or user 10
    // to 30 by 270 to 290, stays at index 0 until the last undo.
    if (depth > 0) expect_rect(rect(0, 0), 10, 270, 30, 290);  // the oldest stays longest
  }
  e_.engine->handle(Undo{1});
  // An empty stack and an unknown document both yield no event at all.
  e_.engine->handle(Undo{7});
  EXPECT_TRUE(e_.events().empty());
}

TEST_F(Annotate, AFailedRequestLeavesTheUsersAnnotationsAlone) {
  open();
  add(shape(0, {10, 10, 20, 20}));
  AddAnnotation wrong_payload = shape(0, {1, 1, 5, 5});
  wrong_payload.kind = AnnotationKind::Ink;
  // Each case is run once with the flags set by its index below; after each, the page must still
  // hold only the first square and the stack only its entry.
  const AddAnnotation cases[] = {
      ink(0, {{5, 5}}),             // one point is not a stroke
      markup(0, 0, {}),             // nothing to mark
      markup(0, 3, {{1, 1, 5, 5}}),  // no such markup
      shape(0, {1, 1, 5, 5}, true),  // valid, but the rectangle is refused below
      note(0, {1, 1}, "x"),          // valid, but creation is refused below
      wrong_payload,
      shape(9, {1, 1, 5, 5}),  // no such page
  };
  const std::string not_made = "the annotation was not made on the page";
  const std::string mismatch = "kind, variant and payload do not belong together";
  const std::string causes[] = {not_made, not_made, mismatch, not_made,
                                not_made, mismatch, "page 9 does not load"};
  ASSERT_EQ(std::size(causes), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Index 3 refuses the rectangle after creation succeeded, so the count staying at 1 shows the
    // created annotation does not remain on the page.
    Probe::fail_rect = i == 3;
    Probe::fail_create = i == 4;
    const Notice failed = e_.only<Notice>(cases[i]);
    EXPECT_EQ(failed.text, kFailed);
    EXPECT_EQ(failed.cause, causes[i]);
    EXPECT_EQ(count(0), 1);
    expect_rect(rect(0, 0), 10, 270, 30, 290);
    EXPECT_EQ(e_.engine->undo_stacks().depth(1), 1u);
  }
  Probe::fail_rect = Probe::fail_create = false;
  // With the flags cleared the same document still accepts a new annotation, proving the failures
  // left the stack usable.
  EXPECT_EQ(add(shape(0, {1, 1, 5, 5})).undo_depth, 2u);
  EXPECT_EQ(count(0), 2);
  EXPECT_EQ(Probe::opened, Probe::closed);
}

TEST_F(Annotate, PermissionsDecideWhetherAnythingIsAdded) {
  struct Case {
    std::vector<std::string> restrictions;
    bool allowed;
  };
  // The first denies annotating outright; the second allows it without general modification.
  const Case cases[] = {
      {{"--annotate=n", "--modify=none"}, false},
      {{"--modify=annotate"}, true},  // annotating without modifying,
  };
  // Each case opens its file under a new DocId, so the documents and their stacks are kept apart.
  DocId doc = 1;
  for (const Case& c : cases) {
    const std::string name = "restricted" + std::to_string(doc) + ".pdf";
    ASSERT_TRUE(encrypt_restricted(dir_ / "text.pdf", dir_ / name, c.restrictions));
    open(name, doc);
    const Permissions permissions = e_.engine->document(doc)->permissions();
    // std::hex prints the permission bits in hex if this fails.
    EXPECT_EQ(may_annotate(permissions), c.allowed) << std::hex << permissions;
    for (AddAnnotation request : {markup(0, 0, {{1, 1, 9, 9}}), ink(0, {{1, 1}, {9, 9}}),
                                  shape(0, {1, 1, 9, 9}), note(0, {1, 1}, "n")}) {
      request.doc = doc;
      e_.engine->handle(request);
      auto events = e_.events();
      ASSERT_EQ(events.size(), 1u);
      if (c.allowed) {
        EXPECT_TRUE(std::holds_alternative<DocumentChanged>(events[0]));
      } else {
        ASSERT_TRUE(std::holds_alternative<Notice>(events[0]));
        EXPECT_EQ(std::get<Notice>(events[0]).text, kRestricted);
      }
    }
    // Either all four kinds were added, each with an undo entry, or none were.
    EXPECT_EQ(lib().FPDFPage_GetAnnotCount(e_.engine->page(doc, 0)), c.allowed ? 4 : 0);
    EXPECT_EQ(e_.engine->undo_stacks().depth(doc), c.allowed ? 4u : 0u);
    ++doc;
  }
}

TEST_F(Annotate, TheTopmostNoteWithTextAnswersAndEveryHandleIsClosed) {
  open();
  // The note covers display 50 to 70 both ways; its text keeps its spaces because only blank text
  // is skipped.
  add(note(0, {50, 50}, "  older note "));
  // A 40 by 40 square at 40,40 overlaps every note here but has no text, so it never answers.
  add(shape(0, {40, 40, 40, 40}));     // no Contents
  add(note(0, {55, 55}, "   \n"));     // blank: skipped
  EXPECT_EQ(query(0, {60, 60}), std::optional<std::string>("  older note "));
  add(note(0, {58, 58}, "newest"));
  // The newest note, covering 58 to 78, is now topmost at 60,60.
  EXPECT_EQ(query(0, {60, 60}), std::optional<std::string>("newest"));
  // At 51,51 only the older note and the square lie under the point.
  EXPECT_EQ(query(0, {51, 51}), std::optional<std::string>("  older note "));
  EXPECT_EQ(query(0, {150, 250}), std::nullopt);  // beside everything
  EXPECT_EQ(query(0, {45, 45}), std::nullopt);    // only the shape
  EXPECT_EQ(query(5, {60, 60}), std::nullopt);    // no such page
  add(note(1, {200, 20}, "on the turned page"));
  // On the turned page the note covers display 200 to 220 by 20 to 40; page 0 is only 200 wide, so
  // the same point misses there.
  EXPECT_EQ(query(1, {205, 30}), std::optional<std::string>("on the turned page"));
  EXPECT_EQ(query(0, {205, 30}), std::nullopt);
  // Proves the probe really counted handles, so the balance check below is not trivially true.
  EXPECT_GT(Probe::opened, 10);
  EXPECT_EQ(Probe::opened, Probe::closed);
}

TEST_F(Annotate, UndoOfAWholeDocumentChangeReloadsAndKeepsAFailedStep) {
  open();
  add(shape(0, {10, 10, 20, 20}));
  Bytes before = std::get<Bytes>(current_document_bytes(*e_.engine, 1));
  FixtureDocument other;
  other.pages.push_back({100, 100, 0, ""});
  const std::string replaced = fixtures::make_pdf(other);
  // The engine now holds a different one-page document, which undoing the snapshot below must
  // replace.
  ASSERT_FALSE(e_.engine->reload(1, Bytes(replaced.begin(), replaced.end())));
  e_.engine->undo_stacks().push(1, Snapshot{before});
  // A snapshot of bytes that are not a PDF, on top of the good one; depth is 3 with the shape's
  // entry.
  e_.engine->undo_stacks().push(1, Snapshot{{'n', 'o'}});

  for (int attempt = 0; attempt < 2; ++attempt) {
    // The bad snapshot fails both times and stays on the stack, so a failed undo can be retried
    // without losing entries.
    EXPECT_EQ(notice(Undo{1}), std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")));
    EXPECT_EQ(e_.engine->undo_stacks().depth(1), 3u);
  }
  // Removing the bad snapshot by hand exposes the good one.
  e_.engine->undo_stacks().find(1)->pop_back();
  DocumentChanged undone = e_.only<DocumentChanged>(Undo{1});
  EXPECT_EQ(undone.undo_depth, 1u);
  EXPECT_FALSE(undone.page);
  ASSERT_TRUE(undone.page_sizes);
  // A whole-document undo reports every page size and no single page; page 1 shows as 300 by 200
  // because it is turned.
  EXPECT_EQ(*undone.page_sizes, (std::vector<PageSize>{{200, 300}, {300, 200}}));
  EXPECT_EQ(count(0), 1);
  // The annotation entry below the snapshot still names the right annotation.
  EXPECT_EQ(e_.only<DocumentChanged>(Undo{1}).undo_depth, 0u);
  EXPECT_EQ(count(0), 0);
}

TEST_F(Annotate, ClosingOrReopeningADocumentDropsItsStack) {
  // Closing drops the stack; opening again while already open drops it too, so undo afterwards
  // emits nothing.
  open();
  add(shape(0, {10, 10, 20, 20}));
  e_.engine->handle(CloseDocument{1});
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 0u);
  open();
  add(shape(0, {10, 10, 20, 20}));
  open();
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 0u);
  e_.engine->handle(Undo{1});
  EXPECT_TRUE(e_.events().empty());
}

TEST(PageMove, EveryPageLandsWhereTheMovePutsIt) {
  struct Case {
    uint32_t from, to;
    std::vector<uint32_t> after;  // where pages 0..4 end up
  };
  // Moving page 0 to 2 shifts pages 1 and 2 down by one; moving 3 to 1 shifts pages 1 and 2 up;
  // equal from and to changes nothing.
  const Case cases[] = {
      {0, 2, {2, 0, 1, 3, 4}},
      {3, 1, {0, 2, 3, 1, 4}},
      {4, 0, {1, 2, 3, 4, 0}},
      {2, 2, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    UndoStack stack;
    // One annotation entry per page, the second number 7 + p tagging which entry is which after
    // the move.
    for (uint32_t p = 0; p < 5; ++p) stack.push_back(AnnotationAdded{p, 7 + p});
    // Snapshots name no page, so their bytes must come through untouched.
    stack.push_back(Snapshot{{1, 2, 3}});
    stack.push_back(CropBoxes{{{0, 1, 2, 3, 4}, {3, 5, 6, 7, 8}}});
    stack.push_back(ObjectsAdded{{{1, 4}, {4, 9}}});
    EXPECT_TRUE(renumber_after_page_move(stack, c.from, c.to, 5));
    ASSERT_EQ(stack.size(), 8u);
    for (uint32_t p = 0; p < 5; ++p) {
      EXPECT_EQ(moved_index(p, c.from, c.to), c.after[p]);
      EXPECT_EQ(std::get<AnnotationAdded>(stack[p]), (AnnotationAdded{c.after[p], 7 + p}));
    }
    EXPECT_EQ(std::get<Snapshot>(stack[5]).bytes, (Bytes{1, 2, 3}));
    // The boxes keep their values and follow their pages.
    EXPECT_EQ(std::get<CropBoxes>(stack[6]),
              (CropBoxes{{{c.after[0], 1, 2, 3, 4}, {c.after[3], 5, 6, 7, 8}}}));
    // Added objects keep their indices within their pages.
    EXPECT_EQ(std::get<ObjectsAdded>(stack[7]), (ObjectsAdded{{{c.after[1], 4}, {c.after[4], 9}}}));
  }
}

TEST(PageMove, AStackThatCannotBeRemappedIsCleared) {
  struct Case {
    uint32_t from, to, count, entry_page;
  };
  // A move or an entry outside the page count cannot be remapped, so the whole stack is dropped
  // and false returned.
  const Case cases[] = {
      {5, 0, 5, 1},  // the move names a page the document lacks
      {0, 5, 5, 1},
      {0, 1, 5, 6},  // an entry names a page the document lacks
  };
  for (const Case& c : cases) {
    UndoStacks stacks;
    stacks.push(3, AnnotationAdded{c.entry_page, 0});
    stacks.push(3, Snapshot{});
    EXPECT_FALSE(stacks.renumber_after_page_move(3, c.from, c.to, c.count));
    EXPECT_EQ(stacks.depth(3), 0u);
  }
  {
    UndoStacks crop;
    crop.push(3, CropBoxes{{{1, 0, 0, 9, 9}, {6, 0, 0, 9, 9}}});  // page 6 of 5
    EXPECT_FALSE(crop.renumber_after_page_move(3, 0, 1, 5));
    EXPECT_EQ(crop.depth(3), 0u);
  }
  {
    UndoStacks objects;
    objects.push(3, ObjectsAdded{{{1, 0}, {5, 2}}});  // page 5 of 5
    EXPECT_FALSE(objects.renumber_after_page_move(3, 0, 1, 5));
    EXPECT_EQ(objects.depth(3), 0u);
  }
  UndoStacks stacks;
  // An empty stack has nothing to fail on, so the move succeeds.
  EXPECT_TRUE(stacks.renumber_after_page_move(3, 0, 1, 2));  // nothing to remap
  stacks.push(3, AnnotationAdded{1, 0});
  stacks.push(3, Snapshot{});
  // Drops entries tied to page numbers and keeps whole-document snapshots.
  stacks.keep_only_snapshots(3);
  ASSERT_EQ(stacks.depth(3), 1u);
  EXPECT_TRUE(std::holds_alternative<Snapshot>(stacks.find(3)->front()));
}

TEST(AnnotationText, DecodesUpToTheFirstNul) {
  struct Case {
    std::vector<FPDF_WCHAR> units;
    std::string text;
  };
  // Decoding stops at the first NUL or the end of the units; a surrogate pair becomes one
  // four-byte sequence and a lone high surrogate one replacement character.
  const Case cases[] = {
      {{}, ""},
      {{0}, ""},
      {{'a', 'b', 0, 'c', 0}, "ab"},
      {{0xD55C, 0xAE00, 0}, "\xED\x95\x9C\xEA\xB8\x80"},
      {{0xD83D, 0xDE00, 0}, "\xF0\x9F\x98\x80"},
      {{0xD83D, 'x'}, "\xEF\xBF\xBDx"},  // a lone surrogate, no NUL at all
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_from_utf16_units(c.units), c.text);
}

TEST(DeviceUnits, RoundsAndSaturates) {
  // 64 device units per unit; 0.5/64 gives exactly half a unit, which rounds up to 1.
  EXPECT_EQ(device_units(1.0), 64);
  EXPECT_EQ(device_units(0.5 / 64), 1);
  EXPECT_EQ(device_units(-2.0), -128);
  // Values beyond int32 clamp to its limits instead of overflowing, and NaN gives 0.
  EXPECT_EQ(device_units(1e12), INT32_MAX);
  EXPECT_EQ(device_units(-1e12), INT32_MIN);
  EXPECT_EQ(device_units(std::nan("")), 0);
}

TEST(Subtypes, FollowKindAndVariant) {
  // Expected values are pdfium's FPDF_ANNOT subtype codes, matching the /Subtype names checked in
  // the first test.
  EXPECT_EQ(annotation_subtype(markup(0, 0, {})), 9);
  EXPECT_EQ(annotation_subtype(markup(0, 1, {})), 10);
  EXPECT_EQ(annotation_subtype(markup(0, 2, {})), 12);
  EXPECT_EQ(annotation_subtype(markup(0, 3, {})), std::nullopt);
  EXPECT_EQ(annotation_subtype(ink(0, {})), 15);
  EXPECT_EQ(annotation_subtype(shape(0, {})), 5);
  EXPECT_EQ(annotation_subtype(shape(0, {}, true)), 6);
  EXPECT_EQ(annotation_subtype(note(0, {}, "")), 1);
  // A note's payload under the Shape kind has no subtype, the same mismatch the failure test
  // reports.
  AddAnnotation mismatch = note(0, {}, "");
  mismatch.kind = AnnotationKind::Shape;
  EXPECT_EQ(annotation_subtype(mismatch), std::nullopt);
}

}  // namespace
}  // namespace brisvel
