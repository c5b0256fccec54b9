#include "app/shell/qt_print_target.h"

#include <QImage>

namespace brisvel {

QtPrintTarget::QtPrintTarget(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

QtPrintTarget::~QtPrintTarget() {
  if (painter_.isActive()) abort();
}

bool QtPrintTarget::begin(const std::string& document_name) {
  printer_->setDocName(QString::fromStdString(document_name));
  if (printer_->resolution() > kMaxPrintDpi) printer_->setResolution(kMaxPrintDpi);
  return painter_.begin(printer_.get());
}

QRect QtPrintTarget::printable_area() const {
  // With the printer's margins kept (not full page), the painter's origin is
  // the printable area's top-left and one unit is one device pixel.
  return printer_->pageLayout().paintRectPixels(printer_->resolution());
}

uint32_t QtPrintTarget::width_px() const {
  return static_cast<uint32_t>(std::max(0, printable_area().width()));
}

uint32_t QtPrintTarget::height_px() const {
  return static_cast<uint32_t>(std::max(0, printable_area().height()));
}

bool QtPrintTarget::grayscale() const { return printer_->colorMode() == QPrinter::GrayScale; }

bool QtPrintTarget::new_page() { return painter_.isActive() && printer_->newPage(); }

bool QtPrintTarget::draw_band(int32_t x, int32_t y, uint32_t width, uint32_t height,
                              std::span<const uint8_t> bgrx) {
  if (!painter_.isActive() || bgrx.size() < static_cast<size_t>(width) * height * 4)
    return false;
  // BGRx bytes are RGB32 on a little-endian machine; the image borrows them.
  const QImage band(bgrx.data(), static_cast<int>(width), static_cast<int>(height),
                    static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
  painter_.drawImage(QPoint(x, y), band);
  return true;
}

bool QtPrintTarget::end() { return painter_.isActive() && painter_.end(); }

void QtPrintTarget::abort() {
  printer_->abort();
  if (painter_.isActive()) painter_.end();
}

}  // namespace brisvel
