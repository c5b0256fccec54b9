// Adding and removing a password: the copies are checked the way another
// reader would take them, through PDFium and the qpdf command.
#include "engine/ops/passwords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "direct_engine.h"
#include "engine/pdfium/handles.h"
#include "fixtures/command.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
namespace fs = std::filesystem;

// The refusal message that several password jobs are expected to give, in whichever language tr
// selects.
std::string restricted_text() {
  return std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                        "This document is restricted from this action by a password"));
}

// Each case pairs a password with whether it is allowed. Blanks, Korean and other valid UTF-8
// pass. NUL, tab, newline, DEL, a C1 control and a byte that cannot start UTF-8 are refused. The
// NUL case is built with an explicit length of 3 so the byte after the NUL survives.
TEST(PasswordText, ControlCharactersAndBrokenUtf8AreRefused) {
  const struct {
    std::string password;
    bool acceptable;
  } cases[] = {
      {"secret", true},
      {" a ", true},  // blanks are part of the password
      {"암호 pw", true},
      {"\xEF\xBC\xA1", true},  // fullwidth A, taken as typed
      {std::string("a\0b", 3), false},
      {"a\tb", false},
      {"line\n", false},
      {"\x7F", false},
      {"\xC2\x85", false},  // NEL, a C1 control
      {"\xFF", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(password_text_acceptable(c.password), c.acceptable) << c.password;
}

TEST(PasswordText, WipingClearsTheText) {
  std::string secret = "hunter2";
  wipe_secret(secret);
  // Only the visible result is checked: the string is empty afterwards.
  EXPECT_TRUE(secret.empty());
}

class Passwords : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureDocument doc;
    // Every test starts from plain.pdf: one 300 x 200 page whose only text is Hello, which
    // open_file later reads back.
    doc.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "Hello")});
    fixtures::write_file(dir_ / "plain.pdf", fixtures::make_pdf(doc));
  }

  void open(DocId doc, const fs::path& path, std::optional<std::string> password = std::nullopt) {
    e_.only<DocumentOpened>(OpenDocument{path, std::move(password), doc});
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }

  ToolFinished run(ToolJob job) { return e_.only<ToolFinished>(RunTool{std::move(job), 3}); }
  static std::string failure(const ToolFinished& finished) {
    const auto* message = std::get_if<Message>(&finished.result);
    return message ? *message : "(no failure)";
  }
  // A failed ASSERT leaves only this helper, so the calling test goes on. Success means the result
  // lists exactly the one expected path.
  static void expect_written(const ToolFinished& finished, const fs::path& path) {
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result))
        << failure(finished) << " / " << finished.cause;
    EXPECT_EQ(std::get<std::vector<fs::path>>(finished.result), std::vector<fs::path>{path});
  }

  struct Opened {
    bool ok = false;
    unsigned long error = 0;
    // -2 marks a file that did not open. PDFium itself gives -1 for a document with no security
    // handler, which is what the removal tests expect.
    int revision = -2;
    std::string text;  // of page 0
  };
  // A null password opens the file as if none was given. Each character code is narrowed to char,
  // which keeps ASCII text such as Hello intact. Only page 0 is read, and if that page fails to
  // load, the text stays empty while ok stays true.
  Opened open_file(const fs::path& path, const char* password) {
    const std::string bytes = fixtures::read_file(path);
    pdfium::DocumentHandle doc(
        &lib(), lib().FPDF_LoadMemDocument64(bytes.data(), bytes.size(), password));
    if (!doc) return {false, lib().FPDF_GetLastError(), -2, {}};
    Opened opened{true, 0, lib().FPDF_GetSecurityHandlerRevision(doc.get()), {}};
    pdfium::PageHandle page(&lib(), lib().FPDF_LoadPage(doc.get(), 0));
    if (!page) return opened;
    pdfium::TextPageHandle text(&lib(), lib().FPDFText_LoadPage(page.get()));
    const int count = lib().FPDFText_CountChars(text.get());
    for (int i = 0; i < count; ++i)
      opened.text += static_cast<char>(lib().FPDFText_GetUnicode(text.get(), i));
    return opened;
  }

  // What the qpdf command reports of the file's encryption, with its key.
  static std::string show_encryption(const fs::path& path, const std::string& password) {
    // The password and path go inside single quotes so that blanks reach qpdf unchanged. stderr is
    // merged into the output so that a qpdf error appears in the failure message.
    return fixtures::run_command("qpdf --show-encryption --show-encryption-key '--password=" +
                                 password + "' '" + path.string() + "' 2>&1")
        .output;
  }
  // Returns the hex key that qpdf prints, or an empty string when that line is absent.
  static std::string encryption_key(const std::string& shown) {
    std::smatch match;
    return std::regex_search(shown, match, std::regex("Encryption key = ([0-9a-f]+)"))
               ? match[1].str()
               : "";
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(Passwords, AProtectedCopyAsksForItsPasswordAndHasAFreshKey) {
  open(1, dir_ / "plain.pdf");
  const fs::path first = dir_ / "first.pdf", second = dir_ / "second.pdf";
  // Two copies made with the same password let the test compare their keys.
  expect_written(run(AddPassword{1, "pw", first}), first);
  expect_written(run(AddPassword{1, "pw", second}), second);

  const Opened without = open_file(first, nullptr);
  EXPECT_FALSE(without.ok);
  EXPECT_EQ(without.error, pdfium::kErrPassword);
  const Opened with = open_file(first, "pw");
  ASSERT_TRUE(with.ok);
  EXPECT_EQ(with.revision, 6);
  EXPECT_EQ(with.text, "Hello");

  const std::string shown = show_encryption(first, "pw");
  EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
  EXPECT_NE(shown.find("AESv3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("extract for any purpose: allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("modify anything: allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("print high resolution: allowed"), std::string::npos) << shown;
  // The same password works as owner password: nothing is held back.
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
  const std::string key = encryption_key(shown);
  // 64 hex digits make a 32-byte key, the AES-256 size. Different keys for the same password show
  // the key does not come from the password alone.
  EXPECT_EQ(key.size(), 64u) << shown;
  EXPECT_NE(key, encryption_key(show_encryption(second, "pw")));
  EXPECT_EQ(fixtures::read_file(dir_ / "plain.pdf").find("/Encrypt"), std::string::npos)
      << "the open document's file is untouched";
}

TEST_F(Passwords, AKoreanPasswordWithBlanksOpensTheCopyExactlyAsTyped) {
  open(1, dir_ / "plain.pdf");
  const fs::path copy = dir_ / "korean.pdf";
  // This password has a leading and a trailing blank, so the trimmed form must fail.
  expect_written(run(AddPassword{1, " 암호 pw ", copy}), copy);
  EXPECT_TRUE(open_file(copy, " 암호 pw ").ok);
  EXPECT_FALSE(open_file(copy, "암호 pw").ok) << "the blanks belong to the password";
}

TEST_F(Passwords, ANewPasswordReplacesTheOldOne) {
  // qpdf encrypts with "old" as both user and owner password. The engine opens the file with it,
  // and the new copy must accept only the new password.
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "old.pdf", "old", "old"));
  open(1, dir_ / "old.pdf", "old");
  const fs::path copy = dir_ / "new.pdf";
  expect_written(run(AddPassword{1, "new", copy}), copy);
  EXPECT_FALSE(open_file(copy, "old").ok);
  const Opened with = open_file(copy, "new");
  ASSERT_TRUE(with.ok);
  EXPECT_EQ(with.revision, 6);
  EXPECT_EQ(with.text, "Hello");
}

TEST_F(Passwords, RemovingThePasswordLeavesNoSecurityHandler) {
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "locked.pdf", "u", "o"));
  open(1, dir_ / "locked.pdf", "u");
  const fs::path copy = dir_ / "open.pdf";
  expect_written(run(RemovePassword{1, copy}), copy);
  const Opened opened = open_file(copy, nullptr);
  ASSERT_TRUE(opened.ok);
  // -1 is PDFium's answer for a document with no security handler.
  EXPECT_EQ(opened.revision, -1);
  EXPECT_EQ(opened.text, "Hello");
  EXPECT_EQ(fixtures::run_command("qpdf --is-encrypted '" + copy.string() + "'").exit_status, 2)
      << "qpdf's code for a file without encryption";
}

TEST_F(Passwords, RefusalsWriteNothing) {
  // --extract=n removes the copy permission that both password jobs need. Document 9 is never
  // opened.
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "no_copy.pdf", "u", "o",
                                          {"--extract=n"}));
  open(1, dir_ / "plain.pdf");
  open(2, dir_ / "no_copy.pdf", "u");
  const fs::path out = dir_ / "out.pdf";
  const struct {
    const char* what;
    ToolJob job;
    std::string message;
  } cases[] = {
      {"remove from a plain document", RemovePassword{1, out},
       std::string(tr("이 문서에는 암호가 없습니다", "This document has no password"))},
      {"remove without the copy permission", RemovePassword{2, out}, restricted_text()},
      {"add without the copy permission", AddPassword{2, "pw", out}, restricted_text()},
      {"add to a closed document", AddPassword{9, "pw", out}, restricted_text()},
      {"add a password with a tab", AddPassword{1, "a\tb", out},
       std::string(tr("암호를 걸지 못했습니다", "Could not add the password"))},
      {"remove from a closed document", RemovePassword{9, out},
       std::string(tr("파일을 저장하지 못했습니다", "Could not save the file"))},
      {"add over the open document", AddPassword{1, "pw", dir_ / "plain.pdf"},
       std::string(tr("열려 있는 문서에는 저장할 수 없습니다. 다른 이름을 고르세요.",
                      "Cannot save over a document that is open. Choose another name."))},
  };
  // Every case writes to the same out path. A stray write from any case would fail the exists
  // check for that case and for every later one.
  for (const auto& c : cases) {
    EXPECT_EQ(failure(run(c.job)), c.message) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
  // This includes the attempt to save over plain.pdf, which must leave that file unencrypted.
  EXPECT_EQ(fixtures::read_file(dir_ / "plain.pdf").find("/Encrypt"), std::string::npos);
}

// A file another program encrypted with revision 6, opened with its user
// password, whose permissions still allow the four the commands need.
TEST_F(Passwords, ARealRevisionSixFileLosesAndChangesItsPassword) {
  // The corpus folder comes from the environment. If it is not set, the test fails rather than
  // being skipped.
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  ASSERT_NE(corpus, nullptr) << "BRISVEL_CORPUS is not set";
  e_.only<DocumentOpened>(OpenDocument{
      fs::path(corpus) / "enc-aes256-r6-user-view-owner-master.pdf", "view", 1});
  const fs::path open_copy = dir_ / "open.pdf", new_copy = dir_ / "new.pdf";
  // Both copies come from the same open document, which was opened with its user password.
  expect_written(run(RemovePassword{1, open_copy}), open_copy);
  expect_written(run(AddPassword{1, "new", new_copy}), new_copy);
  const Opened unprotected = open_file(open_copy, nullptr);
  ASSERT_TRUE(unprotected.ok);
  EXPECT_EQ(unprotected.revision, -1);
  // Neither of the original file's passwords opens the new copy.
  EXPECT_FALSE(open_file(new_copy, "view").ok);
  EXPECT_FALSE(open_file(new_copy, "master").ok);
  const Opened reprotected = open_file(new_copy, "new");
  ASSERT_TRUE(reprotected.ok);
  EXPECT_EQ(reprotected.revision, 6);
  // Page 0's text must survive the round trip and match the unprotected copy.
  EXPECT_EQ(reprotected.text, unprotected.text);
  // qpdf --check exits 0 only when it reports neither errors nor warnings, and both copies must
  // pass it.
  EXPECT_EQ(fixtures::run_command("qpdf --check '" + open_copy.string() + "' >/dev/null 2>&1")
                .exit_status,
            0);
  EXPECT_EQ(fixtures::run_command("qpdf --check --password=new '" + new_copy.string() +
                                  "' >/dev/null 2>&1")
                .exit_status,
            0);
}

}  // namespace
}  // namespace brisvel
