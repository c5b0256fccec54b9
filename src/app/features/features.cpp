#include "app/features/features.h"

#include "app/features/annotate/annotate_feature.h"
#include "app/features/export/export_feature.h"
#include "app/features/find/find_feature.h"
#include "app/features/pages/pages_feature.h"
#include "app/features/passwords/passwords_feature.h"
#include "app/features/print/print_feature.h"
#include "app/features/recognize/recognize_feature.h"
#include "app/features/save/save_feature.h"
#include "app/features/selection/selection_feature.h"
#include "app/features/smaller/smaller_feature.h"
#include "app/features/stamps/stamps_feature.h"
#include "app/features/text_edit/text_edit_feature.h"
#include "app/features/side_panel/side_panel_feature.h"
#include "app/features/view/view_feature.h"

namespace brisvel {

std::vector<std::unique_ptr<Feature>> make_features(FeatureHost& host, FeatureRoutes& routes,
                                                    SettingsStore& settings) {
  std::vector<std::unique_ptr<Feature>> features;
  // An open live text edit takes presses, text and the composition before anyone.
  features.push_back(std::make_unique<TextEditFeature>(host, routes));
  // Find hits are painted under the selection.
  features.push_back(std::make_unique<FindFeature>(host, routes));
  // A current tool takes presses before text selection, and selection before panning.
  features.push_back(std::make_unique<PagesFeature>(host, routes));
  features.push_back(std::make_unique<AnnotateFeature>(host, routes));
  features.push_back(std::make_unique<StampsFeature>(host, routes));
  features.push_back(std::make_unique<SelectionFeature>(host, routes));
  features.push_back(std::make_unique<SaveFeature>(host, routes));
  features.push_back(std::make_unique<ExportFeature>(host, routes));
  features.push_back(std::make_unique<PrintFeature>(host, routes));
  features.push_back(std::make_unique<RecognizeFeature>(host, routes));
  features.push_back(std::make_unique<SmallerFeature>(host, routes));
  features.push_back(std::make_unique<PasswordsFeature>(host, routes));
  features.push_back(std::make_unique<ViewFeature>(host, routes));
  // Painted over the bars' layer, beside the panes.
  features.push_back(std::make_unique<SidePanelFeature>(host, routes, settings));
  return features;
}

}  // namespace brisvel
