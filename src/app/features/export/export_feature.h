// "Save as JPG images…", "Save as PNG images…" and "Save as text…": the copy
// permission is checked, then the page prompt opens. Its answer leaves the
// output step that the save feature runs.
#pragma once

#include "app/feature.h"
#include "app/features/export/export_prompts.h"

namespace brisvel {

class FeatureRoutes;

class ExportFeature final : public Feature {
 public:
  ExportFeature(FeatureHost& host, FeatureRoutes& routes);

 private:
  // The active document's id when it is Ready and may be copied from; the
  // refusal is shown otherwise.
  std::optional<DocId> exportable_document();

  FeatureHost& host_;
};

}  // namespace brisvel
