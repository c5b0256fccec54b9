// The start screen as plain data: its cards, where everything lies, what a
// point is over, and which page-one previews to ask the engine for. The
// feature under app/features/start holds the state and paints from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "view/geometry.h"
#include "view/render_cache.h"

namespace brisvel {

enum class StartKind : uint8_t { Recent, InFolder };

struct StartEntry {
  std::filesystem::path path;
  std::string name;  // the file name, empty when the path has none
  StartKind kind = StartKind::Recent;
  // Passed on unchanged to the open and to the preview request.
  uint8_t flag = 0;
  friend bool operator==(const StartEntry&, const StartEntry&) = default;
};

struct StartSection {
  StartKind kind = StartKind::Recent;
  RectD header;
  size_t first = 0, count = 0;  // its cards in StartLayout::cards
};

// Device pixels; the screen scrolls below the chrome (the tab strip).
struct StartLayout {
  double chrome = 0;
  RectD title;
  RectD open_button;
  std::vector<StartSection> sections;
  std::vector<RectD> cards;  // one per entry, in entry order
  size_t columns = 1;
  double content_height = 0;
};

StartLayout layout_start_screen(std::span<const StartEntry> entries, double client_width,
                                double chrome, double scroll, double s);

// Whole pixels in [0, max(content − visible, 0)], visible = max(1, client − chrome).
double clamp_start_scroll(double scroll, double content_height, double client_height,
                          double chrome);

// The preview box inside a card (above the name) and the name's line.
RectD start_preview_box(const RectD& card, double s);
RectD start_name_box(const RectD& card, double s);
// A preview bitmap of pw × ph fitted into `box`, centred on whole pixels.
RectD fit_start_preview(const RectD& box, double pw, double ph);

struct StartHit {
  enum class Kind : uint8_t { None, Entry, Open };
  Kind kind = Kind::None;
  size_t index = 0;
  friend bool operator==(const StartHit&, const StartHit&) = default;
};
// Points above the chrome are the tab strip's, never the start screen's.
StartHit hit_start_screen(const StartLayout& layout, double x, double y);

// The width the engine renders a preview at: trunc(200 × s) pixels.
uint32_t start_preview_width(double s);

// Page-one previews by path: asked for once, then held as a picture or as
// failed for the rest of the run.
class StartPreviews {
 public:
  struct Preview {
    BitmapHandle picture;  // null: the file could not be rendered
    uint32_t width = 0, height = 0;
  };

  // The entries whose cards meet the band [top, bottom) and whose preview is
  // neither held nor asked for; they count as asked for from now on.
  std::vector<size_t> take_wishes(std::span<const StartEntry> entries, const StartLayout& layout,
                                  double top, double bottom);
  // An answer; one that was not asked for (any more) is kept all the same.
  void arrived(const std::filesystem::path& path, Preview preview);
  // The engine dropped every preview still queued (a document was opened).
  void forget_requested() { requested_.clear(); }

  const Preview* find(const std::filesystem::path& path) const;
  bool pending(const std::filesystem::path& path) const { return requested_.contains(path); }

 private:
  std::map<std::filesystem::path, Preview> held_;
  std::set<std::filesystem::path> requested_;
};

}  // namespace brisvel
