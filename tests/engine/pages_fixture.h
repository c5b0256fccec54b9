// What the page-organisation tests share: a document whose pages say which
// they are, and readers of a written file through qpdf and PDFium.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "direct_engine.h"
#include "fixtures/pdf_writer.h"

namespace brisvel::testing {

// One page: its text ("P1"), its size and /Rotate; its user-space top-left
// corner is painted red, so a render shows where that corner went.
fixtures::FixturePage marked_page(const std::string& text, float width, float height,
                                  int rotate = 0);

// P1 300 x 400 upright, P2 300 x 400 at /Rotate 90, P3 500 x 250.
fixtures::FixtureDocument three_marked_pages();

// Per page of a written file, as qpdf reads it.
struct PageFacts {
  int rotate = 0;
  std::vector<double> media_box;
  std::vector<double> crop_box;  // empty when the page has none
};
std::vector<PageFacts> page_facts(const std::filesystem::path& file);
// The content streams of page `page`, decoded and joined.
std::string page_content(const std::filesystem::path& file, int page);

// Which displayed corner of page `page` is red: 0 top-left, 1 top-right,
// 2 bottom-right, 3 bottom-left; -1 when none is.
int red_corner(const std::filesystem::path& file, int page);
// Whether the pixel row `fraction` of the way down page `page` (rendered at
// 1 pixel per point) is white across the page.
bool white_row(const std::filesystem::path& file, int page, double fraction);

// Writes `document` with qpdf, encrypted (AES-256) with these passwords and
// with page assembly and every change forbidden.
void write_restricted(const std::filesystem::path& in, const std::filesystem::path& out,
                      const std::string& user, const std::string& owner);

// The visible text of every page of a file, read through the engine under
// a DocId of its own that is closed again afterwards.
std::vector<std::u32string> page_texts(DirectEngine& e, const std::filesystem::path& file);
// The same for an open document.
std::vector<std::u32string> open_page_texts(DirectEngine& e, DocId doc, uint32_t count);

// Every name in `folder`.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace brisvel::testing
