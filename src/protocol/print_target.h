// The printer as the engine's print job sees it. The UI thread makes one from
// the print dialog's answer and hands it over inside the PrintDocument job; from
// then on only the engine thread uses it, and the job's end destroys it. The
// window's implementation drives a Qt printer; tests record what they are told.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brisvel {

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;

  // Starts the job under `document_name`; the first page is open after it.
  // False when the printer cannot be started.
  virtual bool begin(const std::string& document_name) = 0;
  // The printable area in device pixels, known after begin.
  virtual uint32_t width_px() const = 0;
  virtual uint32_t height_px() const = 0;
  // A printer without colour: pages are rendered in grey, which keeps the
  // spooled job smaller and gives the greys the page would have had.
  virtual bool grayscale() const { return false; }
  // Ends the current page and opens the next; never called before the first.
  virtual bool new_page() = 0;
  // BGRx rows, `width * 4` bytes apart, drawn 1:1 with their top-left corner
  // at (x, y) of the printable area.
  virtual bool draw_band(int32_t x, int32_t y, uint32_t width, uint32_t height,
                         std::span<const uint8_t> bgrx) = 0;
  // Finishes the job and hands it to the printer.
  virtual bool end() = 0;
  // Drops the started job; nothing reaches the printer.
  virtual void abort() = 0;
};

}  // namespace brisvel
