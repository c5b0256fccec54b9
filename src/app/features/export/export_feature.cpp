/*
 * Sends the three export commands to their prompts once the active document passes the check. JPG
 * and PNG share one lambda that differs only in the format.
 */
#include "app/features/export/export_feature.h"

#include "app/feature_routes.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"

namespace brisvel {

ExportFeature::ExportFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  const auto images = [this](ImageFormat format) {
    if (auto doc = exportable_document()) host_.open_prompt(make_save_images_prompt(*doc, format));
  };
  routes.on_command(command::kSaveJpg, [images] { images(ImageFormat::Jpeg); });
  routes.on_command(command::kSavePng, [images] { images(ImageFormat::Png); });
  routes.on_command(command::kSaveText, [this] {
    if (auto doc = exportable_document()) host_.open_prompt(make_save_text_prompt(*doc));
  });
}

std::optional<DocId> ExportFeature::exportable_document() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return std::nullopt;
  // A Ready tab without copy permission shows the refusal toast. A missing or unready tab returns
  // nothing without a message.
  if (may_copy(tab->permissions)) return tab->doc_id;
  host_.show_toast(restricted_by_password().message);
  return std::nullopt;
}

}  // namespace brisvel
