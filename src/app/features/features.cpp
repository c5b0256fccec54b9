#include "app/features/features.h"

#include "app/features/annotate/annotate_feature.h"
#include "app/features/compare/compare_feature.h"
#include "app/features/export/export_feature.h"
#include "app/features/find/find_feature.h"
#include "app/features/forms/forms_feature.h"
#include "app/features/pages/pages_feature.h"
#include "app/features/passwords/passwords_feature.h"
#include "app/features/presentation/presentation_feature.h"
#include "app/features/print/print_feature.h"
#include "app/features/recognize/recognize_feature.h"
#include "app/features/redact/redact_feature.h"
#include "app/features/save/save_feature.h"
#include "app/features/selection/selection_feature.h"
#include "app/features/side_by_side/side_by_side_feature.h"
#include "app/features/side_panel/side_panel_feature.h"
#include "app/features/sign/sign_feature.h"
#include "app/features/smaller/smaller_feature.h"
#include "app/features/stamps/stamps_feature.h"
#include "app/features/start/start_feature.h"
#include "app/features/text_edit/text_edit_feature.h"
#include "app/features/update/update_feature.h"
#include "app/features/view/view_feature.h"

namespace brisvel {

std::vector<std::unique_ptr<Feature>> make_features(FeatureHost& host, FeatureRoutes& routes,
                                                    SettingsStore& settings) {
  std::vector<std::unique_ptr<Feature>> features;
  // An open live text edit takes presses, text and the composition before anyone.
  features.push_back(std::make_unique<TextEditFeature>(host, routes));
  // A presentation takes every press in a pane: a click steps to the next page.
  features.push_back(std::make_unique<PresentationFeature>(host, routes));
  auto side_by_side = std::make_unique<SideBySideFeature>(host, routes, settings);
  // Find hits and comparison marks are painted under the selection.
  features.push_back(std::make_unique<FindFeature>(host, routes));
  features.push_back(std::make_unique<CompareFeature>(host, routes, *side_by_side));
  // A current tool takes presses before text selection, and selection before panning.
  features.push_back(std::make_unique<PagesFeature>(host, routes));
  features.push_back(std::make_unique<AnnotateFeature>(host, routes));
  features.push_back(std::make_unique<StampsFeature>(host, routes));
  features.push_back(std::make_unique<RedactFeature>(host, routes));
  // With no tool in hand a press on a page goes to the form first; the
  // selection still starts from the same press.
  features.push_back(std::make_unique<FormsFeature>(host, routes));
  features.push_back(std::make_unique<SelectionFeature>(host, routes));
  features.push_back(std::make_unique<SaveFeature>(host, routes));
  features.push_back(std::make_unique<ExportFeature>(host, routes));
  features.push_back(std::make_unique<PrintFeature>(host, routes));
  features.push_back(std::make_unique<RecognizeFeature>(host, routes));
  features.push_back(std::make_unique<SmallerFeature>(host, routes));
  features.push_back(std::make_unique<PasswordsFeature>(host, routes));
  features.push_back(std::make_unique<SignFeature>(host, routes, settings));
  features.push_back(std::make_unique<ViewFeature>(host, routes));
  // Painted over the bars' layer, beside the panes.
  features.push_back(std::make_unique<SidePanelFeature>(host, routes, settings));
  features.push_back(std::make_unique<StartFeature>(host, routes, settings));
  features.push_back(std::make_unique<UpdateFeature>(host, routes, settings));
  // The divider and the active pane's bar.
  features.push_back(std::move(side_by_side));
  return features;
}

}  // namespace brisvel
