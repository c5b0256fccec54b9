// Records every drawing call as a line of text, for exact painting tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gfx/canvas.h"

namespace brisvel {

class RecordingCanvas final : public Canvas {
 public:
  std::vector<std::string> calls;
  // Width of a text in pixels; by default 7 pixels a byte, so tests need no fonts.
  std::function<double(std::string_view, TextFormat)> measure = [](std::string_view t, TextFormat) {
    return 7.0 * static_cast<double>(t.size());
  };

  void clear(Rgba colour) override;
  void fill_rect(const Box& box, Rgba colour) override;
  void stroke_rect_outside(const Box& box, Rgba colour) override;
  void stroke_rect(const Box& box, Rgba colour, double width) override;
  void fill_round_rect(const Box& box, double radius, Rgba colour) override;
  void stroke_round_rect(const Box& box, double radius, Rgba colour, double width) override;
  void line(double x1, double y1, double x2, double y2, Rgba colour, double width) override;
  void stroke_ellipse(const Box& box, Rgba colour, double width) override;
  void draw_picture(const Picture& picture, const Box& dst, bool smooth) override;
  void push_clip(const Box& box) override;
  void pop_clip() override;
  void draw_text(const Box& box, std::string_view text, TextFormat format, Rgba colour,
                 Align align) override;
  double text_width(std::string_view text, TextFormat format) override;
};

std::string describe(const Box& box);
std::string describe(Rgba colour);

}  // namespace brisvel
