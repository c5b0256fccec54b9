// Stamping from the window: the page-number position pop-up, the stamp prompt
// for numbers, header and watermark, and the insert-image tool with its file
// dialog and drag. What is sent is built by the plain functions of
// stamp_prompt; this class only asks the window and routes.
#pragma once

#include <filesystem>
#include <optional>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class StampsFeature final : public Feature {
 public:
  StampsFeature(FeatureHost& host, FeatureRoutes& routes);

  // The image the insert-image tool will place; the tool is in hand while set.
  const std::optional<std::filesystem::path>& pending_image() const { return pending_image_; }

  CommandId tool_command() const override { return pending_image_ ? command::kInsertImage : 0; }
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  void put_down_tool() override;

  // The drag ended on a page: sends the image when the rectangle is large
  // enough, and the tool is put down either way.
  void image_rect_drawn(DocId doc, uint32_t page, RectF rect);

 private:
  // The active tab when it is Ready and may be changed; a toast says why not
  // when it may not.
  Tab* editable_tab();
  void page_numbers();
  void open_stamp_prompt(uint8_t position);
  void choose_image();

  FeatureHost& host_;
  std::optional<std::filesystem::path> pending_image_;
};

}  // namespace brisvel
