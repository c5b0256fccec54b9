// Saving a copy: "Save as" and the output step every file-writing command ends
// with (ask where, then run the tool job). The job's result comes back through
// App's tool-job route, which every tool job shares.
#pragma once

#include <optional>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

// The output step every file-writing command ends with: the save or folder
// dialog, then the job. An output that belongs to no tab (doc 0: merging files
// from disk) runs without one; otherwise the tab must still be open when the
// dialog returns.
void run_output_step(FeatureHost& host, PendingOutput output);

class SaveFeature final : public Feature {
 public:
  SaveFeature(FeatureHost& host, FeatureRoutes& routes);

 private:
  void save_as();
  // Asks for the output path of the pending output and starts its job.
  void run_output_step();

  FeatureHost& host_;
  std::optional<PendingOutput> pending_output_;
};

}  // namespace brisvel
