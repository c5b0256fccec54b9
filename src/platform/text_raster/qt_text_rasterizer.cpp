/*
 * Implements the engine's TextRasterizer with Qt. Text arrives as UTF-32, passes through UTF-8
 * into a QString, and is drawn in white on a transparent premultiplied ARGB image, which is
 * returned as alpha coverage. Lines use the system general font and also return caret offsets.
 * Labels use a given default font, which is registered once and cached by pointer in families_.
 */
#include "platform/text_raster/qt_text_rasterizer.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <map>

#include "fonts/default_font.h"
#include "fonts/font_policy.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

QString qstring(std::u32string_view text) {
  const std::string utf8 = to_utf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont pixel_font(const QString& family, int pixel_size) {
  QFont font(family);
  // The pixel size is clamped to at least 1, since QFont ignores a pixel size of zero or less.
  font.setPixelSize(std::max(pixel_size, 1));
  // Grey antialiasing: alpha is the coverage, with no colour fringes in it.
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

// The alpha channel of a premultiplied image: what the white text covered.
fonts::CoverageImage coverage_of(const QImage& image) {
  fonts::CoverageImage out{image.width(), image.height(), {}};
  out.coverage.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    // Rows are read one at a time through constScanLine because rows may be padded. Reading them
    // as QRgb relies on the 32-bit format that transparent_image creates.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      out.coverage.push_back(static_cast<uint8_t>(qAlpha(row[x])));
  }
  return out;
}

QImage transparent_image(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's memory is uninitialised, so the fill keeps untouched pixels at zero coverage.
  image.fill(Qt::transparent);
  return image;
}

// TextDontClip lets glyphs that overhang the rectangle still be drawn. measure_label and
// draw_label share these flags, so the measured box matches the drawn text.
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;

class QtTextRasterizer final : public fonts::TextRasterizer {
 public:
  std::optional<fonts::LinePicture> draw_line(std::u32string_view text, int pixel_size) override {
    const QString line = qstring(text);
    const QFont font =
        pixel_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), pixel_size);
    const QFontMetricsF metrics(font);
    const fonts::PictureSize size =
        fonts::picture_size(metrics.horizontalAdvance(line), metrics.height());
    // A null image means the image could not be allocated, for example at a zero size, and is
    // reported as no picture.
    QImage image = transparent_image(size.width, size.height);
    if (image.isNull()) return std::nullopt;
    {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(QPointF(0, metrics.ascent()), line);
    }
    return fonts::LinePicture{coverage_of(image), caret_offsets(line, font, text)};
  }

  std::optional<fonts::TextExtent> measure_label(std::u32string_view text, int pixel_size,
                                                 const fonts::DefaultFont* font) override {
    const QFontMetrics metrics(pixel_font(label_family(font), pixel_size));
    // Given a zero rectangle and TextDontClip, boundingRect reports the whole extent the text
    // needs.
    const QRect box = metrics.boundingRect(QRect(0, 0, 0, 0), kLabelFlags, qstring(text));
    return fonts::TextExtent{box.width(), box.height()};
  }

  std::optional<fonts::CoverageImage> draw_label(std::u32string_view text, int pixel_size,
                                                 int width, int height, int top,
                                                 const fonts::DefaultFont* font) override {
    QImage image = transparent_image(width, height);
    if (image.isNull()) return std::nullopt;
    {
      QPainter painter(&image);
      painter.setFont(pixel_font(label_family(font), pixel_size));
      painter.setPen(Qt::white);
      // The height below `top` is clamped to 1, so a `top` at or beyond `height` still gives a
      // valid rectangle.
      painter.drawText(QRect(0, top, width, std::max(height - top, 1)), kLabelFlags, qstring(text));
    }
    return coverage_of(image);
  }

 private:
  // Offset 0, then the x after each character's last UTF-16 unit.
  static std::optional<std::vector<double>> caret_offsets(const QString& line, const QFont& font,
                                                          std::u32string_view text) {
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine text_line = layout.createLine();
    if (!text_line.isValid()) return std::nullopt;
    // The column count is set past the text length, so the whole string stays on this single line.
    text_line.setNumColumns(static_cast<int>(line.size()) + 1);
    layout.endLayout();
    std::vector<double> offsets{0.0};
    int position = 0;
    for (char32_t c : text) {
      // A character above 0xFFFF takes two UTF-16 units in a QString. For "a", U+1F600, "b", the
      // cursor positions are 1, 3 and 4, giving four offsets with the leading 0.
      position += c > 0xFFFF ? 2 : 1;
      offsets.push_back(text_line.cursorToX(position));
    }
    return offsets;
  }

  // The default font registered with Qt once, else the system's sans-serif.
  QString label_family(const fonts::DefaultFont* font) {
    if (!font) return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    auto known = families_.find(font);
    if (known == families_.end()) {
      const auto& bytes = font->bytes();
      // Registration is attempted once per font pointer. A failed registration, or one with no
      // family, caches the system family, so it is not tried again.
      const int id = QFontDatabase::addApplicationFontFromData(QByteArray(
          reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
      const QStringList names =
          id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
      known =
          families_
              .emplace(font, names.isEmpty()
                                 ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                 : names.front())
              .first;
    }
    return known->second;
  }

  std::map<const fonts::DefaultFont*, QString> families_;
};

}  // namespace

std::shared_ptr<fonts::TextRasterizer> make_qt_text_rasterizer() {
  return std::make_shared<QtTextRasterizer>();
}

}  // namespace brisvel
