// "Recognize text (OCR)": asks the engine to recognise the active document's
// pages without text, in place. The engine answers with page-by-page notices
// and a last one that says how it went, then with the RequestAnswered that
// ends the run.
#pragma once

#include <optional>
#include <string_view>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class RecognizeFeature final : public Feature {
 public:
  RecognizeFeature(FeatureHost& host, FeatureRoutes& routes);

  bool running() const { return running_.has_value(); }
  void tab_closing(DocId doc) override;

 private:
  void recognize();

  FeatureHost& host_;
  // The run asked for, until the engine is done with it.
  struct Run {
    DocId doc = 0;
    RequestId id = 0;
  };
  std::optional<Run> running_;
};

}  // namespace brisvel
