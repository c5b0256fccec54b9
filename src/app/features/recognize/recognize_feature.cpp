#include "app/features/recognize/recognize_feature.h"

#include "app/feature_routes.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

std::string_view progress_text() { return tr("글자 인식 중…", "Recognizing text…"); }

}  // namespace

bool is_recognition_progress(std::string_view notice) {
  const std::string_view progress = progress_text();
  if (!notice.starts_with(progress)) return false;
  notice.remove_prefix(progress.size());
  // " k / K" with k and K digits.
  const size_t slash = notice.find(" / ");
  if (!notice.starts_with(' ') || slash == std::string_view::npos || slash < 2) return false;
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(notice.substr(1, slash - 1)) && digits(notice.substr(slash + 3));
}

RecognizeFeature::RecognizeFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kRecognizeText, [this] { recognize(); });
  routes.on_event<Notice>([this](Notice& notice) {
    if (running_ && !is_recognition_progress(notice.text)) running_.reset();
  });
}

void RecognizeFeature::recognize() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  running_ = tab->doc_id;
  host_.push(RecognizeText{tab->doc_id});
  host_.show_toast(std::string(progress_text()));
}

void RecognizeFeature::tab_closing(DocId doc) {
  // A closed document's request is dropped by the engine without an answer.
  if (running_ == doc) running_.reset();
}

}  // namespace brisvel
