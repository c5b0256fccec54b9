// Test documents with an outline, built with qpdf's object model so the tests
// do not read their fixtures through the code they check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisvel::testing {

struct FixtureBookmark {
  FixtureBookmark(std::string title, int page = -1, std::string uri = {},
                  std::vector<FixtureBookmark> children = {}, bool coloured = false)
      : title(std::move(title)), page(page), uri(std::move(uri)), children(std::move(children)),
        coloured(coloured) {}
  std::string title;  // bytes of the PDF string, as written
  int page;           // -1: no destination
  std::string uri;    // non-empty: a web link action instead of a page
  std::vector<FixtureBookmark> children;
  bool coloured;  // /C [1 0 0] and /F 2
};

struct FixtureOutline {
  std::vector<FixtureBookmark> top;
  // The last top-level item's /Next points back at the first.
  bool sibling_loop = false;
  // /Rotate 90 on the root of the page tree, inherited by every page.
  bool inherited_rotate_90 = false;
};

// `pages` pages of 612 x 792 with `outline`, written to `path`.
void write_outlined_pdf(const std::filesystem::path& path, int pages, const FixtureOutline& outline);

// What qpdf reads back of a file's outline: title (UTF-8), depth and page per
// item in pre-order, and the destination array or action kept.
struct ReadBookmark {
  std::string title;
  int depth = 0;
  int page = -1;
  std::string dest;    // the /Dest array unparsed, e.g. "[ 3 0 R /XYZ null 792 null ]"
  std::string action;  // the /A's /S, e.g. "/URI"
  bool coloured = false;
};
struct ReadOutline {
  bool has_outlines = false;
  std::vector<ReadBookmark> items;
  // Every object of the file unparsed, to look for leftovers.
  std::string all_objects;
};
ReadOutline read_outline_with_qpdf(const std::filesystem::path& path);

}  // namespace brisvel::testing
