// Whole-document tools: the jobs RunTool carries and the answer that ends each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "protocol/print_target.h"
#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

// Where AssemblePages takes pages from: an open document with its unsaved
// changes, or a file on disk opened for the job without a password.
struct FromDocument {
  DocId doc = 0;
  friend bool operator==(const FromDocument&, const FromDocument&) = default;
};
struct FromFile {
  std::filesystem::path path;
  friend bool operator==(const FromFile&, const FromFile&) = default;
};
using PageSource = std::variant<FromDocument, FromFile>;
// Pages of one source in output order; an empty list means every page.
struct AssembleItem {
  PageSource source;
  std::vector<uint32_t> pages;
  friend bool operator==(const AssembleItem&, const AssembleItem&) = default;
};
// A page of the new document and its quarter turns, positive clockwise.
struct PageTurn {
  uint32_t page = 0;
  int32_t quarter_turns = 0;
  friend bool operator==(const PageTurn&, const PageTurn&) = default;
};

struct AssemblePages {
  std::vector<AssembleItem> items;
  std::vector<PageTurn> turns;
  std::filesystem::path output;
};
struct SplitDocument {
  DocId doc = 0;
  uint32_t pages_per_file = 1;
  std::filesystem::path folder;
  std::string stem;
};
struct ExportImages {
  DocId doc = 0;
  std::vector<uint32_t> pages;  // in the order given, duplicates kept
  std::filesystem::path folder;
  std::string stem;
  uint32_t dpi = 150;
  bool jpeg = false;
};
struct ExportText {
  DocId doc = 0;
  std::vector<uint32_t> pages;
  std::filesystem::path output;
};
struct SaveAs {
  DocId doc = 0;
  std::filesystem::path path;
};
struct AddPassword {
  DocId doc = 0;
  std::string password;  // exactly as typed
  std::filesystem::path output;
};
struct RemovePassword {
  DocId doc = 0;
  std::filesystem::path output;
};
struct MakeSmaller {
  DocId doc = 0;
  std::filesystem::path output;
};
struct RecognizeTextToFile {
  DocId doc = 0;
  std::filesystem::path output;
};
struct SignDocument {
  DocId doc = 0;
  std::string thumbprint;  // the certificate's SHA-1, 40 hex digits
  std::filesystem::path output;
  bool visible = false;
  uint32_t page = 0;
  float x = 0, y = 0, w = 0, h = 0;  // display points
  bool timestamp = false;
  // The PKCS#12 file holding the certificate and its key, and the password
  // that opens it: in memory only, wiped once the job has read the file.
  std::filesystem::path certificate_file;
  std::string password;
  // Timestamp authorities asked in this order (http or https only).
  std::vector<std::string> timestamp_urls;
};
struct ResizePages {
  DocId doc = 0;
  float width = 0, height = 0;  // points
  std::filesystem::path output;
};
struct PrintDocument {
  DocId doc = 0;
  std::vector<uint32_t> pages;  // in print order, duplicates printed again
  std::filesystem::path path;   // the print job's document name
  // The printer the dialog chose; the job uses it and lets it go when done.
  std::shared_ptr<PrintTarget> target;
};

// The index of each alternative is its ToolKind.
using ToolJob =
    protocol_detail::VariantOf<BRISVEL_TOOL_KINDS(BRISVEL_KIND_LIST_ENTRY) protocol_detail::ListEnd>;

// A failure message, or the files produced (empty for a print job).
using ToolResult = std::variant<Message, std::vector<std::filesystem::path>>;

struct RunTool {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Kill,
                                          Changes::Nothing};
  ToolJob job;
  JobId job_id = 0;
};

struct ToolFinished {
  JobId job_id = 0;
  ToolResult result;
  // Why the job failed; empty when it did not, or when nothing more is known.
  Cause cause = {};
};

}  // namespace brisvel
