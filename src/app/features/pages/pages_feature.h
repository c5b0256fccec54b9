// Page organisation from the window: the prompts of extract, delete, rotate,
// split and insert; both merges; the page-size pop-up; the crop tool and its
// pop-up. What each sends is built by the plain functions of page_prompts and
// page_choices; this class only asks the window and routes.
#pragma once

#include <optional>

#include "app/feature.h"
#include "app/prompt/tool_prompt.h"

namespace brisvel {

class FeatureRoutes;
struct MenuModel;

// The active tab when it is Ready and its permissions allow organising pages
// (moving a page, editing bookmarks); otherwise null, with a toast saying why
// when the permissions are what stops it.
Tab* organisable_tab(FeatureHost& host);

class PagesFeature final : public Feature {
 public:
  PagesFeature(FeatureHost& host, FeatureRoutes& routes);

  bool crop_tool() const { return crop_tool_; }

  CommandId tool_command() const override { return crop_tool_ ? command::kCrop : 0; }
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  void put_down_tool() override { crop_tool_ = false; }

  // The rectangle a crop drag left, in display points of one page.
  struct CropRect {
    DocId doc = 0;
    uint32_t page = 0;
    RectF rect;
  };
  // The crop drag ended: asks which pages, then sends the crop.
  void crop_drawn(CropRect rect);

 private:
  // The active tab when it is Ready and allows page organisation; a toast
  // says why not when it does not.
  Tab* organisable_tab();
  void open_page_prompt(Prompt (*make)(DocId doc, uint32_t current_page));
  void insert_pdf();
  void merge_open();
  void merge_files();
  // A refusal becomes a toast; an output goes to the output step.
  void start_output(ToolPromptResult result);
  void change_page_size();
  void toggle_crop_tool();
  void crop_popup();

  FeatureHost& host_;
  bool crop_tool_ = false;
  std::optional<CropRect> pending_crop_;
};

}  // namespace brisvel
