// Text recognition from the window's side: the command sends the request for
// the active document, and the app counts as waiting for the engine until the
// run's last notice, so a scripted run can wait for it to finish.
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

TEST(RecognitionProgress, OnlyThePageCountNoticeIsProgress) {
  const struct {
    std::string notice;
    bool is_progress;
  } cases[] = {
      {progress(" 3 / 12"), true},
      {progress(" 1 / 1"), true},
      {progress(""), false},  // the toast the command itself shows
      {progress(" 3 / "), false},
      {progress(" x / 2"), false},
      {progress(" / 2"), false},
      {std::string(tr("글자를 인식했습니다", "Text recognized")) + ": 1 (3)", false},
      {std::string(tr("인식된 글자가 없습니다", "No text was recognized")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_recognition_progress(c.notice), c.is_progress) << c.notice;
}

struct RecognizeFixture : ::testing::Test, testing::AppHarness {
  RecognizeFixture() { app.set_client(1000, 800, 1); }
};

TEST_F(RecognizeFixture, TheCommandRecognisesTheActiveDocumentAndWaitsForItsLastNotice) {
  open_ready("/d/scan.pdf", 3);
  const DocId doc = app.tabs().back()->doc_id;
  pushed();
  EXPECT_FALSE(app.waiting_for_engine());
  app.run_command(command::kRecognizeText);
  const auto sent = requests_of<RecognizeText>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].doc, doc);
  EXPECT_EQ(app.toast(), std::optional<std::string>(progress("")));
  EXPECT_TRUE(app.waiting_for_engine());

  deliver(Notice{progress(" 1 / 2")});
  EXPECT_TRUE(app.waiting_for_engine());
  const std::string done = std::string(tr("글자를 인식했습니다", "Text recognized")) + ": 2 (40)";
  deliver(Notice{done});
  EXPECT_FALSE(app.waiting_for_engine());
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
