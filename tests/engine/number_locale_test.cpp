// What the engine writes is the same under every locale: the signature
// appearance, a new form field and the recognised-text layer, produced under
// C.UTF-8 and again under a locale whose decimal separator is a comma, must be
// the same bytes, and hold no number written with a comma.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/ops/sign_appearance.h"
#include "engine/qpdf/form_fields.h"
#include "engine/qpdf/text_layer.h"
#include "fixtures/numeric_locale.h"
#include "fixtures/pdf_writer.h"

namespace brisvel {
namespace {

using fixtures::kCommaLocale;
using fixtures::NumericLocale;

// What one writer produced: the bytes saved, and the part of them that is PDF
// syntax (image samples and font programs are not, and may hold any byte).
struct Written {
  std::string bytes;
  std::string syntax;
};

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Made once, before any locale changes: the fixture writer is test code and
// formats its numbers with printf.
const Bytes& fixture_pdf() {
  static const Bytes made = [] {
    fixtures::FixtureDocument document;
    document.pages.push_back(
        {612.5f, 792.25f, 0, fixtures::helvetica_text_at(72, 700, 12, "Text")});
    return bytes_of(fixtures::make_pdf(document));
  }();
  return made;
}

// Every object of `pdf` as qpdf writes it back, and the decoded content of its
// pages and forms.
std::string syntax_of(const Bytes& pdf) {
  QPDF document;
  document.setSuppressWarnings(true);
  document.processMemoryFile("written", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  std::string syntax;
  auto decoded = [&](QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    syntax.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    syntax += '\n';
  };
  for (QPDFObjectHandle object : document.getAllObjects()) {
    if (!object.isStream()) {
      syntax += object.unparse() + "\n";
      continue;
    }
    syntax += object.getDict().unparse() + "\n";
    if (object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) decoded(object);
  }
  for (QPDFObjectHandle page : document.getAllPages()) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream()) decoded(contents);
    for (int i = 0; contents.isArray() && i < contents.getArrayNItems(); ++i)
      decoded(contents.getArrayItem(i));
  }
  return syntax;
}

Written saved(const std::variant<Bytes, Failure>& result) {
  if (const auto* failure = std::get_if<Failure>(&result)) {
    ADD_FAILURE() << failure->message << ": " << failure->cause;
    return {};
  }
  const Bytes& pdf = std::get<Bytes>(result);
  return {std::string(pdf.begin(), pdf.end()), syntax_of(pdf)};
}

// A visible signature's widget entries and its three objects, on a box whose
// corners and sides have decimals.
Written signature_appearance() {
  const sign::VisibleBox box{0, 247.0134f, 743.687f, 347.45f, 783.39f, 90};
  const sign::AppearanceSize size = sign::appearance_size(box);
  const size_t pixels = size_t(size.image_width) * size.image_height;
  const fonts::TextImage label{size.image_width, size.image_height,
                               std::vector<uint8_t>(pixels * 3, 40),
                               std::vector<uint8_t>(pixels, 255)};
  Written written;
  written.bytes = sign::widget_placement(box, 12);
  written.syntax = written.bytes;
  for (const sign::UpdateObject& object : sign::appearance_objects(box, label, 12)) {
    written.bytes += object.body;
    // The form's content is text; the images' samples are not.
    const bool form = object.body.find("/Subtype/Form") != std::string::npos;
    written.syntax += form ? object.body : object.body.substr(0, object.body.find("stream\n"));
  }
  return written;
}

Written form_field() {
  const qpdf::NewField field{0, 50.25, 280.125, 64.75, 294.5, FormFieldKind::CheckBox};
  return saved(qpdf::add_form_field(fixture_pdf(), field, "could not add the field"));
}

Written text_layer() {
  const RecognizedPage page{0,
                            {{"Zahl", 100.5f, 100.25f, 80.75f, 14.5f}},
                            {0.75, 0, 0, -0.75, 12.5, 792.25}};
  return saved(qpdf::add_text_layer(fixture_pdf(), {&page, 1}, "could not add the layer"));
}

TEST(NumbersUnderACommaLocale, EveryWriterSavesTheBytesItSavesUnderC) {
  const struct {
    const char* what;
    std::function<Written()> write;
  } writers[] = {
      {"signature appearance", signature_appearance},
      {"form field", form_field},
      {"text layer", text_layer},
  };
  static const std::regex comma_decimal(R"(\d,\d)");
  fixture_pdf();  // made under the C locale the program starts in
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    Written under_c, under_comma;
    {
      NumericLocale c("C.UTF-8");
      ASSERT_TRUE(c.active('.'));
      under_c = w.write();
    }
    {
      NumericLocale comma(kCommaLocale);
      ASSERT_TRUE(comma.active(','));
      under_comma = w.write();
    }
    ASSERT_FALSE(under_c.bytes.empty());
    EXPECT_EQ(under_comma.bytes, under_c.bytes);
    // The numbers under test are there at all, with their decimals.
    EXPECT_TRUE(std::regex_search(under_c.syntax, std::regex(R"(\d\.\d)"))) << under_c.syntax;
    std::smatch found;
    EXPECT_FALSE(std::regex_search(under_comma.syntax, found, comma_decimal))
        << "at " << found.position(0) << ": " << under_comma.syntax;
  }
}

}  // namespace
}  // namespace brisvel
