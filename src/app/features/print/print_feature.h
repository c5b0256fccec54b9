// Printing the active document: the print-permission check, the system print
// dialog (through UiHost) and the PrintDocument job. The toast that ends the
// job comes from App's tool-job route.
#pragma once

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class PrintFeature final : public Feature {
 public:
  PrintFeature(FeatureHost& host, FeatureRoutes& routes);

 private:
  void print_active_document();

  FeatureHost& host_;
};

}  // namespace brisvel
