/*
 * Wires the make-smaller command. On a Ready active tab whose permissions allow changes, it builds
 * a MakeSmaller job for that document and runs the shared copy-output step under the smaller
 * label. A restricted document gets the password-restriction toast instead.
 */
#include "app/features/smaller/smaller_feature.h"

#include "app/feature_routes.h"
#include "app/features/save/save_feature.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"

namespace brisvel {

SmallerFeature::SmallerFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kMakeSmaller, [this] { make_smaller(); });
}

void SmallerFeature::make_smaller() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  // The restriction is checked before the save dialog, so a refused document never asks for a file
  // name.
  if (!may_modify(tab->permissions))
    return host_.show_toast(restricted_by_password().message);
  const PromptDocument document{tab->view.page_count(), tab->path};
  PromptOutput step =
      pdf_copy_output(tab->doc_id, document, tr("줄임", "smaller"), MakeSmaller{tab->doc_id, {}});
  run_output_step(host_, std::move(step.output));
}

}  // namespace brisvel
