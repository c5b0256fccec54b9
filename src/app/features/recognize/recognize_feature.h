// "Recognize text (OCR)": asks the engine to recognise the active document's
// pages without text, in place. The engine answers with page-by-page notices
// and a last one that says how it went; until that one arrives the feature
// counts as busy, so whoever waits for the engine waits for the run too.
#pragma once

#include <optional>
#include <string_view>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

// Whether a notice reports a page of a run in progress ("Recognizing text…
// 3 / 12") rather than its end.
bool is_recognition_progress(std::string_view notice);

class RecognizeFeature final : public Feature {
 public:
  RecognizeFeature(FeatureHost& host, FeatureRoutes& routes);

  bool busy() const override { return running_.has_value(); }
  void tab_closing(DocId doc) override;

 private:
  void recognize();

  FeatureHost& host_;
  // The document a run was asked for, until its last notice.
  std::optional<DocId> running_;
};

}  // namespace brisvel
