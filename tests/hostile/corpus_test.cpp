// Every file of the shared corpus goes through what a reader does with it, and
// the outcome is held against the manifest: what should open opens with its
// pages, what should fail fails with its message, and a saved copy loses
// nothing qpdf or a signature check could see.
#include "hostile/corpus.h"

#include <gtest/gtest.h>

#include "engine/pdfium/file_access.h"
#include "fixtures/command.h"
#include "fixtures/pdf_writer.h"
#include "hostile/exercise.h"
#include "i18n/tr.h"

namespace brisvel::hostile {
namespace {

namespace fs = std::filesystem;
using fixtures::count_of;
using fixtures::run_command;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

int qpdf_check(const fs::path& file, const std::optional<std::string>& password) {
  const std::string option = password ? " --password='" + *password + "'" : "";
  return run_command("qpdf --check" + option + " " + quoted(file) + " >/dev/null 2>&1").exit_status;
}

size_t valid_signatures(const fs::path& file) {
  return count_of(run_command("pdfsig " + quoted(file) + " 2>&1").output, "Signature is Valid.");
}

class Corpus : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    dir_ = corpus_dir(error);
    // A missing corpus fails: a CI run that checked nothing must not look green.
    ASSERT_FALSE(dir_.empty()) << error;
    entries_ = read_manifest(dir_, error);
    ASSERT_TRUE(error.empty()) << error;
    driver_ = EngineDriver::create(error);
    ASSERT_TRUE(driver_) << error;
  }

  fs::path dir_;
  std::vector<CorpusEntry> entries_;
  std::unique_ptr<EngineDriver> driver_;
  fixtures::TempDir out_;
};

TEST_F(Corpus, EveryFileOpensDrawsSearchesAndSavesAsTheManifestSays) {
  // The manifest and the folder agree: no file is left out unchecked.
  size_t pdfs_in_folder = 0;
  for (const auto& item : fs::directory_iterator(dir_))
    pdfs_in_folder += item.path().extension() == ".pdf";
  EXPECT_EQ(pdfs_in_folder, entries_.size());

  DocId doc = 0;
  for (const CorpusEntry& entry : entries_) {
    SCOPED_TRACE(entry.name);
    const fs::path original = dir_ / entry.name;
    const fs::path copy = out_.path() / entry.name;
    const ExerciseReport report =
        exercise_document(*driver_, ++doc, original, entry.password, {.save_to = copy});

    if (!entry.opens) {
      EXPECT_FALSE(report.opened);
      EXPECT_EQ(report.open_message, pdfium::open_failure_message(entry.failure_code, false));
      EXPECT_FALSE(report.needs_password);
      continue;
    }
    ASSERT_TRUE(report.opened) << report.open_message;
    EXPECT_EQ(report.pages, entry.pages);
    if (entry.password) {
      // Without it the user is asked, not told the file is broken.
      const ExerciseReport locked = exercise_document(*driver_, ++doc, original, std::nullopt, {});
      EXPECT_FALSE(locked.opened);
      EXPECT_TRUE(locked.needs_password) << locked.open_message;
    }
    // Every page is answered: drawn, or shown as failed.
    EXPECT_TRUE(report.renders_answered);
    EXPECT_EQ(report.pages_drawn + report.pages_failed, entry.pages);
    EXPECT_TRUE(report.find_finished);
    // A word read from the text is found again by searching.
    if (!report.query.empty()) {
      EXPECT_GE(report.hits, 1u) << report.query;
    }
    if (entry.pages == 0) continue;

    // Refused exactly when the password's permissions forbid it, with the message saying so.
    if (may_annotate(report.permissions)) {
      EXPECT_EQ(report.annotation_refusal, std::nullopt);
    } else {
      EXPECT_EQ(report.annotation_refusal,
                std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                               "This document is restricted from this action by a password")));
    }
    ASSERT_TRUE(report.saved) << report.save_failure.value_or("");
    const ExerciseReport reopened = exercise_document(*driver_, ++doc, copy, entry.password,
                                                      {.max_pages = 1, .save_to = std::nullopt});
    EXPECT_TRUE(reopened.opened) << reopened.open_message;
    EXPECT_EQ(reopened.pages, entry.pages);

    // No new errors from qpdf (warnings may come and go with the rewrite).
    // qpdf cannot read some originals at all; their copies have no bar to meet.
    if (entry.qpdf_check_exit != 2) {
      const int copy_exit = qpdf_check(copy, entry.password);
      EXPECT_TRUE(copy_exit == 0 || copy_exit == 3) << "qpdf --check exit " << copy_exit;
    }
    if (entry.signatures > 0) {
      EXPECT_EQ(valid_signatures(copy), valid_signatures(original));
    }
  }
}

}  // namespace
}  // namespace brisvel::hostile
