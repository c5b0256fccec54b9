// Creating form fields: the field dictionary's pieces, and fields added to a
// document with no form and to one whose form dictionary sits in the catalog.
#include <gtest/gtest.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

#include "direct_engine.h"
#include "engine/qpdf/form_fields.h"
#include "fixtures/pdf_writer.h"

namespace brisvel {
namespace {

// da_for builds a field's default appearance from its kind and height. Height 20 gives 12.4 for
// one line, while 5 and 40 come out at 6.0 and 14.0, the low and high ends. A multi-line field
// stays at 11.0 whatever its height, and a check box asks for /ZaDb at size 0.
TEST(FormFieldPieces, FontSizeFollowsTheHeightOfAOneLineField) {
  const struct {
    FormFieldKind kind;
    double height;
    const char* da;
  } cases[] = {
      {FormFieldKind::OneLine, 20, "/Helv 12.4 Tf 0 g"},
      {FormFieldKind::OneLine, 5, "/Helv 6.0 Tf 0 g"},
      {FormFieldKind::OneLine, 40, "/Helv 14.0 Tf 0 g"},
      {FormFieldKind::MultiLine, 20, "/Helv 11.0 Tf 0 g"},
      {FormFieldKind::CheckBox, 20, "/ZaDb 0 Tf 0 g"},
  };
  // The height goes into the failure message, so a broken row names itself.
  for (const auto& c : cases) EXPECT_EQ(qpdf::da_for(c.kind, c.height), c.da) << c.height;
}

// check_form_content(width, height) returns the drawing of the tick, with every coordinate and the
// line width printed to two decimals, as in 1.34 for a 14 by 14 box.
TEST(FormFieldPieces, TheTickIsWrittenWithTwoDecimals) {
  EXPECT_EQ(qpdf::check_form_content(14, 14),
            "q 0.1 0.1 0.1 RG 1.34 w 1 J 1 j 3.42 7.22 m 6.10 4.20 l 10.81 10.14 l S Q");
  // The line is never thinner than one point, and a wide box keeps the tick square and centred.
  EXPECT_EQ(qpdf::check_form_content(30, 5),
            "q 0.1 0.1 0.1 RG 1.00 w 1 J 1 j 13.72 2.58 m 14.68 1.50 l 16.36 3.62 l S Q");
}

// next_field_name takes the lowest number not yet used with the prefix. An empty list starts at 1,
// the gap at 2 between Text1 and Text3 is filled, and a name with another prefix, such as Text1,
// does not count against Check.
TEST(FormFieldPieces, TheFirstFreeNumberNamesTheField) {
  EXPECT_EQ(qpdf::next_field_name({}, "Text"), "Text1");
  EXPECT_EQ(qpdf::next_field_name({"Text1", "Text3"}, "Text"), "Text2");
  EXPECT_EQ(qpdf::next_field_name({"Text1", "Check1"}, "Check"), "Check2");
}

// What the document's form holds, read back with qpdf.
struct FormFacts {
  bool indirect = false;
  // Each /T in /Fields order; a repeated name appears here twice but only once in `fields`.
  std::vector<std::string> names;
  bool helv = false, zadb = false;
  std::map<std::string, QPDFObjectHandle> fields;
};

// Parses the bytes into the caller's QPDF and walks the catalog's /AcroForm. The handles kept in
// `fields` belong to that QPDF, so the caller keeps it alive while reading them.
FormFacts form_facts(std::span<const uint8_t> bytes, QPDF& document) {
  document.setSuppressWarnings(true);
  document.processMemoryFile("form", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  FormFacts facts;
  QPDFObjectHandle form = document.getRoot().getKey("/AcroForm");
  facts.indirect = form.isIndirect();
  QPDFObjectHandle fields = form.getKey("/Fields");
  for (int i = 0; fields.isArray() && i < fields.getArrayNItems(); ++i) {
    QPDFObjectHandle field = fields.getArrayItem(i);
    facts.names.push_back(field.getKey("/T").getUTF8Value());
    facts.fields[facts.names.back()] = field;
  }
  QPDFObjectHandle fonts = form.getKey("/DR").getKey("/Font");
  facts.helv = fonts.getKey("/Helv").getKey("/BaseFont").isNameAndEquals("/Helvetica");
  facts.zadb = fonts.getKey("/ZaDb").getKey("/BaseFont").isNameAndEquals("/ZapfDingbats");
  return facts;
}

// Writes each test's fixture to a temporary directory, opens it as document 1 and sends form field
// requests to it through the engine.
class FormFieldCreation : public ::testing::Test {
 protected:
  void open(const fixtures::FixtureDocument& document) {
    fixtures::write_file(dir_ / "in.pdf", fixtures::make_pdf(document));
    e_.only<DocumentOpened>(OpenDocument{dir_ / "in.pdf", std::nullopt, 1});
  }
  // Sends the request; whether the engine answered with a form.
  bool create(RectF rect, FormFieldKind kind) {
    e_.engine->handle(CreateFormField{1, 0, rect, kind});
    bool has_form = false;
    for (EngineEvent& event : e_.events()) {
      // The last DocumentFlag in the batch decides the answer; a Notice is turned into a test
      // failure with its text.
      if (auto* flag = std::get_if<DocumentFlag>(&event)) has_form = flag->has_form;
      if (auto* notice = std::get_if<Notice>(&event)) ADD_FAILURE() << notice->text;
    }
    return has_form;
  }
  FormFacts facts(QPDF& document) {
    // Reads the engine's in-memory copy of document 1, so the check sees the edit without any
    // save.
    return form_facts(e_.engine->document(1)->memory_bytes(), document);
  }

  fixtures::TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(FormFieldCreation, FieldsAreAddedToADocumentWithoutAForm) {
  fixtures::FixtureDocument document;
  document.pages.push_back({300, 400, 0, ""});
  open(document);
  // RectF is x, y, width and height in display points, with y growing downwards.
  ASSERT_TRUE(create(RectF{50, 100, 100, 20}, FormFieldKind::OneLine));
  {
    QPDF read;
    FormFacts form = facts(read);
    // A document with no form gets a new form dictionary that is its own object.
    EXPECT_TRUE(form.indirect);
    EXPECT_EQ(form.names, std::vector<std::string>{"Text1"});
    EXPECT_TRUE(form.helv);
    EXPECT_TRUE(form.zadb);
    QPDFObjectHandle field = form.fields.at("Text1");
    EXPECT_EQ(field.getKey("/DA").getUTF8Value(), "/Helv 12.4 Tf 0 g");
    // Display y 100..120 on a 400 point page is 280..300 in user space.
    EXPECT_EQ(field.getKey("/Rect").unparse(), "[ 50.00 280.00 150.00 300.00 ]");
    EXPECT_TRUE(field.getKey("/AP").getKey("/N").isStream());
  }
  ASSERT_TRUE(create(RectF{50, 150, 100, 40}, FormFieldKind::MultiLine));
  ASSERT_TRUE(create(RectF{50, 200, 14, 14}, FormFieldKind::CheckBox));
  {
    QPDF read;
    FormFacts form = facts(read);
    EXPECT_EQ(form.names, (std::vector<std::string>{"Text1", "Text2", "Check1"}));
    // 4096 is the multi-line flag bit of /Ff.
    EXPECT_EQ(form.fields.at("Text2").getKey("/Ff").getIntValue(), 4096);
    QPDFObjectHandle check = form.fields.at("Check1");
    // A new check box starts off, and its on appearance /Yes holds exactly the 14 by 14 tick
    // drawing, as the decoded length shows.
    EXPECT_TRUE(check.getKey("/AS").isNameAndEquals("/Off"));
    QPDFObjectHandle on = check.getKey("/AP").getKey("/N").getKey("/Yes");
    ASSERT_TRUE(on.isStream());
    EXPECT_EQ(on.getStreamData(qpdf_dl_all)->getSize(),
              qpdf::check_form_content(14, 14).size());
  }
  // Undo goes back to the document before the check box.
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 3u);
  // Each of the three creations left one undo step, and one undo removes only the last, Check1.
  e_.engine->handle(Undo{1});
  e_.events();
  QPDF read;
  EXPECT_EQ(facts(read).names, (std::vector<std::string>{"Text1", "Text2"}));
}

// The fixture's text field "name" comes with a form dictionary inside the catalog. Adding a check
// box moves the form into an object of its own, keeps "name" first in /Fields and adds both fonts.
TEST_F(FormFieldCreation, AFormInTheCatalogBecomesItsOwnObjectAndKeepsItsFields) {
  fixtures::FixtureDocument document;
  document.pages.push_back({300, 400, 0, ""});
  document.text_field_rect = {20, 20, 120, 40};
  open(document);
  ASSERT_TRUE(create(RectF{50, 100, 100, 20}, FormFieldKind::CheckBox));
  QPDF read;
  FormFacts form = facts(read);
  EXPECT_TRUE(form.indirect);
  EXPECT_EQ(form.names, (std::vector<std::string>{"name", "Check1"}));
  EXPECT_TRUE(form.helv);
  EXPECT_TRUE(form.zadb);
}

TEST_F(FormFieldCreation, AnEncryptedDocumentIsRefused) {
  fixtures::FixtureDocument document;
  document.pages.push_back({300, 400, 0, ""});
  fixtures::write_file(dir_ / "plain.pdf", fixtures::make_pdf(document));
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "locked.pdf", "", "owner"));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "locked.pdf", std::nullopt, 1});
  // The only event is a Notice with the password-protected message, and no undo step is recorded.
  const Notice notice = e_.only<Notice>(CreateFormField{1, 0, RectF{50, 100, 100, 20}});
  EXPECT_EQ(notice.text, password_protected().message);
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 0u);
}

}  // namespace
}  // namespace brisvel
