/*
 * Turns App state into a BarScene and paints the tab strip, the toolbar and the hovered button's
 * tooltip from it. Every position comes from layout_tabs, close_button_box, layout_toolbar and
 * place_tooltip, and BarState's hover and toolbar_button_state decide highlights, pressed looks
 * and colours. paint_bars draws the strip first, then the toolbar, with the tooltip last so it
 * lies over the buttons. fit_text shortens tab titles by measuring candidate starts on the canvas.
 */
#include "app/bar_paint.h"

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "app/icon_glyphs.h"

namespace brisvel {
namespace {

constexpr Rgba kSearchHitDot = rgb_hex(0xFFB020);
constexpr Rgba kTooltipFill = rgb_hex(0x111214, 0.90f);
constexpr Rgba kTooltipText = rgb_hex(0xFFFFFF);

// Replaces the alpha rather than multiplying it, so the result does not depend on the palette
// colour's own alpha.
Rgba faded(Rgba colour, float alpha) {
  colour.a = alpha;
  return colour;
}

double centre_x(const Box& b) { return b.x + b.w * 0.5; }
double centre_y(const Box& b) { return b.y + b.h * 0.5; }
double right(const Box& b) { return b.x + b.w; }

// index defaults to 0 for kinds that carry no index, such as NewDocument or MenuButton; their
// HoverRegion index also stays 0, so they still match.
bool hovers(const BarState& state, HoverKind kind, size_t index = 0) {
  return state.hover.kind == kind && state.hover.index == index;
}

// Hovering the close square counts as hovering its tab, so the close mark stays visible while the
// pointer moves onto it.
bool tab_hovered(const BarState& state, size_t tab) {
  return hovers(state, HoverKind::Tab, tab) || hovers(state, HoverKind::TabClose, tab);
}

bool shown_side_by_side(const BarScene& scene, size_t tab) {
  return scene.side_by_side &&
         (scene.side_by_side->first == tab || scene.side_by_side->second == tab);
}

// The rounded backdrop of the new-document and menu buttons, 8 DIP clear of
// the strip's top and bottom.
void button_backdrop(Canvas& canvas, const Box& button, double s, const Palette& colours) {
  canvas.fill_round_rect(Box{button.x, button.y + 8 * s, button.w, button.h - 16 * s}, 4 * s,
                         faded(colours.text_secondary, 0.25f));
}

void paint_close_mark(Canvas& canvas, const Box& square, double s, Rgba colour) {
  const double cx = centre_x(square), cy = centre_y(square), half = 4 * s;
  canvas.line(cx - half, cy - half, cx + half, cy + half, colour, 1.2 * s);
  canvas.line(cx - half, cy + half, cx + half, cy - half, colour, 1.2 * s);
}

// The body starts 4 DIP below the strip's top. The active tab gets a full fill and a 2 DIP accent
// line along its top edge. A hovered or side-by-side inactive tab gets a half-transparent fill.
void paint_tab(const BarScene& scene, const BarState& state, size_t index, const Box& tab,
               double strip_height, const Palette& colours, Canvas& canvas) {
  const double s = scene.scale;
  const BarTab& info = scene.tabs[index];
  const bool active = index == scene.active;
  const bool hovered = tab_hovered(state, index);
  const Box body{tab.x, 4 * s, tab.w, strip_height - 4 * s};
  if (active) {
    canvas.fill_rect(body, colours.surface);
    canvas.fill_rect(Box{tab.x, 4 * s, tab.w, dip_px(2, s)}, colours.accent);
  } else if (hovered || shown_side_by_side(scene, index)) {
    canvas.fill_rect(body, faded(colours.surface, 0.5f));
  }

  // The title runs from 12 DIP inside the tab's left edge to 4 DIP before the close square; with s
  // = 1.5 it starts at tab.x + 18.
  const Box close = close_button_box(tab, strip_height, s);
  const double title_left = tab.x + 12 * s;
  const Box title_box{title_left, 3 * s, close.x - 4 * s - title_left, strip_height - 3 * s};
  // A narrow tab can leave no room at all; the width is then zero or negative and no title is
  // drawn.
  if (title_box.w > 0) {
    const std::string title =
        fit_text(tab_title(info.title, info.changed), title_box.w, TextFormat::Body, canvas);
    // fit_text gives an empty string when not even "…" fits, and then nothing is drawn.
    if (!title.empty())
      canvas.draw_text(title_box, title, TextFormat::Body,
                       active ? colours.text : colours.text_secondary, Align::Leading);
  }

  if (active || hovered) {
    if (hovers(state, HoverKind::TabClose, index))
      canvas.fill_round_rect(close, 4 * s, faded(colours.text_secondary, 0.30f));
    paint_close_mark(canvas, close, s, colours.text_secondary);
  } else if (info.search_hits) {
    const double size = 6 * s;
    canvas.fill_round_rect(
        Box{centre_x(close) - size * 0.5, centre_y(close) - size * 0.5, size, size}, size * 0.5,
        kSearchHitDot);
  }
}

void paint_new_document(const BarScene& scene, const BarState& state, const Box& button,
                        const Palette& colours, Canvas& canvas) {
  const double s = scene.scale;
  if (hovers(state, HoverKind::NewDocument)) button_backdrop(canvas, button, s, colours);
  const double cx = centre_x(button), cy = centre_y(button), half = 5 * s;
  canvas.line(cx - half, cy, cx + half, cy, colours.text_secondary, 1.4 * s);
  canvas.line(cx, cy - half, cx, cy + half, colours.text_secondary, 1.4 * s);
}

// Draws nothing without a valid, ready active tab. The text is right-aligned in the gap between
// the new-document button's right edge and the menu button's left edge.
void paint_status(const BarScene& scene, const TabStripLayout& strip, const Palette& colours,
                  Canvas& canvas) {
  if (scene.tabs.empty() || scene.active >= scene.tabs.size() || !scene.tabs[scene.active].ready)
    return;
  const std::string text = status_text(scene.current_page, scene.page_count, scene.zoom);
  const double left = right(strip.new_document), end = strip.menu_button.x;
  // All or nothing: a cut-off page count would mislead.
  if (canvas.text_width(text, TextFormat::Body) > end - left) return;
  canvas.draw_text(Box{left, 0, end - left, strip.height}, text, TextFormat::Body,
                   colours.text_secondary, Align::Trailing);
}

void paint_menu_button(const BarScene& scene, const BarState& state, const Box& button,
                       const Palette& colours, Canvas& canvas) {
  const double s = scene.scale;
  if (hovers(state, HoverKind::MenuButton)) button_backdrop(canvas, button, s, colours);
  const double cx = centre_x(button), cy = centre_y(button), half = 7 * s;
  for (double dy : {-5 * s, 0.0, 5 * s})
    canvas.line(cx - half, cy + dy, cx + half, cy + dy, colours.text_secondary, 1.5 * s);
}

void paint_tab_strip(const BarScene& scene, const BarState& state, const Palette& colours,
                     Canvas& canvas) {
  const TabStripLayout strip =
      layout_tabs(scene.tabs.size(), scene.width, scene.scale, scene.active);
  // Uses the same layout_tabs call, with the same scene.active, that places the tabs, so the
  // painted strip slides exactly as the layout does.
  canvas.fill_rect(Box{0, 0, scene.width, strip.height}, colours.panel);
  // Overflowing tabs would otherwise show through the menu button, which has
  // no fill of its own.
  canvas.push_clip(Box{0, 0, strip.menu_button.x, strip.height});
  for (size_t i = 0; i < strip.tabs.size(); ++i)
    paint_tab(scene, state, i, strip.tabs[i], strip.height, colours, canvas);
  paint_new_document(scene, state, strip.new_document, colours, canvas);
  // The clip ends where the menu button begins. The status and the menu button are drawn after it
  // is popped, and neither is covered by tabs.
  canvas.pop_clip();
  paint_status(scene, strip, colours, canvas);
  paint_menu_button(scene, state, strip.menu_button, colours, canvas);
  // The 1-pixel border is drawn last, so it lies over any tab body that reaches the strip's
  // bottom.
  canvas.fill_rect(Box{0, strip.height - 1, scene.width, 1}, colours.border);
}

void paint_button(const BarScene& scene, const BarState& state, const ToolbarButton& button,
                  const Palette& colours, Canvas& canvas) {
  const double s = scene.scale;
  const ToolbarItem& item = toolbar_items()[button.item];
  const ButtonState look = toolbar_button_state(item, scene.commands, scene.tabs.size(),
                                                scene.find_open, scene.comparing);
  // A disabled button gets no hover backdrop: it would promise a click that does nothing.
  if (look.active)
    canvas.fill_round_rect(button.box, 5 * s, faded(colours.accent, 0.20f));
  else if (look.enabled && hovers(state, HoverKind::ToolbarButton, button.item))
    canvas.fill_round_rect(button.box, 5 * s, faded(colours.text_secondary, 0.22f));

  // Disabled buttons are faded to 0.45 alpha, pressed ones take the accent colour and all others
  // the normal text colour.
  const Rgba colour = !look.enabled ? faded(colours.text_secondary, 0.45f)
                      : look.active ? colours.accent
                                    : colours.text;
  const GlyphText glyph = glyph_text(item.glyph);
  // An item whose glyph yields no text paints only its backdrop.
  if (!glyph.text.empty())
    canvas.draw_text(button.box, glyph.text, glyph.format, colour, Align::Centre);
}

// Drawn by us rather than by a tooltip window, so it looks the same in both
// themes and appears without a delay.
void paint_tooltip(const BarScene& scene, const BarState& state, const ToolbarLayout& toolbar,
                   Canvas& canvas) {
  if (state.hover.kind != HoverKind::ToolbarButton) return;
  // The hover index is a toolbar item index. The item may not be among the laid-out buttons when
  // the bar is too narrow, and then no tooltip is drawn.
  auto shown = std::find_if(toolbar.buttons.begin(), toolbar.buttons.end(),
                            [&](const ToolbarButton& b) { return b.item == state.hover.index; });
  if (shown == toolbar.buttons.end()) return;
  const std::string text = tooltip_text(toolbar_items()[shown->item]);
  const Box box = place_tooltip(shown->box.x, canvas.text_width(text, TextFormat::Body),
                                scene.width, toolbar.band.y + toolbar.band.h, scene.scale);
  canvas.fill_round_rect(box, 6 * scene.scale, kTooltipFill);
  canvas.draw_text(box, text, TextFormat::Body, kTooltipText, Align::Centre);
}

void paint_toolbar(const BarScene& scene, const BarState& state, const Palette& colours,
                   Canvas& canvas) {
  const ToolbarLayout toolbar = layout_toolbar(scene.width, scene.scale);
  const Box& band = toolbar.band;
  canvas.fill_rect(band, colours.surface);
  // The border sits on the band's last pixel row, inside the band.
  canvas.fill_rect(Box{0, band.y + band.h - 1, band.w, 1}, colours.border);
  for (const ToolbarButton& button : toolbar.buttons)
    paint_button(scene, state, button, colours, canvas);
  paint_tooltip(scene, state, toolbar, canvas);
}

// Byte offsets where a code point starts, the places a cut may be made.
std::vector<size_t> cut_points(std::string_view text) {
  // In UTF-8 every byte whose top two bits are not 10 starts a code point. For "aé" (bytes 61 C3
  // A9) the cuts are {0, 1}. The text's full length is not a cut.
  std::vector<size_t> cuts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  return cuts;
}

// Keeps the bytes before `end`, drops trailing spaces so no gap comes before the ellipsis, and
// appends "…". With end = 0 the result is "…" alone.
std::string trimmed_start(std::string_view text, size_t end) {
  std::string start(text.substr(0, end));
  while (!start.empty() && start.back() == ' ') start.pop_back();
  return start + "…";
}

}  // namespace

// search_hits starts false for every tab, and each feature's fill_bar_scene may change any field
// afterwards.
BarScene bar_scene(const App& app, double width, double height) {
  BarScene scene;
  scene.width = width;
  scene.height = height;
  scene.scale = app.ui_scale();
  scene.commands = app.command_states();
  for (const auto& tab : app.tabs())
    scene.tabs.push_back(
        BarTab{tab->title, tab->changed, false, tab->load_state == LoadState::Ready});
  // With no active tab, active, current_page and page_count keep their zero defaults and zoom
  // stays 1.
  if (auto active = app.active_index()) {
    scene.active = *active;
    const TabView& view = app.tabs()[*active]->view;
    scene.current_page = view.current_page;
    scene.page_count = view.page_count();
    scene.zoom = view.zoom;
  }
  // The pane list is copied once, so the loop, the pane count and the front pane all come from the
  // same snapshot.
  const std::vector<Pane> panes = app.panes();
  for (const Pane& pane : panes) {
    const Tab& tab = *app.tabs()[pane.tab];
    scene.panes.push_back(BarPane{pane.tab, Box{pane.rect.x, pane.rect.y, pane.rect.w, pane.rect.h},
                                  tab.load_state == LoadState::Ready, tab.view.layout.content_width,
                                  tab.view.layout.content_height});
  }
  // Exactly two panes mark the strip's side-by-side pair; with one or three panes side_by_side
  // stays empty.
  if (panes.size() == 2) scene.side_by_side = std::pair{panes[0].tab, panes[1].tab};
  // The document area begins where the side panel ends.
  if (!panes.empty()) scene.side_panel_width = panes.front().rect.x;
  // Features run last, so their values replace anything set above.
  for (const auto& feature : app.features()) feature->fill_bar_scene(scene);
  return scene;
}

void paint_bars(const BarScene& scene, const BarState& state, const Palette& colours,
                Canvas& canvas) {
  // Presentation mode shows neither bar.
  if (scene.presentation) return;
  paint_tab_strip(scene, state, colours, canvas);
  if (!scene.tabs.empty()) paint_toolbar(scene, state, colours, canvas);
}

// When the whole text fits it is returned unchanged. Otherwise the search below finds the longest
// start that still fits with the ellipsis.
std::string fit_text(std::string_view text, double max_width, TextFormat format, Canvas& canvas) {
  if (canvas.text_width(text, format) <= max_width) return std::string(text);
  const std::vector<size_t> cuts = cut_points(text);
  // Binary search for the last cut that fits; cut 0 is "…" alone.
  size_t low = 0, high = cuts.size();
  // The loop keeps this rule: every cut below low fits and every cut from high up does not. This
  // holds because a longer start never measures narrower. For "Report 2", if "Report…" fits but
  // "Report 2…"-length starts do not, the loop ends with low one past cut 7. The space before "2"
  // is trimmed, and the result is "Report…".
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (canvas.text_width(trimmed_start(text, cuts[mid]), format) <= max_width)
      low = mid + 1;
    else
      high = mid;
  }
  // low == 0 means even cut 0, "…" alone, is too wide.
  if (low == 0) return {};
  return trimmed_start(text, cuts[low - 1]);
}

}  // namespace brisvel
