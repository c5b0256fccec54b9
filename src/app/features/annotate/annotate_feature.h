// Annotating: the drawing tools (pen, rectangle, ellipse, note) and their
// strokes, markup of the selected text, undo, and reading the text of the
// note under a click.
#pragma once

#include <cstdint>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class AnnotateFeature final : public Feature {
 public:
  enum class Tool : uint8_t { Pen = 0, Rectangle = 1, Ellipse = 2, Note = 3, None = 11 };

  AnnotateFeature(FeatureHost& host, FeatureRoutes& routes);

  Tool tool() const { return tool_; }

  CommandId tool_command() const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool click(const PagePoint& point) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  void put_down_tool() override { tool_ = Tool::None; }

 private:
  // Picks `tool`, or puts it down when it is the current one.
  void set_tool(Tool tool);
  void markup_selection(uint8_t variant);
  // The active tab is Ready and its permissions allow annotating; says why not.
  bool may_annotate_active();

  FeatureHost& host_;
  Tool tool_ = Tool::None;
};

}  // namespace brisvel
