/*
 * Lays out the start screen: a title, an open button, and one section of fixed-size cards per
 * entry kind, arranged in a grid. It maps points back to cards and tracks which card previews were
 * requested and which arrived. Positions already subtract the scroll, while content_height does
 * not depend on it. take_wishes marks each path as requested, and arrived moves it to held.
 */
#include "view/start_screen.h"

#include <algorithm>
#include <cmath>

namespace brisvel {

StartLayout layout_start_screen(std::span<const StartEntry> entries, double client_width,
                                double chrome, double scroll, double s) {
  StartLayout layout;
  layout.chrome = chrome;
  const double margin = dip_px(36, s);
  const double card_w = dip_px(150, s), card_h = dip_px(232, s), gap = dip_px(18, s);
  const double available = client_width - 2 * margin;
  // n cards need n - 1 gaps: with 928 px available, 150 px cards and 18 px gaps, floor(946 / 168)
  // = 5 columns, and never fewer than one.
  layout.columns = static_cast<size_t>(
      std::max(1.0, std::floor((gap + available) / (card_w + gap))));

  const double top = chrome + dip_px(28, s) - scroll;
  layout.title = RectD{margin, top, 300 * s, 40 * s};
  const double button_w = dip_px(132, s);
  // The button stays right-aligned but never starts left of the margin plus 140 scaled px.
  layout.open_button = RectD{std::max(140 * s + margin, client_width - margin - button_w),
                             top + 2 * s, button_w, 36 * s};

  double y = top + 62 * s;
  const size_t n = layout.columns;
  // Sections go Recent first, then InFolder; each takes the entries of its kind in their given
  // order.
  for (StartKind kind : {StartKind::Recent, StartKind::InFolder}) {
    StartSection section{kind, RectD{margin, y, available, 28 * s}, layout.cards.size(), 0};
    for (const StartEntry& entry : entries) {
      if (entry.kind != kind) continue;
      const size_t i = section.count++;
      layout.cards.push_back(RectD{margin + double(i % n) * (card_w + gap),
                                   y + 40 * s + double(i / n) * (card_h + gap), card_w, card_h});
    }
    // An empty section takes no space and gets no header.
    if (section.count == 0) continue;
    // Ceiling division: 7 cards in 5 columns take 2 rows.
    const size_t rows = (section.count + n - 1) / n;
    y += 40 * s + double(rows) * (card_h + gap) + 14 * s;
    layout.sections.push_back(section);
  }
  layout.content_height = y + scroll - chrome + 20 * s;
  return layout;
}

double clamp_start_scroll(double scroll, double content_height, double client_height,
                          double chrome) {
  const double visible = std::max(1.0, client_height - chrome);
  const double most = std::max(content_height - visible, 0.0);
  // most is at least 0, so std::clamp's bounds are ordered.
  return std::round(std::clamp(scroll, 0.0, most));
}

RectD start_preview_box(const RectD& card, double s) { return RectD{card.x, card.y, card.w, 196 * s}; }

RectD start_name_box(const RectD& card, double s) {
  return RectD{card.x, card.y + 202 * s, card.w, 26 * s};
}

RectD fit_start_preview(const RectD& box, double pw, double ph) {
  if (pw <= 0 || ph <= 0) return RectD{box.x, box.y, 0, 0};
  const double k = std::min(box.w / pw, box.h / ph);
  // For example, a 600 x 800 bitmap in a 150 x 196 box gives k = 0.245, so it is drawn at 147 x
  // 196.
  const double w = std::round(pw * k), h = std::round(ph * k);
  return RectD{std::round(box.x + (box.w - w) / 2), std::round(box.y + (box.h - h) / 2), w, h};
}

namespace {
bool inside(const RectD& r, double x, double y) {
  return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}
}  // namespace

StartHit hit_start_screen(const StartLayout& layout, double x, double y) {
  // Checked before the button and cards, so items scrolled up under the chrome cannot be hit.
  if (y < layout.chrome) return {};
  if (inside(layout.open_button, x, y)) return {StartHit::Kind::Open, 0};
  for (size_t i = 0; i < layout.cards.size(); ++i)
    if (inside(layout.cards[i], x, y)) return {StartHit::Kind::Entry, i};
  return {};
}

uint32_t start_preview_width(double s) { return static_cast<uint32_t>(std::trunc(200 * s)); }

std::vector<size_t> StartPreviews::take_wishes(std::span<const StartEntry> entries,
                                               const StartLayout& layout, double top,
                                               double bottom) {
  std::vector<size_t> wishes;
  const size_t count = std::min(entries.size(), layout.cards.size());
  for (size_t i = 0; i < count; ++i) {
    const RectD& card = layout.cards[i];
    // Only cards that overlap the band count; a card whose edge just touches the band is skipped.
    if (card.bottom() <= top || card.y >= bottom) continue;
    const std::filesystem::path& path = entries[i].path;
    // Held previews include failed ones, so a file that failed is not asked for again.
    if (held_.contains(path) || requested_.contains(path)) continue;
    requested_.insert(path);
    wishes.push_back(i);
  }
  return wishes;
}

void StartPreviews::arrived(const std::filesystem::path& path, Preview preview) {
  // Erasing a path that was not requested does nothing, so unrequested answers are simply stored.
  requested_.erase(path);
  held_[path] = std::move(preview);
}

const StartPreviews::Preview* StartPreviews::find(const std::filesystem::path& path) const {
  auto it = held_.find(path);
  return it == held_.end() ? nullptr : &it->second;
}

}  // namespace brisvel
