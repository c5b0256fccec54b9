// The window's canvas: QPainter in device pixels (the painter is scaled by
// 1/devicePixelRatio once, by the caller).
#pragma once

#include <QImage>

#include "gfx/canvas.h"

class QPainter;

namespace brisvel {

// A page bitmap as the canvas draws it.
class ImagePicture final : public Picture {
 public:
  explicit ImagePicture(QImage image) : image_(std::move(image)) {}
  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  const QImage& image() const { return image_; }

 private:
  QImage image_;
};

class QPainterCanvas final : public Canvas {
 public:
  // `ui_scale` sizes the three text formats (13, 20 and 16 DIP, as pixels).
  QPainterCanvas(QPainter& painter, double ui_scale);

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

 private:
  QPainter& painter_;
  double scale_;
};

}  // namespace brisvel
