// The one drawing interface every painter uses. Coordinates are device pixels.
// Backends: QPainter (the window) and a recorder (exact tests without pixels).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0;
  float a = 1.0f;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
constexpr Rgba rgb_hex(uint32_t hex, float alpha = 1.0f) {
  return Rgba{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha};
}

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

enum class TextFormat { Body, Title, Glyph };
enum class Align { Leading, Centre, Trailing };

// A page picture the canvas can draw; the Qt side wraps a QImage.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void clear(Rgba colour) = 0;
  virtual void fill_rect(const Box& box, Rgba colour) = 0;
  // A 1-pixel line lying just outside `box`.
  virtual void stroke_rect_outside(const Box& box, Rgba colour) = 0;
  virtual void stroke_rect(const Box& box, Rgba colour, double width) = 0;
  virtual void fill_round_rect(const Box& box, double radius, Rgba colour) = 0;
  virtual void stroke_round_rect(const Box& box, double radius, Rgba colour, double width) = 0;
  virtual void line(double x1, double y1, double x2, double y2, Rgba colour, double width) = 0;
  virtual void stroke_ellipse(const Box& box, Rgba colour, double width) = 0;
  // `smooth` picks linear sampling; otherwise nearest neighbour.
  virtual void draw_picture(const Picture& picture, const Box& dst, bool smooth) = 0;
  virtual void push_clip(const Box& box) = 0;
  virtual void pop_clip() = 0;
  virtual void draw_text(const Box& box, std::string_view text, TextFormat format, Rgba colour,
                         Align align) = 0;
  virtual double text_width(std::string_view text, TextFormat format) = 0;
};

}  // namespace brisvel
