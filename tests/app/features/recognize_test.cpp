// Text recognition from the window's side: the command sends the request for
// the active document, and the app counts as waiting for the engine until the
// engine is done with that request, so a scripted run can wait for it to finish.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/recognize/recognize_feature.h"
#include "fake_host.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

std::string progress(const std::string& rest) {
  return std::string(tr("글자 인식 중…", "Recognizing text…")) + rest;
}

struct RecognizeFixture : ::testing::Test, testing::AppHarness {
  RecognizeFixture() { app.set_client(1000, 800, 1); }
};

TEST_F(RecognizeFixture, TheCommandRecognisesTheActiveDocumentAndWaitsForItsAnswer) {
  open_ready("/d/scan.pdf", 3);
  const DocId doc = app.tabs().back()->doc_id;
  pushed();
  EXPECT_FALSE(app.waiting_for_engine());
  app.run_command(command::kRecognizeText);
  const auto sent = requests_of<RecognizeText>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].doc, doc);
  EXPECT_NE(sent[0].id, 0u);
  EXPECT_EQ(app.toast(), std::optional<std::string>(progress("")));
  EXPECT_TRUE(app.waiting_for_engine());

  deliver(Notice{progress(" 1 / 2"), {}, sent[0].id});
  EXPECT_TRUE(app.waiting_for_engine());
  // Notices of other work, and other requests' answers, end nothing.
  deliver(Notice{"Saved"});
  deliver(RequestAnswered{sent[0].id + 1});
  EXPECT_TRUE(app.waiting_for_engine());
  EXPECT_TRUE(app.feature<RecognizeFeature>()->running());
  const std::string done = std::string(tr("글자를 인식했습니다", "Text recognized")) + ": 2 (40)";
  deliver(Notice{done, {}, sent[0].id});
  deliver(RequestAnswered{sent[0].id});
  EXPECT_FALSE(app.waiting_for_engine());
  EXPECT_FALSE(app.feature<RecognizeFeature>()->running());
  EXPECT_EQ(app.toast(), std::optional<std::string>(done));
}

TEST_F(RecognizeFixture, ClosingTheTabEndsTheWait) {
  open_ready("/d/scan.pdf", 1);
  app.run_command(command::kRecognizeText);
  ASSERT_TRUE(app.waiting_for_engine());
  app.run_command(command::kCloseTab);
  EXPECT_FALSE(app.waiting_for_engine());
}

}  // namespace
}  // namespace brisvel
