// The redact tool: each rectangle dragged on a page is sent to the engine,
// which turns that page into a picture with the area blacked out. The tool
// stays in hand for the next area until it is put down.
#pragma once

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class RedactFeature final : public Feature {
 public:
  RedactFeature(FeatureHost& host, FeatureRoutes& routes);

  bool tool() const { return tool_; }

  CommandId tool_command() const override { return tool_ ? command::kRedact : 0; }
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  void put_down_tool() override { tool_ = false; }

 private:
  void toggle_tool();

  FeatureHost& host_;
  bool tool_ = false;
};

}  // namespace brisvel
