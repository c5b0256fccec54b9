/*
 * Lets the user mark up a document. The three markup commands turn the active text selection into
 * one Markup annotation per page, and four tool commands pick a pen, rectangle, ellipse or note
 * tool. While a tool is held, press returns a StrokeGesture that collects page points and pushes
 * an Ink or Shape annotation on release, or a PlaceNoteGesture that opens the note prompt; the
 * prompt's answer becomes a Note annotation. Page clicks ask the engine for the note at that
 * point, and its AnnotationNote reply is shown as a toast.
 */
#include "app/features/annotate/annotate_feature.h"

#include <algorithm>
#include <cmath>

#include "app/feature_routes.h"
#include "app/features/annotate/note_prompt.h"
#include "app/palette.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"
#include "view/page_mapping.h"

namespace brisvel {
namespace {

using Tool = AnnotateFeature::Tool;

constexpr Rgb kStrokeColour{229, 57, 53};
constexpr Rgb kHighlightColour{255, 235, 59};
constexpr Rgb kNoteColour{255, 193, 7};
constexpr float kPenWidth = 2.0f, kShapeBorder = 1.5f;
// A pen point is kept only when |dx|+|dy| from the last kept point exceeds this: a step of 0.3 and
// 0.2 (sum 0.5) is kept, while a step of 0.2 and 0.1 (sum 0.3) is dropped.
constexpr float kPenSampling = 0.4f;  // points, Manhattan
// A shape of, say, 10 by 2 points fails this on its height and is dropped on release.
constexpr float kShapeMinimum = 3;    // points on each axis

// The toast shown when a tool is taken up; None gives an empty view.
std::string_view tool_hint(Tool tool) {
  switch (tool) {
    case Tool::Pen:
      return tr("펜: 쪽 위를 끌어서 그립니다. Esc 로 끝냅니다.",
                "Pen: drag on a page to draw. Esc to finish.");
    case Tool::Rectangle:
      return tr("사각형: 쪽 위를 끌어서 그립니다. Esc 로 끝냅니다.",
                "Rectangle: drag on a page to draw. Esc to finish.");
    case Tool::Ellipse:
      return tr("타원: 쪽 위를 끌어서 그립니다. Esc 로 끝냅니다.",
                "Ellipse: drag on a page to draw. Esc to finish.");
    case Tool::Note:
      return tr("메모: 넣을 곳을 누르세요. Esc 로 끝냅니다.",
                "Note: click where it should go. Esc to finish.");
    case Tool::None:
      break;
  }
  return {};
}

// The rectangle with a and b as opposite corners: (10,20) and (4,30) give x 4, y 20, w 6, h 10.
RectF spanned(PointF a, PointF b) {
  return RectF{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A pen, rectangle or ellipse stroke on one page, in display points; it
// becomes an annotation on release.
class StrokeGesture final : public Gesture {
 public:
  StrokeGesture(FeatureHost& host, Tool tool, const PagePoint& start)
      : host_(host), tool_(tool), tab_(start.tab), page_(start.page), points_{start.at} {}

  void move(double x, double y) override {
    // The tab index is checked again because tabs can close while the drag runs; a move that maps
    // to no page point leaves the stroke as it was.
    if (tab_ >= host_.tabs().size()) return;
    const auto pane = host_.pane_of(tab_);
    if (!pane) return;
    auto at = point_in_page(host_.tabs()[tab_]->view, page_, PointD{pane->rect.x, pane->rect.y},
                            PointD{x, y});
    if (!at) return;
    if (tool_ == Tool::Pen) {
      const PointF last = points_.back();
      if (std::abs(at->x - last.x) + std::abs(at->y - last.y) > kPenSampling)
        points_.push_back(*at);
    } else {
      // Shapes keep only the start point and the latest one, so for them points_ holds one entry
      // before the first move and two after it.
      points_ = {points_.front(), *at};
    }
  }

  void end(double, double) override {
    if (tab_ >= host_.tabs().size()) return;
    const DocId doc = host_.tabs()[tab_]->doc_id;
    if (tool_ == Tool::Pen) {
      // A press with no kept movement leaves a single point and adds nothing.
      if (points_.size() < 2) return;
      host_.push(AddAnnotation{doc, page_, AnnotationKind::Ink, 0, kStrokeColour,
                               Ink{kPenWidth, points_}});
      return;
    }
    if (points_.size() != 2) return;
    const RectF rect = spanned(points_[0], points_[1]);
    if (rect.w < kShapeMinimum || rect.h < kShapeMinimum) return;
    // The Shape annotation's variant byte tells an ellipse (1) from a rectangle (0).
    const uint8_t ellipse = tool_ == Tool::Ellipse ? 1 : 0;
    host_.push(AddAnnotation{doc, page_, AnnotationKind::Shape, ellipse, kStrokeColour,
                             Shape{rect, kShapeBorder}});
  }

  Cursor cursor() const override { return Cursor::Cross; }

  // Clipped to its pane: the pen's path, or the shape's outline with a marker
  // where the drag began.
  void paint_preview(Canvas& canvas, double s) const override {
    // Nothing is drawn until the drag has moved at least once.
    if (points_.size() < 2 || tab_ >= host_.tabs().size()) return;
    const auto pane = host_.pane_of(tab_);
    if (!pane) return;
    const TabView& view = host_.tabs()[tab_]->view;
    const PointD origin{pane->rect.x, pane->rect.y};
    // Maps a page point to the screen through a zero-sized page rectangle; a point that fails to
    // map lands on a default-constructed point.
    auto screen = [&](PointF p) {
      auto r = page_rect_on_screen(view, page_, origin, RectF{p.x, p.y, 0, 0});
      return r ? PointD{r->x, r->y} : PointD{};
    };
    canvas.push_clip(Box{pane->rect.x, pane->rect.y, pane->rect.w, pane->rect.h});
    if (tool_ == Tool::Pen) {
      for (size_t i = 1; i < points_.size(); ++i) {
        const PointD a = screen(points_[i - 1]), b = screen(points_[i]);
        canvas.line(a.x, a.y, b.x, b.y, kToolStroke, 2 * s);
      }
    } else {
      const PointD a = screen(points_.front()), b = screen(points_.back());
      const Box r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
      if (tool_ == Tool::Ellipse)
        canvas.stroke_ellipse(r, kToolStroke, 1.5 * s);
      else
        canvas.stroke_rect(r, kToolStroke, 1.5 * s);
      Rgba marker = kToolStroke;
      marker.a = 0.6f;
      canvas.fill_rect(Box{a.x - 2, a.y - 2, 4, 4}, marker);
    }
    canvas.pop_clip();
  }

 private:
  FeatureHost& host_;
  const Tool tool_;
  const size_t tab_;
  const uint32_t page_;
  std::vector<PointF> points_;
};

// The note tool: the press asks for the note's text at once; the rest of the
// click does nothing.
class PlaceNoteGesture final : public Gesture {
 public:
  PlaceNoteGesture(FeatureHost& host, DocId doc, const PagePoint& at)
      : host_(host), doc_(doc), at_(at) {}
  void begin(double, double) override {
    host_.open_prompt(make_note_prompt(doc_, at_.page, at_.at));
  }
  void move(double, double) override {}
  void end(double, double) override {}
  Cursor cursor() const override { return Cursor::Cross; }

 private:
  FeatureHost& host_;
  DocId doc_;
  PagePoint at_;
};

}  // namespace

// No command here gets a state handler, so their enabled and checked states come from the table's
// rules alone.
AnnotateFeature::AnnotateFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  // The variant passed here goes into the Markup annotation unchanged; 0 takes the highlight
  // colour, and 1 and 2 take the stroke colour.
  routes.on_command(command::kHighlight, [this] { markup_selection(0); });
  routes.on_command(command::kUnderline, [this] { markup_selection(1); });
  routes.on_command(command::kStrikethrough, [this] { markup_selection(2); });
  routes.on_command(command::kPen, [this] { set_tool(Tool::Pen); });
  routes.on_command(command::kRectangle, [this] { set_tool(Tool::Rectangle); });
  routes.on_command(command::kEllipse, [this] { set_tool(Tool::Ellipse); });
  routes.on_command(command::kNote, [this] { set_tool(Tool::Note); });
  // Undo acts on the active tab whatever its load state; with no tab it does nothing.
  routes.on_command(command::kUndo, [this] {
    if (Tab* tab = host_.active_tab()) host_.push(Undo{tab->doc_id});
  });
  // The answer to click(): the text of the note there, if any.
  routes.on_event<AnnotationNote>([this](AnnotationNote& e) { host_.show_toast(e.text); });
  routes.on_answer<PromptNoteText>([this](PromptNoteText& note) {
    host_.push(AddAnnotation{note.doc, note.page, AnnotationKind::Note, 0, kNoteColour,
                             Note{note.at, note.text}});
  });
}

// Maps the held tool back to the command that picked it; None gives 0.
CommandId AnnotateFeature::tool_command() const {
  switch (tool_) {
    case Tool::Pen: return command::kPen;
    case Tool::Rectangle: return command::kRectangle;
    case Tool::Ellipse: return command::kEllipse;
    case Tool::Note: return command::kNote;
    case Tool::None: break;
  }
  return 0;
}

// A press in a gap between pages returns no gesture, so the next feature may take it instead.
std::unique_ptr<Gesture> AnnotateFeature::press(const PointerPress& press) {
  if (tool_ == Tool::None || !press.page) return nullptr;
  // The page point is clamped to the page: a press in a gap would draw on its edge.
  const auto pane = host_.pane_of(press.page->tab);
  if (!pane || !point_on_page(host_.tabs()[press.page->tab]->view, press.page->page,
                              PointD{pane->rect.x, pane->rect.y}, PointD{press.x, press.y}))
    return nullptr;
  if (tool_ == Tool::Note)
    return std::make_unique<PlaceNoteGesture>(host_, host_.tabs()[press.page->tab]->doc_id,
                                              *press.page);
  return std::make_unique<StrokeGesture>(host_, tool_, *press.page);
}

// Needs no tool: every page click asks the engine for a note at that point and is claimed, so no
// feature asked after this one sees the click.
bool AnnotateFeature::click(const PagePoint& point) {
  host_.push(QueryAnnotationNote{host_.tabs()[point.tab]->doc_id, point.page, point.at});
  return true;
}

// A tool in hand takes double clicks too: they must not select words under it.
bool AnnotateFeature::double_click(const PagePoint&) { return tool_ != Tool::None; }

// Shows a cross over pages only while a tool is held; otherwise the next feature decides.
std::optional<Cursor> AnnotateFeature::hover_cursor(const PagePoint&) const {
  if (tool_ == Tool::None) return std::nullopt;
  return Cursor::Cross;
}

// True only for a Ready active tab whose permissions allow annotating. A restricted document gets
// a toast saying why, while a missing or still-loading tab fails silently.
bool AnnotateFeature::may_annotate_active() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return false;
  if (may_annotate(tab->permissions)) return true;
  host_.show_toast(restricted_by_password().message);
  return false;
}

// Choosing the held tool again puts it down without a permission check. Taking a tool up calls
// tool_taken first, so other features drop their tools before this one is set.
void AnnotateFeature::set_tool(Tool tool) {
  if (tool == tool_) {
    tool_ = Tool::None;
    host_.invalidate();
    return;
  }
  if (!may_annotate_active()) return;
  host_.tool_taken(*this);
  tool_ = tool;
  host_.show_toast(std::string(tool_hint(tool)));
}

// Markup needs the same permission as the tools and a live selection in the active tab; otherwise
// a toast says what is missing.
void AnnotateFeature::markup_selection(uint8_t variant) {
  if (!may_annotate_active()) return;
  Tab& tab = *host_.active_tab();
  if (!tab.text.selection.active) {
    host_.show_toast(
        std::string(tr("먼저 글자를 끌어서 선택하세요", "Drag over some text to select it first")));
    return;
  }
  const auto pages = selection_page_rects(tab.text.pages, tab.text.selection);
  // The selection is cleared once its rectangles are taken, so the repaint below no longer shows
  // it.
  tab.text.selection = TextSelection{};
  const Rgb colour = variant == 0 ? kHighlightColour : kStrokeColour;
  // A page whose share of the selection gave no rectangles gets no annotation.
  for (const PageRects& page : pages)
    if (!page.rects.empty())
      host_.push(AddAnnotation{tab.doc_id, page.page, AnnotationKind::Markup, variant, colour,
                               MarkupRects{page.rects}});
  host_.invalidate();
}

}  // namespace brisvel
