/*
 * Builds the page tools that need no prompt: merging the Ready tabs or chosen files, the page-size
 * pop-up with its resize job, and the crop pop-up. Merges and resizes produce an AssemblePages or
 * ResizePages job that pdf_copy_output wraps with its output step, while a refusal comes back as
 * PromptRefused with its message. The preset table is the one list behind the menu labels, the
 * menu numbers and resize_output.
 */
#include "app/features/pages/page_choices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/menu_model.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// Upright sizes in points; menus number these from 1 in this order, and resize_output looks them
// up by that same number.
constexpr std::array<PagePreset, 6> kPresets{{
    {"A4", 595.28f, 841.89f},
    {"A3", 841.89f, 1190.55f},
    {"A5", 419.53f, 595.28f},
    {"B5 (JIS)", 515.91f, 728.5f},
    {"Letter", 612, 792},
    {"Legal", 612, 1008},
}};

// Points to whole millimetres at 72 points and 25.4 mm per inch, rounded to nearest: 595.28 points
// gives 210.
std::string millimetres(float points) {
  return std::to_string(static_cast<long>(std::lround(points / 72.0 * 25.4)));
}

PromptRefused restricted() {
  return {restricted_by_password().message};
}

}  // namespace

ToolPromptResult merge_open_documents(std::span<const MergeCandidate> tabs) {
  AssemblePages job;
  const MergeCandidate* first = nullptr;
  for (const MergeCandidate& tab : tabs) {
    // A tab that is not Ready is skipped, but any Ready tab that forbids assembling refuses the
    // whole merge.
    if (!tab.ready) continue;
    if (!may_assemble(tab.permissions)) return restricted();
    // The first Ready tab owns the job and gives the output its name.
    if (!first) first = &tab;
    job.items.push_back(AssembleItem{FromDocument{tab.doc}, {}});
  }
  // Counted after skipping, so two tabs with one still loading are refused.
  if (job.items.size() < 2)
    return PromptRefused{std::string(tr("문서를 두 개 이상 열어야 합칠 수 있습니다",
                                        "Open at least two documents to merge them"))};
  return pdf_copy_output(first->doc, PromptDocument{0, first->path}, tr("합침", "merged"),
                         std::move(job));
}

ToolPromptResult merge_files(std::vector<std::filesystem::path> files) {
  // An empty list or a single file is refused.
  if (files.size() < 2)
    return PromptRefused{std::string(tr("PDF 를 두 개 이상 골라 주세요", "Choose at least two PDFs"))};
  AssemblePages job;
  for (const auto& file : files) job.items.push_back(AssembleItem{FromFile{file}, {}});
  // No tab stands behind these files: the job belongs to no document.
  return pdf_copy_output(0, PromptDocument{0, files.front()}, tr("합침", "merged"),
                         std::move(job));
}

std::span<const PagePreset> page_presets() { return kPresets; }

bool mostly_landscape(std::span<const PageSize> sizes) {
  const auto wide = std::count_if(sizes.begin(), sizes.end(),
                                  [](const PageSize& s) { return s.w > s.h; });
  // Strictly more than half: with 4 pages, 2 wide ones give 4 > 4, false, and 3 give true; no
  // pages gives false.
  return static_cast<size_t>(wide) * 2 > sizes.size();
}

std::string preset_label(const PagePreset& preset, bool landscape) {
  const float w = landscape ? preset.height : preset.width;
  const float h = landscape ? preset.width : preset.height;
  std::string label = std::string(preset.name) + "  (" + millimetres(w) + " × " + millimetres(h) +
                      " mm";
  if (landscape) label += tr(", 가로", ", landscape");
  return label + ")";
}

MenuModel page_size_menu(bool landscape) {
  MenuModel menu;
  for (uint32_t i = 0; i < kPresets.size(); ++i)
    menu.items.push_back(menu_choice(i + 1, preset_label(kPresets[i], landscape)));
  return menu;
}

std::optional<PromptOutput> resize_output(DocId doc, const PromptDocument& document,
                                          uint32_t number, bool landscape) {
  // number is 1-based, so 0 or anything past the table gives none.
  if (number < 1 || number > kPresets.size()) return std::nullopt;
  const PagePreset& preset = kPresets[number - 1];
  // The name up to its first blank, untranslated: "B5 (JIS)" names a file "B5".
  const std::string_view suffix = preset.name.substr(0, preset.name.find(' '));
  // Width and height swap for landscape just as preset_label swaps them, so the job makes the size
  // the chosen label showed.
  ResizePages job{doc, landscape ? preset.height : preset.width,
                  landscape ? preset.width : preset.height, {}};
  return pdf_copy_output(doc, document, suffix, std::move(job));
}

MenuModel crop_menu() {
  MenuModel menu;
  menu.items.push_back(menu_choice(1, std::string(tr("이 쪽만 자르기", "Crop this page"))));
  menu.items.push_back(menu_choice(2, std::string(tr("모든 쪽을 같은 자리로 자르기",
                                                "Crop every page the same way"))));
  return menu;
}

}  // namespace brisvel
