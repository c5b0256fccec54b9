// Tabs and the prompt: which document a prompt belongs to when tabs come and
// go, and the About box.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/open/password_prompt.h"
#include "fake_host.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using testing::chord;

struct TabsFixture : ::testing::Test, testing::AppHarness {
  TabsFixture() { app.set_client(1000, 800, 1); }

  // A tab whose document waits for its password; its prompt, which opens at
  // once in front, is dismissed.
  DocId open_locked(const std::string& path) {
    app.open_file(path);
    const DocId doc = app.tabs().back()->doc_id;
    deliver(OpenFailed{"PDFium error 4", doc, true});
    app.key_pressed(chord(key::kEscape));
    return doc;
  }
  bool password_prompt_for(DocId doc) {
    const auto& prompt = app.prompt();
    return prompt && prompt->doc == doc && prompt->kind_as<OpenPasswordPrompt>();
  }
};

TEST_F(TabsFixture, ATabWaitingForItsPasswordAsksWhenItComesToTheFront) {
  open_ready("/d/ready.pdf");
  const DocId locked = open_locked("/d/locked.pdf");
  ASSERT_FALSE(app.prompt());

  app.run_command(command::kNextTab);  // the ready tab: nothing to ask
  EXPECT_FALSE(app.prompt());
  app.run_command(command::kNextTab);  // back to the locked one
  EXPECT_TRUE(password_prompt_for(locked));
  EXPECT_TRUE(host.text_input);
  EXPECT_FALSE(app.prompt()->error) << "nothing was tried yet";

  // A right click on the tab brings it to the front too: it asks, and no menu
  // opens over the prompt.
  app.key_pressed(chord(key::kEscape));
  app.run_command(command::kNextTab);
  ASSERT_FALSE(app.prompt());
  const Box locked_tab = layout_tabs(2, 1000, 1).tabs[1];
  app.context_menu(locked_tab.x + locked_tab.w / 2, locked_tab.y + locked_tab.h / 2);
  EXPECT_EQ(app.active_tab()->doc_id, locked);
  EXPECT_TRUE(password_prompt_for(locked));
  EXPECT_TRUE(host.menus.empty());
}

// Closing the tab in front takes its prompt along; the tab now in front asks
// for its own password when it needs one.
TEST_F(TabsFixture, ClosingTheActiveTabDismissesItsPrompt) {
  open_ready("/d/ready.pdf");
  const DocId first_locked = open_locked("/d/first.pdf");
  const DocId second_locked = open_locked("/d/second.pdf");
  app.key_pressed(chord(key::kReturn));
  ASSERT_TRUE(password_prompt_for(second_locked));
  app.text_typed(u"half typed");

  app.close_tab(2);
  ASSERT_EQ(app.active_tab()->doc_id, first_locked);
  EXPECT_TRUE(password_prompt_for(first_locked));
  EXPECT_TRUE(app.prompt()->input.empty());

  app.close_tab(1);
  ASSERT_EQ(app.active_tab()->path, "/d/ready.pdf");
  EXPECT_FALSE(app.prompt());
  EXPECT_FALSE(host.text_input);
}

// A file dropped on the window or handed over by a second start comes to the
// front: the prompt of the document that was there does not stay over it.
TEST_F(TabsFixture, FilesHandedOverOrDroppedDismissAnOpenPromptFirst) {
  struct Case {
    const char* name;
    std::function<void(App&)> hand_over;
    int brought_to_front;
  };
  const std::vector<Case> cases{
      {"dropped", [](App& a) { a.files_dropped({"/d/new.pdf"}); }, 1},
      {"from a second start", [](App& a) { a.files_handed_over({"/d/new.pdf"}); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::AppHarness f;
    f.app.open_file("/d/locked.pdf");
    f.deliver(OpenFailed{"PDFium error 4", f.app.tabs()[0]->doc_id, true});
    ASSERT_TRUE(f.app.prompt());
    f.app.text_typed(u"secr");

    c.hand_over(f.app);
    EXPECT_FALSE(f.app.prompt());
    EXPECT_FALSE(f.host.text_input);
    ASSERT_EQ(f.app.tabs().size(), 2u);
    EXPECT_EQ(f.app.active_tab()->path, "/d/new.pdf");
    EXPECT_EQ(f.host.brought_to_front, c.brought_to_front);
    // Nothing half typed was sent as a password.
    for (const auto& open : f.requests_of<OpenDocument>()) EXPECT_FALSE(open.password);
  }
}

// The find bar stays open under a prompt; once the prompt goes, typing reaches
// the bar again.
TEST_F(TabsFixture, ADismissedPromptLeavesTheFindBarTakingText) {
  open_ready("/d/ready.pdf");
  app.run_command(command::kFind);
  app.text_typed(u"ab");
  app.open_file("/d/locked.pdf");
  deliver(OpenFailed{"PDFium error 4", app.tabs().back()->doc_id, true});
  ASSERT_TRUE(app.prompt());
  app.key_pressed(chord(key::kEscape));
  ASSERT_FALSE(app.prompt());
  ASSERT_TRUE(app.ui_modes().find_bar_open);
  EXPECT_TRUE(host.text_input);
  app.text_typed(u"c");
  EXPECT_EQ(requests_of<StartFind>().back().query, "abc");
}

// "brisvel 1.1.0", the publisher, and the libraries shipped with their licences;
// the catalogue's empty text leaves no empty line behind.
TEST_F(TabsFixture, AboutBoxCreditsTheShippedLibrariesWithoutAnEmptyLine) {
  app.run_command(command::kAbout);
  ASSERT_EQ(host.questions.size(), 1u);
  const std::string& shown = host.questions[0];
  const std::string caption = std::string(tr("brisvel 정보", "About brisvel")) + "|";
  ASSERT_EQ(shown.rfind(caption, 0), 0u);
  const std::string text = shown.substr(caption.size());
  EXPECT_EQ(text.rfind("brisvel 1.1.0\n\n", 0), 0u);
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '\n');
  for (const char* credit :
       {"PDFium (BSD-3-Clause, Apache-2.0)", "Qt (LGPL-3.0)", "qpdf (Apache-2.0)",
        "OpenSSL (Apache-2.0)", "ICU ("})
    EXPECT_NE(text.find(credit), std::string::npos) << credit;
}

}  // namespace
}  // namespace brisvel
