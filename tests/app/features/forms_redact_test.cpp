// Forms and redaction from the window: presses and keys reach a focused field
// before any shortcut, typed and composed text goes to it, the form-field tool
// asks the kind of each field it draws, and the redact tool sends each area.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/forms/forms_feature.h"
#include "app/features/redact/redact_feature.h"
#include "fake_host.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

struct FormsFixture : ::testing::Test, testing::AppHarness {
  FormsFixture() { app.set_client(1000, 800, 1); }
  // A tab whose document has a form; the engine's answers are played by hand.
  DocId open_form() {
    open_ready("/d/form.pdf", 3);
    const DocId doc = app.tabs().back()->doc_id;
    deliver(DocumentFlag{doc, true});
    pushed();
    return doc;
  }
  const FormsFeature& forms() { return *app.feature<FormsFeature>(); }
  void key(int code, uint32_t modifiers = 0, std::u16string text = {}) {
    app.key_pressed(testing::chord(code, modifiers, std::move(text)));
  }
};

TEST_F(FormsFixture, APressOnAPageGoesToTheFormAndKeysThenToTheField) {
  const DocId doc = open_form();
  const PointD at = on_page(100, 200);
  app.pointer_pressed(at.x, at.y);
  app.pointer_released(at.x, at.y);
  const auto clicks = requests_of<FormClick>();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].doc, doc);
  EXPECT_EQ(clicks[0].page, 0u);
  EXPECT_NEAR(clicks[0].at.x, 100, 1);
  EXPECT_NEAR(clicks[0].at.y, 200, 1);

  deliver(FormFocus{doc, true, "name", ""});
  EXPECT_TRUE(app.ui_modes().form_field_focused);
  EXPECT_TRUE(host.text_input);
  // A plain letter is typed into the field, not taken as the pen's key.
  key('P', 0, u"p");
  key(key::kBackspace, 0, u"\b");
  key(key::kTab, modifier::kShift);
  host.clipboard = u"붙여";
  key('V', modifier::kControl, u"\x16");
  const auto sent = pushed();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(std::get<FormChar>(sent[0]).unit, u'p');
  EXPECT_EQ(std::get<FormChar>(sent[1]).unit, 0x08);
  EXPECT_EQ(std::get<FormKeyDown>(sent[2]).key, 0x09u);
  EXPECT_TRUE(std::get<FormKeyDown>(sent[2]).shift);
  EXPECT_EQ(std::get<FormPaste>(sent[3]).text, "붙여");
  EXPECT_EQ(app.command_context().tool_command, 0u);

  // Esc takes the focus away; once the engine says so, keys are shortcuts again.
  key(key::kEscape);
  EXPECT_EQ(requests_of<FormKillFocus>().size(), 1u);
  deliver(FormFocus{doc, false});
  EXPECT_FALSE(app.ui_modes().form_field_focused);
  EXPECT_FALSE(forms().focus());
}

TEST_F(FormsFixture, TheInputMethodComposesIntoTheFocusedFieldOnly) {
  const DocId doc = open_form();
  // Without a focused field the text is not the form's.
  app.text_typed(u"가");
  EXPECT_TRUE(requests_of<FormChar>().empty());
  deliver(FormFocus{doc, true, "name", ""});
  app.composition_changed(u"ㅎ", 1);
  app.composition_changed(u"한", 1);
  EXPECT_TRUE(requests_of<FormChar>().empty());
  app.text_typed(u"한😀");
  const auto sent = requests_of<FormChar>();
  // One request per UTF-16 unit, the surrogate pair as two.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].unit, u'한');
  EXPECT_EQ(sent[1].unit, 0xD83D);
  EXPECT_EQ(sent[2].unit, 0xDE00);
  // Another tab in front: its keys are not the field's.
  open_ready("/d/other.pdf", 1);
  pushed();
  EXPECT_FALSE(app.ui_modes().form_field_focused);
  key('P', 0, u"p");
  EXPECT_TRUE(requests_of<FormChar>().empty());
}

TEST_F(FormsFixture, APressBesideThePageTakesTheFocusAway) {
  const DocId doc = open_form();
  deliver(FormFocus{doc, true, "name", "x"});
  // Just left of the page's edge: the margin of the pane.
  const PointD edge = on_page(0, 100);
  app.pointer_pressed(edge.x - 4, edge.y);
  app.pointer_released(edge.x - 4, edge.y);
  int kills = 0, clicks = 0;
  for (const EngineRequest& request : pushed()) {
    if (const auto* kill = std::get_if<FormKillFocus>(&request)) kills += kill->doc == doc;
    clicks += std::holds_alternative<FormClick>(request);
  }
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(FormsFixture, ADocumentWithoutAFormGetsNoClicks) {
  open_ready("/d/plain.pdf", 2);
  pushed();
  const PointD at = on_page(100, 200);
  app.pointer_pressed(at.x, at.y);
  app.pointer_released(at.x, at.y);
  EXPECT_TRUE(requests_of<FormClick>().empty());
}

TEST_F(FormsFixture, TheFieldToolAsksTheKindOfEachFieldAndStaysInHand) {
  const DocId doc = open_form();
  app.run_command(command::kFormFields);
  EXPECT_EQ(app.command_context().tool_command, command::kFormFields);
  // Too small: a slip.
  drag({on_page(100, 100), on_page(104, 150)});
  EXPECT_TRUE(host.menus.empty());
  host.menu_answers = {CommandId(3), std::nullopt};
  drag({on_page(300, 250), on_page(100, 200)});
  ASSERT_EQ(host.menus.size(), 1u);
  ASSERT_EQ(host.menus[0].items.size(), 3u);
  EXPECT_EQ(host.menus[0].items[2].label, std::string(tr("체크 상자", "Check box")));
  auto sent = requests_of<CreateFormField>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].doc, doc);
  EXPECT_EQ(sent[0].kind, FormFieldKind::CheckBox);
  EXPECT_NEAR(sent[0].rect.x, 100, 1);
  EXPECT_NEAR(sent[0].rect.y, 200, 1);
  EXPECT_NEAR(sent[0].rect.w, 200, 1);
  EXPECT_NEAR(sent[0].rect.h, 50, 1);
  // Still in hand; a dismissed pop-up sends nothing.
  EXPECT_EQ(app.command_context().tool_command, command::kFormFields);
  drag({on_page(100, 100), on_page(200, 150)});
  EXPECT_TRUE(requests_of<CreateFormField>().empty());
  // With the tool in hand a press is not a form click.
  EXPECT_TRUE(requests_of<FormClick>().empty());
}

TEST_F(FormsFixture, TheRedactToolSendsEachAreaAndAReadOnlyDocumentRefusesIt) {
  open_ready("/d/a.pdf", 2);
  const DocId doc = app.tabs().back()->doc_id;
  pushed();
  app.run_command(command::kRedact);
  EXPECT_EQ(app.command_context().tool_command, command::kRedact);
  drag({on_page(10, 10), on_page(12, 100)});  // 2 points wide: a slip
  drag({on_page(50, 60), on_page(20, 30)});
  drag({on_page(20, 300), on_page(220, 330)});
  const auto sent = requests_of<Redact>();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].doc, doc);
  EXPECT_NEAR(sent[0].rect.x, 20, 1);
  EXPECT_NEAR(sent[0].rect.w, 30, 1);
  EXPECT_NEAR(sent[1].rect.y, 300, 1);
  // Chosen again, the tool is put down.
  app.run_command(command::kRedact);
  EXPECT_EQ(app.command_context().tool_command, 0u);

  open_ready("/d/locked.pdf", 1, permission::kPrint);
  app.run_command(command::kRedact);
  EXPECT_EQ(app.command_context().tool_command, 0u);
  EXPECT_EQ(app.toast(), std::optional<std::string>(restricted_by_password().message));
}

}  // namespace
}  // namespace brisvel
