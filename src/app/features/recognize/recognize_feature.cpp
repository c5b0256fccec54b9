/*
 * Starts OCR on the active Ready document by pushing RecognizeText and keeps the request in
 * running_. The RequestAnswered handler clears it when the matching id answers, and tab_closing
 * clears it when that document closes.
 */
#include "app/features/recognize/recognize_feature.h"

#include "app/feature_routes.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

std::string_view progress_text() { return tr("글자 인식 중…", "Recognizing text…"); }

}  // namespace

RecognizeFeature::RecognizeFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kRecognizeText, [this] { recognize(); });
  routes.on_event<RequestAnswered>([this](RequestAnswered& answered) {
    if (running_ && running_->id == answered.id) running_.reset();
  });
}

void RecognizeFeature::recognize() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  // A new run replaces any earlier one, so only the latest request's answer clears running_.
  running_ = Run{tab->doc_id, host_.push(RecognizeText{tab->doc_id})};
  host_.show_toast(std::string(progress_text()));
}

void RecognizeFeature::tab_closing(DocId doc) {
  // The run of a closed document is of no interest any more.
  if (running_ && running_->doc == doc) running_.reset();
}

}  // namespace brisvel
