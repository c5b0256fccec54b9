// The engine's print target over a Qt printer (CUPS, or a PDF file when the
// dialog chose one). Made on the UI thread from the dialog's printer, then
// used and destroyed by the engine thread only: QPainter may paint on a
// QPrinter from any one thread at a time.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "protocol/print_target.h"

namespace brisvel {

// Pages are rasterised: more dots than this add spool size, not sharpness.
inline constexpr int kMaxPrintDpi = 300;

class QtPrintTarget final : public PrintTarget {
 public:
  explicit QtPrintTarget(std::unique_ptr<QPrinter> printer);
  // A job still open here was never ended: it is dropped, not printed.
  ~QtPrintTarget() override;

  bool begin(const std::string& document_name) override;
  uint32_t width_px() const override;
  uint32_t height_px() const override;
  bool grayscale() const override;
  bool new_page() override;
  bool draw_band(int32_t x, int32_t y, uint32_t width, uint32_t height,
                 std::span<const uint8_t> bgrx) override;
  bool end() override;
  void abort() override;

 private:
  QRect printable_area() const;

  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
};

}  // namespace brisvel
