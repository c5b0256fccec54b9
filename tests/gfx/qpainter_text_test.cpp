// Text drawn by the QPainter canvas into an image: one line, cut with "…" at
// the box's edge, the ellipsis on the baseline like the letters before it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <optional>
#include <vector>

#include "gfx/qpainter_canvas.h"

namespace brisvel {
namespace {

constexpr Rgba kBlack = rgb_hex(0x000000);

// A white image with `text` drawn in black in `box` at scale 1.
QImage drawn(const Box& box, const char* text) {
  QImage image(400, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QPainterCanvas canvas(painter, 1);
  canvas.draw_text(box, text, TextFormat::Body, kBlack, Align::Leading);
  return image;
}

bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Inclusive bounds of the ink in columns [x0, x1).
struct Ink {
  int left = 0, top = 0, right = -1, bottom = -1;
};
std::optional<Ink> ink_in(const QImage& image, int x0, int x1) {
  std::optional<Ink> found;
  for (int x = x0; x < x1; ++x)
    for (int y = 0; y < image.height(); ++y) {
      if (!ink(image, x, y)) continue;
      if (!found) found = Ink{x, y, x, y};
      found->left = std::min(found->left, x), found->right = std::max(found->right, x);
      found->top = std::min(found->top, y), found->bottom = std::max(found->bottom, y);
    }
  return found;
}

// The runs of columns holding ink, left to right, as [first, end).
std::vector<std::pair<int, int>> ink_runs(const QImage& image) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < image.width(); ++x) {
    bool any = false;
    for (int y = 0; y < image.height() && !any; ++y) any = ink(image, x, y);
    if (!any) continue;
    if (!runs.empty() && runs.back().second == x)
      runs.back().second = x + 1;
    else
      runs.emplace_back(x, x + 1);
  }
  return runs;
}

TEST(QPainterText, ATextThatDoesNotFitStaysOnOneLineInsideItsBox) {
  const Box box{10, 30, 120, 20};
  const QImage image = drawn(box, "brisvel keeps every long title on one single line");
  const auto all = ink_in(image, 0, image.width());
  ASSERT_TRUE(all);
  EXPECT_GE(all->left, box.x);
  EXPECT_LT(all->right, box.x + box.w);
  EXPECT_GE(all->top, box.y);
  EXPECT_LT(all->bottom, box.y + box.h);
  // Cut, not squeezed: the ink reaches close to the box's right edge.
  EXPECT_GT(all->right, box.x + box.w - 20);
}

TEST(QPainterText, TheEllipsisSitsOnTheBaseline) {
  const QImage image = drawn(Box{10, 20, 100, 40}, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  const auto runs = ink_runs(image);
  ASSERT_GE(runs.size(), 4u);
  const auto letter = ink_in(image, runs.front().first, runs.front().second);
  const auto last_dot = ink_in(image, runs.back().first, runs.back().second);
  ASSERT_TRUE(letter && last_dot);
  const int letter_height = letter->bottom - letter->top, dot_height = last_dot->bottom - last_dot->top;
  EXPECT_LT(dot_height * 2, letter_height) << "the text ends in an x, not in a dot";
  EXPECT_NEAR(last_dot->bottom, letter->bottom, 1);
}

}  // namespace
}  // namespace brisvel
