// The pointer in the document area: selecting text, panning, clicks that read a
// note, and the annotation tools' strokes; and text markup from the selection.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/bar_paint.h"
#include "i18n/tr.h"
#include "view/navigation.h"
#include "view/page_mapping.h"
#include "view/scroll_bars.h"
#include "view/scroll_input.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// Used for ink, for shapes and for every markup variant other than 0.
constexpr Rgb kStrokeColour{229, 57, 53};
// Used only for markup variant 0.
constexpr Rgb kHighlightColour{255, 235, 59};
constexpr float kPenWidth = 2.0f, kShapeBorder = 1.5f;
constexpr double kClickDistance = 3;      // pixels, Manhattan
constexpr float kPenSampling = 0.4f;      // points, Manhattan
constexpr float kShapeMinimum = 3;        // points on each axis

// Returns an empty view for Tool::None.
std::string_view tool_hint(App::Tool tool) {
  switch (tool) {
    case App::Tool::Pen:
      return tr("펜: 쪽 위를 끌어서 그립니다. Esc 로 끝냅니다.",
                "Pen: drag on a page to draw. Esc to finish.");
    case App::Tool::Rectangle:
      return tr("사각형: 쪽 위를 끌어서 그립니다. Esc 로 끝냅니다.",
                "Rectangle: drag on a page to draw. Esc to finish.");
    case App::Tool::Ellipse:
      return tr("타원: 쪽 위를 끌어서 그립니다. Esc 로 끝냅니다.",
                "Ellipse: drag on a page to draw. Esc to finish.");
    case App::Tool::Note:
      return tr("메모: 넣을 곳을 누르세요. Esc 로 끝냅니다.",
                "Note: click where it should go. Esc to finish.");
    case App::Tool::None:
      break;
  }
  return {};
}

std::string restricted_text() {
  return std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                        "This document is restricted from this action by a password"));
}

// Puts two corners, given in either order, into a top-left origin with a positive size: (10, 20)
// and (4, 8) give x 4, y 8, w 6, h 12.
RectF spanned(PointF a, PointF b) {
  return RectF{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace

// Returns false without a message when no tab is active or the tab is still loading; only a
// permission refusal tells the user why.
bool App::may_annotate_active() {
  Tab* tab = active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return false;
  if (may_annotate(tab->permissions)) return true;
  show_toast(restricted_text());
  return false;
}

void App::set_tool(Tool tool) {
  // Choosing the tool already in hand turns it off, and that skips the permission check.
  if (tool == tool_) {
    tool_ = Tool::None;
    host_.invalidate();
    return;
  }
  if (!may_annotate_active()) return;
  tool_ = tool;
  show_toast(std::string(tool_hint(tool)));
}

void App::markup_selection(uint8_t variant) {
  if (!may_annotate_active()) return;
  Tab& tab = *active_tab();
  if (!tab.text.selection.active) {
    show_toast(std::string(tr("먼저 글자를 끌어서 선택하세요", "Drag over some text to select it first")));
    return;
  }
  // The rects are taken before the selection is cleared, because they are computed from it.
  const auto pages = selection_page_rects(tab.text.pages, tab.text.selection);
  tab.text.selection = TextSelection{};
  // Variant 0 gets kHighlightColour; every other variant gets kStrokeColour.
  const Rgb colour = variant == 0 ? kHighlightColour : kStrokeColour;
  // Pushes one annotation for each page the selection touches and skips pages with no rects.
  for (const PageRects& page : pages)
    if (!page.rects.empty())
      queue_->push(AddAnnotation{tab.doc_id, page.page, AnnotationKind::Markup, variant, colour,
                                 MarkupRects{page.rects}});
  host_.invalidate();
}

void App::pointer_pressed(double x, double y) {
  if (prompt_) return;  // the prompt is modal
  const BarScene scene = bar_scene(*this, client_width_, client_height_);
  const HoverRegion region = hit_test(scene, x, y);
  if (auto pressed = bar_press(bar_state_, region)) {
    run_bar_action(bar_click(*pressed, scene), x, y);
    return host_.invalidate();
  }
  // A press on a scroll bar starts a thumb drag for that pane's tab. If the pane or the thumb is
  // missing, the press only repaints.
  if (region.kind == HoverKind::VerticalScrollBar || region.kind == HoverKind::HorizontalScrollBar) {
    const bool vertical = region.kind == HoverKind::VerticalScrollBar;
    if (const auto pane = pane_of(region.index))
      if (const auto thumb = thumb_of(*pane, vertical)) {
        // The grab offset keeps the same spot of the thumb under the pointer as it moves.
        thumb_drag_ = ThumbDrag{pane->tab, vertical, thumb_grab_offset(*thumb, vertical ? y : x)};
        pointer_moved(x, y);  // a press on the track moves the thumb there at once
      }
    return host_.invalidate();
  }
  if (region.kind != HoverKind::Pane) return host_.invalidate();
  const auto point = page_point(x, y, false);
  if (!point) return host_.invalidate();
  if (point->tab != active_index()) activate_tab(point->tab);
  Tab& tab = *tabs_[point->tab];
  // With a tool in hand, the press starts that tool's action. Without one, it starts a text
  // selection when begin_selection accepts the point, and a pan otherwise.
  if (tool_ == Tool::Note) {
    open_prompt(make_note_prompt(tab.doc_id, point->page, point->at));
  } else if (tool_ != Tool::None) {
    // A stroke records its tab and page, so every later point is mapped onto that one page.
    stroke_ = Stroke{point->tab, point->page, {point->at}};
  } else if (begin_selection(tab.text, point->page, point->at)) {
    selecting_doc_ = tab.doc_id;
  } else {
    // The pan keeps the press point and the starting scroll, so each move sets the scroll from the
    // total offset instead of adding up deltas.
    pan_ = Pan{point->tab, x, y, tab.view.scroll_x, tab.view.scroll_y};
  }
  host_.invalidate();
}

void App::pointer_left() {
  if (bar_leave(bar_state_)) host_.invalidate();
}

void App::pointer_moved(double x, double y, bool left_button_held) {
  // Any drag still running with the button up is cancelled, as a release that was missed.
  if (!left_button_held && (stroke_ || pan_ || selecting_doc_ || thumb_drag_)) pointer_cancelled();
  if (thumb_drag_) {
    const auto pane = pane_of(thumb_drag_->tab);
    const auto thumb = pane ? thumb_of(*pane, thumb_drag_->vertical) : std::nullopt;
    if (thumb) {
      TabView& view = tabs_[pane->tab]->view;
      const Viewport viewport = viewport_in(*pane);
      if (thumb_drag_->vertical)
        view.scroll_y = thumb_drag_scroll(*thumb, y, thumb_drag_->grab,
                                          view.layout.content_height, pane->rect.h);
      else
        view.scroll_x = thumb_drag_scroll(*thumb, x, thumb_drag_->grab,
                                          view.layout.content_width, pane->rect.w);
      // Clamping comes after the drag, so dragging past the end stops at the edge of the content.
      clamp_scroll(view, viewport);
      update_current_page(view, viewport);
      layout_and_schedule();
    }
    return host_.invalidate();
  }
  if (stroke_) {
    const Tab& tab = *tabs_[stroke_->tab];
    const auto pane = pane_of(stroke_->tab);
    // Points are dropped while the pane is missing or the pointer is off the stroke's page.
    if (!pane) return;
    auto at = point_in_page(tab.view, stroke_->page, PointD{pane->rect.x, pane->rect.y},
                            PointD{x, y});
    if (!at) return;
    auto& points = stroke_->points;
    if (tool_ == Tool::Pen) {
      const PointF last = points.back();
      // The pen keeps a point only when it lies more than kPenSampling from the last kept point.
      // From (10, 10), the point (10.2, 10.1) is 0.3 away and is skipped, while (10.3, 10.2) is
      // 0.5 away and is kept.
      if (std::abs(at->x - last.x) + std::abs(at->y - last.y) > kPenSampling) points.push_back(*at);
    } else {
      // Shapes keep only the start point and the latest point.
      points = {points.front(), *at};
    }
    return host_.invalidate();
  }
  if (selecting_doc_) {
    // The selection grows only over a page of the document where it started; moves anywhere else
    // are ignored.
    if (auto point = page_point(x, y, true); point && tabs_[point->tab]->doc_id == *selecting_doc_) {
      extend_selection(tabs_[point->tab]->text, point->page, point->at);
      host_.invalidate();
    }
    return;
  }
  if (pan_) {
    // A pan whose tab index is past the end of tabs_ ignores the move.
    if (pan_->tab >= tabs_.size()) return;
    TabView& view = tabs_[pan_->tab]->view;
    // Dragging 30 pixels right from scroll_x 100 gives 70, so the content follows the pointer.
    view.scroll_x = pan_->scroll_x - (x - pan_->press_x);
    view.scroll_y = pan_->scroll_y - (y - pan_->press_y);
    const Viewport viewport = viewport_of(pan_->tab);
    clamp_scroll(view, viewport);
    update_current_page(view, viewport);
    layout_and_schedule();
    return host_.invalidate();
  }
  if (bar_hover(bar_state_, hit_test(bar_scene(*this, client_width_, client_height_), x, y)))
    host_.invalidate();
}

void App::pointer_released(double x, double y) {
  selecting_doc_.reset();
  thumb_drag_.reset();
  // exchange empties stroke_ before the stroke is finished.
  if (auto stroke = std::exchange(stroke_, std::nullopt)) finish_stroke(std::move(*stroke));
  if (auto pan = std::exchange(pan_, std::nullopt)) {
    // Barely moved: a click, which reads the note under it.
    if (std::abs(x - pan->press_x) + std::abs(y - pan->press_y) < kClickDistance)
      if (auto point = page_point(x, y, false))
        queue_->push(QueryAnnotationNote{tabs_[point->tab]->doc_id, point->page, point->at});
  }
  const BarScene scene = bar_scene(*this, client_width_, client_height_);
  if (auto region = bar_release(bar_state_, hit_test(scene, x, y)))
    run_bar_action(bar_click(*region, scene), x, y);
  host_.invalidate();
}

void App::pointer_cancelled() {
  selecting_doc_.reset();
  thumb_drag_.reset();
  stroke_.reset();
  pan_.reset();
  host_.invalidate();
}

void App::finish_stroke(Stroke stroke) {
  // A stroke whose tab index is past the end of tabs_ is dropped.
  if (stroke.tab >= tabs_.size()) return;
  const DocId doc = tabs_[stroke.tab]->doc_id;
  const auto& points = stroke.points;
  if (tool_ == Tool::Pen) {
    // A pen press with no movement has one point and adds nothing.
    if (points.size() < 2) return;
    queue_->push(AddAnnotation{doc, stroke.page, AnnotationKind::Ink, 0, kStrokeColour,
                               Ink{kPenWidth, points}});
    return;
  }
  // Shapes need exactly the two corners that pointer_moved keeps; a press with no move has only
  // one.
  if (points.size() != 2) return;
  const RectF rect = spanned(points[0], points[1]);
  // Shapes smaller than kShapeMinimum points on either axis are dropped, so a 10 by 2 drag is
  // discarded.
  if (rect.w < kShapeMinimum || rect.h < kShapeMinimum) return;
  // Variant 1 marks an ellipse and 0 marks a rectangle.
  const uint8_t ellipse = tool_ == Tool::Ellipse ? 1 : 0;
  queue_->push(AddAnnotation{doc, stroke.page, AnnotationKind::Shape, ellipse, kStrokeColour,
                             Shape{rect, kShapeBorder}});
}

void App::wheel_zoom(double delta, double x, double y) {
  const auto pane = pane_at(x, y);
  if (!pane || tabs_[pane->tab]->load_state != LoadState::Ready) return;
  const Viewport viewport = viewport_in(*pane);
  // wheel_zoom_ adds up the wheel delta and returns whole steps. Each step zooms once around the
  // pointer's position in the pane, counting toward zero, so 2 gives two zoom-ins and -1 gives one
  // zoom-out.
  for (int steps = wheel_zoom_.add(delta); steps != 0; steps += steps > 0 ? -1 : 1)
    zoom_step(tabs_[pane->tab]->view, viewport, steps > 0,
              PointD{x - pane->rect.x, y - pane->rect.y});
  layout_and_schedule();
  host_.invalidate();
}

App::Cursor App::cursor_at(double x, double y) const {
  if (prompt_) return Cursor::Arrow;
  if (stroke_) return Cursor::Cross;
  if (selecting_doc_) return Cursor::IBeam;
  // During a pan or a thumb drag the cursor stays an arrow, whatever lies under it.
  if (pan_ || thumb_drag_) return Cursor::Arrow;
  const auto point = page_point(x, y, false);
  if (!point) return Cursor::Arrow;
  if (tool_ != Tool::None) return Cursor::Cross;
  const Tab& tab = *tabs_[point->tab];
  // The I-beam shows only over a character on a page whose text is loaded.
  if (auto text = tab.text.pages.find(point->page); text != tab.text.pages.end())
    if (hit_char(text->second, point->at)) return Cursor::IBeam;
  return Cursor::Arrow;
}

void App::pointer_double_clicked(double x, double y) {
  // A double click selects a word only when no tool is in hand.
  if (prompt_ || tool_ != Tool::None) return;
  if (auto point = page_point(x, y, false)) {
    select_word(tabs_[point->tab]->text, point->page, point->at);
    host_.invalidate();
  }
}

}  // namespace brisvel
