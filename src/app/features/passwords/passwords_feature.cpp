/*
 * Routes the two password commands, both only for a Ready active tab. Adding checks
 * may_change_password itself and opens the protect prompt. Removing builds the output at once and
 * either shows its refusal as a toast or sends it to the output step.
 */
#include "app/features/passwords/passwords_feature.h"

#include "app/feature_routes.h"
#include "app/features/passwords/protect_prompt.h"
#include "app/features/save/save_feature.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"

namespace brisvel {

PasswordsFeature::PasswordsFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kAddPassword, [this] { add_password(); });
  routes.on_command(command::kRemovePassword, [this] { remove_password(); });
}

void PasswordsFeature::add_password() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  if (!may_change_password(tab->permissions))
    return host_.show_toast(restricted_by_password().message);
  host_.open_prompt(make_protect_prompt(tab->doc_id));
}

void PasswordsFeature::remove_password() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  // The permission check for removal lies in remove_password_output, which answers with a refusal.
  ToolPromptResult result = remove_password_output(
      tab->doc_id, PromptDocument{tab->view.page_count(), tab->path}, tab->permissions);
  if (auto* refused = std::get_if<PromptRefused>(&result))
    return host_.show_toast(refused->message);
  run_output_step(host_, std::move(std::get<PromptOutput>(result).output));
}

}  // namespace brisvel
