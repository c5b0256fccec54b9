#include "gfx/qpainter_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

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

// Shaping a line of text is most of what painting the bars costs, and the
// same few labels come back at every frame. Each text is laid out once for its
// format, scale and box width, cut to fit, and drawn from the kept layout after
// that. Painting happens on the UI thread only; the table is per thread anyway.
struct TextKey {
  std::string text;
  TextFormat format;
  double scale;
  double box_width;  // negative: not cut to a width
  bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
  size_t operator()(const TextKey& key) const {
    size_t h = std::hash<std::string>()(key.text);
    h ^= std::hash<double>()(key.scale) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<double>()(key.box_width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(key.format);
  }
};

struct LaidOutText {
  QStaticText text;
  double advance = 0;  // of the text as drawn, after any cut
  double height = 0;   // of the font's line, for centring in a box
};

class TextLayouts {
 public:
  const LaidOutText& get(const TextKey& key, const QFont& font) {
    if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;
    // Texts that change at every frame (a page number while scrolling) would
    // grow the table without end; starting again is cheaper than tracking age.
    if (layouts_.size() >= kMaxTexts) layouts_.clear();
    QString line = QString::fromUtf8(key.text.data(), static_cast<qsizetype>(key.text.size()));
    const QFontMetricsF metrics(font);
    if (key.box_width >= 0) line = metrics.elidedText(line, Qt::ElideRight, key.box_width);
    LaidOutText laid_out;
    laid_out.advance = metrics.horizontalAdvance(line);
    laid_out.height = metrics.height();
    laid_out.text.setText(line);
    laid_out.text.setTextFormat(Qt::PlainText);
    laid_out.text.setPerformanceHint(QStaticText::AggressiveCaching);
    laid_out.text.prepare(QTransform(), font);
    return layouts_.emplace(key, std::move(laid_out)).first->second;
  }

 private:
  static constexpr size_t kMaxTexts = 1024;
  std::unordered_map<TextKey, LaidOutText, TextKeyHash> layouts_;
};

TextLayouts& text_layouts() {
  thread_local TextLayouts layouts;
  return layouts;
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
  // Always one line: a text that does not fit is cut at a character and ends
  // in "…", and nothing of it strays past its box. Icon glyphs are never cut.
  const bool cut = format != TextFormat::Glyph;
  const LaidOutText& line =
      text_layouts().get({std::string(text), format, scale_, cut ? std::max(b.w, 1.0) : -1.0}, font);
  if (cut) painter_.setClipRect(to_qrect(b), Qt::IntersectClip);
  const double x = align == Align::Leading ? b.x
                   : align == Align::Centre ? b.x + (b.w - line.advance) / 2
                                            : b.x + b.w - line.advance;
  const double y = b.y + (b.h - line.height) / 2;
  painter_.drawStaticText(QPointF(x, y), line.text);
  painter_.restore();
}

double QPainterCanvas::text_width(std::string_view text, TextFormat format) {
  return text_layouts().get({std::string(text), format, scale_, -1.0}, font_for(format, scale_)).advance;
}

}  // namespace brisvel
