#include "gfx/qpainter_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace brisvel {
namespace {

QColor to_qcolor(Rgba c) { return QColor(c.r, c.g, c.b, int(std::lround(c.a * 255))); }
QRectF to_qrect(const Box& b) { return QRectF(b.x, b.y, b.w, b.h); }

QFont font_for(TextFormat format, double scale) {
  QFont font;
  // Sizes are pixels at 96 DPI; a family with Hangul follows the Latin one.
  font.setFamilies({"Noto Sans", "NanumGothic", "Noto Sans CJK KR", "DejaVu Sans"});
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  switch (format) {
    case TextFormat::Body:
      font.setPixelSize(std::max(1, int(std::round(13 * scale))));
      break;
    case TextFormat::Title:
      font.setPixelSize(std::max(1, int(std::round(20 * scale))));
      font.setWeight(QFont::DemiBold);
      break;
    case TextFormat::Glyph:
      font.setFamilies({"Material Icons", "DejaVu Sans"});
      font.setPixelSize(std::max(1, int(std::round(16 * scale))));
      break;
  }
  return font;
}

}  // namespace

QPainterCanvas::QPainterCanvas(QPainter& painter, double ui_scale)
    : painter_(painter), scale_(ui_scale) {}

void QPainterCanvas::clear(Rgba c) {
  painter_.save();
  painter_.resetTransform();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.fillRect(painter_.viewport(), to_qcolor(c));
  painter_.restore();
}

void QPainterCanvas::fill_rect(const Box& b, Rgba c) { painter_.fillRect(to_qrect(b), to_qcolor(c)); }

void QPainterCanvas::stroke_rect_outside(const Box& b, Rgba c) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setPen(QPen(to_qcolor(c), 1));
  painter_.setBrush(Qt::NoBrush);
  // An aliased 1-pixel pen at the half-pixel lies on the pixel row just outside.
  painter_.drawRect(QRectF(b.x - 1, b.y - 1, b.w + 1, b.h + 1));
  painter_.restore();
}

void QPainterCanvas::stroke_rect(const Box& b, Rgba c, double w) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(QPen(to_qcolor(c), w));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(to_qrect(b));
  painter_.restore();
}

void QPainterCanvas::fill_round_rect(const Box& b, double r, Rgba c) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(to_qcolor(c));
  painter_.drawRoundedRect(to_qrect(b), r, r);
  painter_.restore();
}

void QPainterCanvas::stroke_round_rect(const Box& b, double r, Rgba c, double w) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(QPen(to_qcolor(c), w));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRoundedRect(to_qrect(b), r, r);
  painter_.restore();
}

void QPainterCanvas::line(double x1, double y1, double x2, double y2, Rgba c, double w) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(QPen(to_qcolor(c), w, Qt::SolidLine, Qt::RoundCap));
  painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  painter_.restore();
}

void QPainterCanvas::stroke_ellipse(const Box& b, Rgba c, double w) {
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(QPen(to_qcolor(c), w));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawEllipse(to_qrect(b));
  painter_.restore();
}

void QPainterCanvas::draw_picture(const Picture& picture, const Box& dst, bool smooth) {
  const auto& image = static_cast<const ImagePicture&>(picture).image();
  painter_.save();
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  painter_.drawImage(to_qrect(dst), image);
  painter_.restore();
}

void QPainterCanvas::push_clip(const Box& b) {
  painter_.save();
  painter_.setClipRect(to_qrect(b), Qt::IntersectClip);
}

void QPainterCanvas::pop_clip() { painter_.restore(); }

void QPainterCanvas::draw_text(const Box& b, std::string_view text, TextFormat format, Rgba c,
                               Align align) {
  painter_.save();
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  const QFont font = font_for(format, scale_);
  painter_.setFont(font);
  painter_.setPen(to_qcolor(c));
  QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Always one line: a text that does not fit is cut at a character and ends
  // in "…", and nothing of it strays past its box. Icon glyphs are never cut.
  if (format != TextFormat::Glyph) {
    line = QFontMetricsF(font).elidedText(line, Qt::ElideRight, std::max(b.w, 1.0));
    painter_.setClipRect(to_qrect(b), Qt::IntersectClip);
  }
  int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  flags |= align == Align::Leading ? Qt::AlignLeft
           : align == Align::Centre ? Qt::AlignHCenter
                                    : Qt::AlignRight;
  painter_.drawText(to_qrect(b), flags, line);
  painter_.restore();
}

double QPainterCanvas::text_width(std::string_view text, TextFormat format) {
  QFontMetricsF metrics(font_for(format, scale_));
  return metrics.horizontalAdvance(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace brisvel
