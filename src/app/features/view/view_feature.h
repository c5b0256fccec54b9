// Moving around a document with the keyboard and the pointer: the scroll
// keys, dragging a page to pan (a press let go without a drag is a click on
// the page, for the features to take), and dragging a scroll thumb. Zoom, view modes and the wheel are App's
// own: the window and start-up call them directly.
#pragma once

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class ViewFeature final : public Feature {
 public:
  ViewFeature(FeatureHost& host, FeatureRoutes& routes);

  std::unique_ptr<Gesture> press(const PointerPress& press) override;

 private:
  void scroll_key(ScrollKey key);

  FeatureHost& host_;
};

}  // namespace brisvel
