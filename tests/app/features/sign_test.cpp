// "Sign with a certificate…" from the window's side: the timestamp switch,
// adding a certificate file to the store, the password prompt and the job
// that reaches the engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "app/app.h"
#include "app/features/sign/sign_choices.h"
#include "engine/sign_fixture.h"
#include "fake_host.h"
#include "fixtures/pdf_writer.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

using testing::chord;
namespace fs = std::filesystem;

// Only the permission bits are kept. st is zero-initialised, so a path that stat cannot read gives
// 0.
mode_t permissions_of(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// XDG_DATA_HOME is pointed into a temporary directory, so the certificate store lands under
// dir_/data/brisvel/certificates; the destructor restores or unsets it. Two PKCS#12 files are
// written: one valid, locked with "secret", and one with an empty password whose validity ended a
// day ago.
struct SignCommand : ::testing::Test, testing::AppHarness {
  SignCommand() {
    app.set_client(1000, 800, 1);
    saved_data_home_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    const testing::TestCertificate signer = authority().issue({.name = "Kim Signer"});
    write(dir_ / "kim.p12", authority().pkcs12(signer, "secret"));
    const testing::TestCertificate expired =
        authority().issue({.valid_from_days = -30, .valid_to_days = -1});
    write(dir_ / "expired.p12", authority().pkcs12(expired, ""));
  }
  ~SignCommand() override {
    if (saved_data_home_.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", saved_data_home_.c_str(), 1);
  }

  static testing::TestAuthority& authority() {
    // As a function-local static, one authority is made on first use and shared by every test.
    static testing::TestAuthority made;
    return made;
  }
  static void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fixtures::write_file(path, std::string(bytes.begin(), bytes.end()));
  }
  fs::path store() const { return dir_ / "data" / "brisvel" / "certificates"; }
  void enter(std::u16string_view text) {
    app.text_typed(text);
    app.key_pressed(chord(key::kReturn));
  }
  // Only RunTool requests carrying a SignDocument job count.
  std::vector<SignDocument> jobs() {
    std::vector<SignDocument> out;
    for (RunTool& run : requests_of<RunTool>())
      if (auto* job = std::get_if<SignDocument>(&run.job)) out.push_back(*job);
    return out;
  }

  fixtures::TempDir dir_;
  std::string saved_data_home_;
};

TEST_F(SignCommand, TheTimestampEntryOnlyFlipsItsSetting) {
  open_ready("/d/report.pdf", 2);
  // Each run picks the timestamp entry, which flips the stored value from unset to 1 and then back
  // to 0 without starting a job or a prompt.
  for (uint32_t expected : {1u, 0u}) {
    host.menu_answers = {sign_choice::kTimestamp};
    app.run_command(command::kSign);
    EXPECT_EQ(settings.read_u32(setting::kSignTimestamp), expected);
  }
  ASSERT_EQ(host.menus.size(), 2u);
  // Ticked the second time; the visible box is offered beside the invisible one.
  EXPECT_FALSE(host.menus[0].items[3].checked);
  EXPECT_TRUE(host.menus[1].items[3].checked);
  EXPECT_TRUE(host.menus[1].items[0].enabled && host.menus[1].items[1].enabled);
  EXPECT_TRUE(jobs().empty());
  EXPECT_FALSE(app.prompt());
}

TEST_F(SignCommand, AnAddedFileIsKeptInTheStoreAndSignsWithItsPassword) {
  open_ready("/d/report.pdf", 2);
  settings.write_u32(setting::kSignTimestamp, 1);
  host.menu_answers = {sign_choice::kInvisible};
  // No certificate is stored yet, so the flow asks whether to add one and then opens kim.p12.
  host.yes_no_answers = {true};  // no certificate yet: add one
  host.open_answers = {{dir_ / "kim.p12"}};
  host.output_answers = {fs::path("/d/report (signed).pdf")};
  app.run_command(command::kSign);
  ASSERT_TRUE(app.prompt());
  EXPECT_TRUE(app.prompt()->masked);

  // A wrong password keeps the prompt open with an error, and the file is not copied into the
  // store until a password opens it.
  enter(u"wrong");
  ASSERT_TRUE(app.prompt());
  EXPECT_EQ(app.prompt()->error, std::optional<std::string>("The password is not right"));
  EXPECT_FALSE(fs::exists(store()));
  // Six presses in all are at least enough to erase the five characters of "wrong".
  app.key_pressed(chord(key::kBackspace));
  for (int i = 0; i < 5; ++i) app.key_pressed(chord(key::kBackspace));
  enter(u"secret");
  EXPECT_FALSE(app.prompt());
  ASSERT_EQ(host.output_dialogs.size(), 1u);
  EXPECT_EQ(host.output_dialogs[0].file_name, "report (signed).pdf");
  auto sent = jobs();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].password, "secret");
  EXPECT_TRUE(sent[0].timestamp);
  // The timestamp setting is on, and no addresses are configured, so two addresses are sent, the
  // same count as the fallback checked below.
  EXPECT_EQ(sent[0].timestamp_urls.size(), 2u);
  EXPECT_EQ(sent[0].certificate_file.parent_path(), store());
  // The kept copy is named after the certificate's thumbprint. The store directory is 0700 and the
  // file 0600.
  EXPECT_EQ(sent[0].certificate_file.filename(), sent[0].thumbprint + ".p12");
  EXPECT_EQ(permissions_of(store()), 0700u);
  EXPECT_EQ(permissions_of(sent[0].certificate_file), 0600u);

  // The next time the stored certificate is in the list.
  host.menu_answers = {sign_choice::kInvisible, 1};
  host.output_answers = {fs::path("/d/report (signed 2).pdf")};
  app.run_command(command::kSign);
  ASSERT_EQ(host.menus.size(), 3u);
  EXPECT_NE(host.menus[2].items[0].label.find("Kim Signer"), std::string::npos);
  ASSERT_TRUE(app.prompt());
  enter(u"secret");
  sent = jobs();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].certificate_file.parent_path(), store());
}

TEST_F(SignCommand, ACertificateThatCannotSignIsNotKept) {
  open_ready("/d/report.pdf", 2);
  host.menu_answers = {sign_choice::kInvisible};
  host.yes_no_answers = {true};
  host.open_answers = {{dir_ / "expired.p12"}};
  app.run_command(command::kSign);
  EXPECT_FALSE(app.prompt());  // no password to ask for
  EXPECT_NE(app.toast().value_or("").find("cannot sign now"), std::string::npos);
  EXPECT_TRUE(jobs().empty());
  // Nothing was added, so the store holds no certificate that can sign at the current time.
  EXPECT_TRUE(SigningStore(store()).signing_certificates(std::time(nullptr)).empty());

  // Declining to add a file, or dismissing the kinds, ends quietly.
  host.menu_answers = {sign_choice::kInvisible};
  host.yes_no_answers = {false};
  // The first run declines the yes/no question. The second run has no queued menu answer, so the
  // kinds menu goes unanswered.
  app.run_command(command::kSign);
  app.run_command(command::kSign);
  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(host.output_dialogs.empty());
}

TEST_F(SignCommand, AVisibleSignatureSignsTheBoxDraggedOnThePage) {
  open_ready("/d/report.pdf", 2);
  // Esc puts the box tool down before anything is drawn.
  host.menu_answers = {sign_choice::kVisible};
  app.run_command(command::kSign);
  // While the box tool is active, the command context reports kSignaturePlaced as its tool.
  EXPECT_EQ(app.command_context().tool_command, command::kSignaturePlaced);
  EXPECT_EQ(app.toast(), std::optional<std::string>(
                             "Visible signature: drag where the signature goes. Esc to cancel."));
  app.key_pressed(chord(key::kEscape));
  EXPECT_EQ(app.command_context().tool_command, 0u);
  drag({on_page(50, 60), on_page(200, 100)});
  EXPECT_TRUE(host.questions.empty() && jobs().empty());

  host.menu_answers = {sign_choice::kVisible};
  app.run_command(command::kSign);
  // The box is only 5 points wide, too small to count. Unlike the image tool, the signature tool
  // stays active.
  drag({on_page(50, 60), on_page(55, 160)});  // 5 points wide: a slip, the tool stays
  EXPECT_EQ(app.command_context().tool_command, command::kSignaturePlaced);
  EXPECT_TRUE(host.questions.empty());
  host.yes_no_answers = {true};
  host.open_answers = {{dir_ / "kim.p12"}};
  host.output_answers = {fs::path("/d/report (signed).pdf")};
  // Dragged from the bottom-right to the top-left, the box is normalised to x 50, y 60, w 150, h
  // 40 in page points.
  drag({on_page(200, 100), on_page(50, 60)});
  // One box a signature: the tool is down while the certificate is chosen.
  EXPECT_EQ(app.command_context().tool_command, 0u);
  ASSERT_TRUE(app.prompt());
  enter(u"secret");
  const auto sent = jobs();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].visible);
  EXPECT_EQ(sent[0].page, 0u);
  EXPECT_NEAR(sent[0].x, 50, 0.5);
  EXPECT_NEAR(sent[0].y, 60, 0.5);
  EXPECT_NEAR(sent[0].w, 150, 0.5);
  EXPECT_NEAR(sent[0].h, 40, 0.5);
  EXPECT_EQ(sent[0].output, fs::path("/d/report (signed).pdf"));
}

TEST(SignChoices, TimestampAddressesComeFromTheSettingWhenItNamesUsableOnes) {
  // Addresses are split on newlines and spaces, and only http and https ones are kept, so the ftp
  // entry is dropped.
  EXPECT_EQ(timestamp_addresses(std::string("http://a.test/tsa\nftp://b.test https://c.test")),
            (std::vector<std::string>{"http://a.test/tsa", "https://c.test"}));
  // With no usable address left, the two fallback addresses are returned.
  EXPECT_EQ(timestamp_addresses(std::string("file:///etc/passwd")).size(), 2u);
  // A missing setting and an empty one give the same list.
  EXPECT_EQ(timestamp_addresses(std::nullopt), timestamp_addresses(std::string()));
}

}  // namespace
}  // namespace brisvel
