/*
 * Starts every file-writing job from one pending output. "Save as" and each PromptOutput answer
 * fill the single pending slot, and run_output_step empties it before acting. The free function
 * then asks the host for a path, copies the tab's edits and password into the job context, and
 * hands the job to the host.
 */
#include "app/features/save/save_feature.h"

#include "app/feature_routes.h"
#include "app/ui_host.h"
#include "i18n/tr.h"

namespace brisvel {

SaveFeature::SaveFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kSaveAs, [this] { save_as(); });
  routes.on_command(command::kOutputStep, [this] { run_output_step(); });
  // Every tool prompt ends in an output step.
  routes.on_answer<PromptOutput>([this](PromptOutput& output) {
    pending_output_ = std::move(output.output);
    run_output_step();
  });
}

void SaveFeature::save_as() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  PendingOutput output;
  output.doc = tab->doc_id;
  output.proposed = output_path(tab->path, tr("수정", "edited"));
  output.extension = "pdf";
  output.open_result = true;
  output.replace_tab = true;
  // "Save as" writes a PDF next to the tab's path with an "edited" name, opens the result and
  // replaces the tab with it.
  output.job = SaveAs{tab->doc_id, {}};
  pending_output_ = std::move(output);
  run_output_step();
}

void run_output_step(FeatureHost& host, PendingOutput output) {
  const auto path = host.host().ask_output_path(output_dialog_setup(output));
  if (!path) return;
  // For an output with doc 0 the edits and result password stay at these defaults.
  JobContext context{output.open_result, output.replace_tab, output.doc, 0, std::nullopt};
  if (output.doc != 0) {
    // The dialog ran a nested event loop: the tab may be gone.
    Tab* tab = host.tab_by_doc(output.doc);
    if (!tab) return;
    context.edits = tab->edits;
    context.result_password = tab->password;
  }
  // The job gets the chosen path only after the tab check, so a tab that closed during the dialog
  // starts nothing.
  host.run_tool(with_output_path(std::move(output.job), *path), context);
}

void SaveFeature::run_output_step() {
  if (!pending_output_) return;
  // The output is taken out and cleared before the dialog runs. A route that fires inside the
  // dialog's event loop then finds nothing pending and cannot start the same output a second time.
  PendingOutput output = std::move(*pending_output_);
  pending_output_.reset();
  brisvel::run_output_step(host_, std::move(output));
}

}  // namespace brisvel
