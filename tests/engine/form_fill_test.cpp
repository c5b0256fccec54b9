// Filling in forms through the engine: clicks, characters, keys and pastes
// reach PDFium's form filler, the focus is followed, and the values are in
// the saved file as qpdf reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "direct_engine.h"
#include "engine/ops/save.h"
#include "fixtures/pdf_writer.h"
#include "forms_fixture.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Windows virtual keys, as the window sends them.
constexpr uint32_t kVkTab = 0x09, kVkDown = 0x28, kVkA = 0x41;

class FormFilling : public ::testing::Test {
 protected:
  void open(const fs::path& file) {
    const auto opened = e_.only<DocumentOpened>(OpenDocument{file, std::nullopt, 1});
    ASSERT_TRUE(opened.has_form);
  }
  void open_fixture(const std::string& bytes) {
    fixtures::write_file(dir_ / "form.pdf", bytes);
    open(dir_ / "form.pdf");
  }
  // Handles the request; the last FormFocus it sent, and how many pages it
  // announced as changed by a value.
  struct Answer {
    std::optional<FormFocus> focus;
    int changed_pages = 0;
  };
  Answer handle(EngineRequest request) {
    e_.engine->handle(std::move(request));
    Answer answer;
    for (EngineEvent& event : e_.events()) {
      if (auto* focus = std::get_if<FormFocus>(&event)) answer.focus = *focus;
      if (auto* changed = std::get_if<DocumentChanged>(&event))
        answer.changed_pages += changed->changed ? 1 : 0;
    }
    return answer;
  }
  void click(uint32_t page, float x, float y) { handle(FormClick{1, page, PointF{x, y}}); }
  void type(std::u16string_view text) {
    for (char16_t unit : text) handle(FormChar{1, unit});
  }
  // Saved as the engine saves: the focus is taken from the field first.
  std::map<std::string, std::string> saved_values() {
    e_.engine->kill_form_focus();
    e_.events();
    const fs::path out = dir_ / "saved.pdf";
    const ToolOutcome outcome = run_save_as(*e_.engine, SaveAs{1, out});
    EXPECT_FALSE(std::holds_alternative<Failure>(outcome));
    return testing::field_values(out);
  }

  testing::DirectEngine e_;
  fixtures::TempDir dir_;
};

fs::path corpus_file(const char* name) {
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  return corpus ? fs::path(corpus) / name : fs::path();
}

// A real form of text fields, check boxes and radio buttons, filled and saved.
// Display points: the pages are 612 x 792 and not rotated.
TEST_F(FormFilling, ARealFormIsFilledAndItsValuesAreSaved) {
  const fs::path file = corpus_file("form-filled-by-acrobat.pdf");
  if (file.empty()) GTEST_SKIP() << "BRISVEL_CORPUS is not set";
  open(file);

  // "Text Box 1": select what it holds and type over it.
  Answer answer = handle(FormClick{1, 0, PointF{192, 92.6f}});
  ASSERT_TRUE(answer.focus && answer.focus->focused);
  EXPECT_EQ(answer.focus->field_name, "Text Box 1");
  EXPECT_EQ(answer.focus->field_value, "abc potato");
  handle(FormKeyDown{1, kVkA, false, true});
  type(u"가나 ok");
  answer = handle(FormChar{1, u'!'});
  ASSERT_TRUE(answer.focus);
  EXPECT_EQ(answer.focus->field_value, "가나 ok!");
  EXPECT_EQ(answer.changed_pages, 1);

  // "Check Box 1" was off; the third button of radio group r1 replaces the first.
  click(0, 128, 227);
  click(0, 157.5f, 184.3f);
  // A click on no field takes the focus away, and typing then goes nowhere.
  answer = handle(FormClick{1, 0, PointF{500, 700}});
  ASSERT_TRUE(answer.focus);
  EXPECT_FALSE(answer.focus->focused);
  answer = handle(FormChar{1, u'x'});
  EXPECT_FALSE(answer.focus);
  EXPECT_EQ(answer.changed_pages, 0);

  const auto values = saved_values();
  EXPECT_EQ(values.at("Text Box 1"), "가나 ok!");
  EXPECT_EQ(values.at("Check Box 1"), "/Yes");
  EXPECT_EQ(values.at("r1"), "/3");
  // Untouched fields keep what they had.
  EXPECT_EQ(values.at("Check Box 2"), "/Yes");
  EXPECT_EQ(values.at("Text Box 2"), "salad πʬ xyz");
}

TEST_F(FormFilling, ChoicesArePickedByKeyAndByClick) {
  open_fixture(testing::choice_form_pdf());
  // The combo box "fruit" at [50 700 250 720] on a 300 x 800 page.
  Answer answer = handle(FormClick{1, 0, PointF{100, 90}});
  ASSERT_TRUE(answer.focus && answer.focus->focused);
  EXPECT_EQ(answer.focus->field_name, "fruit");
  handle(FormKeyDown{1, kVkDown, false, false});
  answer = handle(FormKeyDown{1, kVkDown, false, false});
  ASSERT_TRUE(answer.focus);
  EXPECT_EQ(answer.focus->field_value, "Cherry");
  // The list box "colour" at [50 560 250 660]: a click on its first line,
  // then one line down.
  click(0, 100, 145);
  handle(FormKeyDown{1, kVkDown, false, false});
  const auto values = saved_values();
  EXPECT_EQ(values.at("fruit"), "Cherry");
  EXPECT_EQ(values.at("colour"), "Green");
}

TEST_F(FormFilling, TabMovesBetweenFieldsBothWays) {
  open_fixture(testing::choice_form_pdf());
  click(0, 100, 90);
  Answer answer = handle(FormKeyDown{1, kVkTab, false, false});
  ASSERT_TRUE(answer.focus && answer.focus->focused);
  EXPECT_EQ(answer.focus->field_name, "colour");
  answer = handle(FormKeyDown{1, kVkTab, true, false});
  ASSERT_TRUE(answer.focus);
  EXPECT_EQ(answer.focus->field_name, "fruit");
}

TEST_F(FormFilling, PastedTextReplacesTheSelection) {
  fixtures::FixtureDocument document;
  document.pages.push_back({300, 300, 0, ""});
  document.text_field_rect = {50, 200, 250, 230};
  open_fixture(fixtures::make_pdf(document));
  click(0, 100, 85);
  type(u"abc");
  handle(FormKeyDown{1, 0x25 /* left */, true, false});
  const Answer answer = handle(FormPaste{"한글 X", 1});
  ASSERT_TRUE(answer.focus);
  EXPECT_EQ(answer.focus->field_value, "ab한글 X");
  EXPECT_EQ(saved_values().at("name"), "ab한글 X");
}

TEST_F(FormFilling, InputWithoutAFocusedFieldOrFormSendsNothing) {
  fixtures::FixtureDocument plain;
  plain.pages.push_back({300, 300, 0, ""});
  fixtures::write_file(dir_ / "plain.pdf", fixtures::make_pdf(plain));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "plain.pdf", std::nullopt, 2});
  const EngineRequest requests[] = {FormClick{2, 0, PointF{10, 10}}, FormChar{2, u'a'},
                                    FormKeyDown{2, kVkTab, false, false}, FormPaste{"a", 2},
                                    FormKillFocus{2}};
  for (const EngineRequest& request : requests) {
    e_.engine->handle(request);
    EXPECT_TRUE(e_.events().empty()) << static_cast<int>(kind_of(request));
  }
}

}  // namespace
}  // namespace brisvel
