#include "app/features/export/export_feature.h"

#include "app/feature_routes.h"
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
  if (may_copy(tab->permissions)) return tab->doc_id;
  host_.show_toast(std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                  "This document is restricted from this action by a password")));
  return std::nullopt;
}

}  // namespace brisvel
