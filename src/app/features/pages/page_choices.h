// The page tools that start without a prompt: both merges, the page-size
// pop-up and the crop pop-up. Plain data in, the job and its output step out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/menu_model.h"
#include "app/prompt/tool_prompt.h"
#include "protocol/permissions.h"

namespace brisvel {

// What "Merge all open documents" needs of one tab.
struct MergeCandidate {
  DocId doc = 0;
  std::filesystem::path path;
  bool ready = false;  // only a Ready tab has a document on the engine
  Permissions permissions = 0;
};

// One item per Ready tab, in tab order; the name offered is the first one's.
// Fewer than two Ready tabs, or one that forbids assembling, is refused.
ToolPromptResult merge_open_documents(std::span<const MergeCandidate> tabs);
// One item per file, in the order the dialog gave them.
ToolPromptResult merge_files(std::vector<std::filesystem::path> files);

struct PagePreset {
  std::string_view name;
  float width = 0, height = 0;  // points, upright
};
std::span<const PagePreset> page_presets();
// Whether more than half of the pages are wider than tall: the pop-up then
// offers every preset turned.
bool mostly_landscape(std::span<const PageSize> sizes);
// "A4  (210 × 297 mm)", or turned "A4  (297 × 210 mm, landscape)".
std::string preset_label(const PagePreset& preset, bool landscape);
// The pop-up's choices, numbered from 1 in table order.
MenuModel page_size_menu(bool landscape);
// The job of choice `number` (as page_size_menu numbers it); none for another number.
std::optional<PromptOutput> resize_output(DocId doc, const PromptDocument& document,
                                          uint32_t number, bool landscape);

// "Crop this page" (1) and "Crop every page the same way" (2).
MenuModel crop_menu();

}  // namespace brisvel
