/*
 * Adds one form field to a PDF in memory through qpdf and returns the rewritten bytes.
 * add_form_field makes sure the catalog's /AcroForm is an indirect dictionary with a default
 * appearance and the /Helv and /ZaDb fonts. It then picks an unused name from every /T string in
 * the file. field_dictionary builds a merged field-and-widget dictionary with blank or tick
 * appearance streams, which is appended to both the page's /Annots and the form's /Fields.
 */
#include "engine/qpdf/form_fields.h"

#include "engine/qpdf/qpdf_access.h"

#include <algorithm>
#include <memory>

#include "base/pdf_number.h"

namespace brisvel::qpdf {
namespace {

// Builds a form XObject stream whose /BBox starts at the origin. For example, 100 by 20 gives "[0
// 0 100.00 20.00]", so the content is drawn in the field's own coordinates rather than page
// coordinates.
QPDFObjectHandle form_xobject(QPDF& document, double width, double height,
                              const std::string& content) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&document, content);
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 " + pdf_fixed(width, 2) + " " +
                                                   pdf_fixed(height, 2) + "]"));
  return stream;
}

// The catalog's form dictionary, made indirect (or made) when it is not.
QPDFObjectHandle indirect_acroform(QPDF& document, QPDFObjectHandle root) {
  QPDFObjectHandle form = root.getKey("/AcroForm");
  // An indirect dictionary is reused as it stands. A direct one is copied into a new indirect
  // object, and the catalog is pointed at that copy so later /DA, /DR and /Fields edits reach the
  // written file.
  if (form.isIndirect() && form.isDictionary()) return form;
  if (form.isDictionary()) {
    form = document.makeIndirectObject(form.shallowCopy());
  } else {
    // An absent or non-dictionary entry is replaced by a fresh form with an empty field list.
    form = document.makeIndirectObject(QPDFObjectHandle::parse("<< /Fields [] >>"));
  }
  root.replaceKey("/AcroForm", form);
  return form;
}

// The dictionary under `key`, made when absent or of another type; one
// reached by reference is changed where it is.
QPDFObjectHandle dictionary_at(QPDFObjectHandle holder, const char* key) {
  QPDFObjectHandle value = holder.getKey(key);
  // An existing dictionary is returned as it is, so edits through the returned handle change the
  // holder's own entry.
  if (!value.isDictionary()) {
    value = QPDFObjectHandle::newDictionary();
    holder.replaceKey(key, value);
  }
  return value;
}

// Same as dictionary_at but for arrays; it is used for a page's /Annots and the form's /Fields,
// which are created empty when missing.
QPDFObjectHandle array_at(QPDFObjectHandle holder, const char* key) {
  QPDFObjectHandle value = holder.getKey(key);
  if (!value.isArray()) {
    value = QPDFObjectHandle::newArray();
    holder.replaceKey(key, value);
  }
  return value;
}

void ensure_form_resources(QPDF& document, QPDFObjectHandle form) {
  // Each entry is added only when missing, so a document's own /DA or fonts under these names are
  // kept. The names /Helv and /ZaDb must exist because every /DA from da_for refers to one of
  // them.
  if (!form.hasKey("/DA"))
    form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
  QPDFObjectHandle fonts = dictionary_at(dictionary_at(form, "/DR"), "/Font");
  if (!fonts.hasKey("/Helv"))
    fonts.replaceKey("/Helv", document.makeIndirectObject(QPDFObjectHandle::parse(
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                  "/Encoding /WinAnsiEncoding >>")));
  if (!fonts.hasKey("/ZaDb"))
    fonts.replaceKey("/ZaDb", document.makeIndirectObject(QPDFObjectHandle::parse(
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>")));
}

// Every /T string of a dictionary or stream dictionary among the objects.
std::set<std::string> field_names(QPDF& document) {
  std::set<std::string> names;
  // Scans every object, not only those under /Fields, so names held by widgets unreachable from
  // the form still count as taken.
  for (QPDFObjectHandle& object : document.getAllObjects()) {
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) continue;
    QPDFObjectHandle name = dict.getKey("/T");
    if (name.isString()) names.insert(name.getUTF8Value());
  }
  return names;
}

QPDFObjectHandle field_dictionary(QPDF& document, const NewField& field, QPDFObjectHandle page,
                                  const std::string& name) {
  // Size from the corners. For example, left 100, bottom 700, right 300, top 720 gives width 200
  // and height 20.
  const double width = field.right - field.left, height = field.top - field.bottom;
  const bool check = field.kind == FormFieldKind::CheckBox;
  QPDFObjectHandle dict = QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /Widget /F 4 /MK << /BC [0.55 0.6 0.68] /BG [1 1 1] >> >>");
  dict.replaceKey("/T", QPDFObjectHandle::newUnicodeString(name));
  dict.replaceKey("/Rect", QPDFObjectHandle::parse("[" + pdf_fixed(field.left, 2) + " " +
                                                   pdf_fixed(field.bottom, 2) + " " +
                                                   pdf_fixed(field.right, 2) + " " +
                                                   pdf_fixed(field.top, 2) + "]"));
  dict.replaceKey("/P", page);
  dict.replaceKey("/DA", QPDFObjectHandle::newString(da_for(field.kind, height)));
  // The blank appearance serves as the text field's normal look and as the check box's off state.
  const QPDFObjectHandle empty = form_xobject(document, width, height, "");
  if (check) {
    dict.getKey("/MK").replaceKey("/CA", QPDFObjectHandle::newString("4"));
    dict.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
    // /V and /AS both start at /Off, so a new check box shows unchecked and matches the /Off key
    // in its appearance states.
    dict.replaceKey("/V", QPDFObjectHandle::newName("/Off"));
    dict.replaceKey("/AS", QPDFObjectHandle::newName("/Off"));
    const QPDFObjectHandle tick =
        form_xobject(document, width, height, check_form_content(width, height));
    // Called twice so that /N and /D get separate state dictionaries, both pointing at the same
    // tick and blank streams.
    auto states = [&] {
      QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
      states.replaceKey("/Yes", tick);
      states.replaceKey("/Off", empty);
      return states;
    };
    QPDFObjectHandle looks = QPDFObjectHandle::newDictionary();
    looks.replaceKey("/N", states());
    looks.replaceKey("/D", states());
    dict.replaceKey("/AP", looks);
  } else {
    dict.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    dict.replaceKey("/V", QPDFObjectHandle::newString(""));
    // Only the multi-line kind sets /Ff; one-line fields carry no flags entry.
    if (field.kind == FormFieldKind::MultiLine)
      dict.replaceKey("/Ff", QPDFObjectHandle::newInteger(4096));
    QPDFObjectHandle looks = QPDFObjectHandle::newDictionary();
    looks.replaceKey("/N", empty);
    dict.replaceKey("/AP", looks);
  }
  return document.makeIndirectObject(dict);
}

}  // namespace

std::string da_for(FormFieldKind kind, double height) {
  switch (kind) {
    case FormFieldKind::OneLine:
      // The font size is 62% of the height, kept between 6 and 14. Height 20 gives "/Helv 12.4 Tf
      // 0 g", height 30 gives 14.0 and height 5 gives 6.0.
      return "/Helv " + pdf_fixed(std::clamp(height * 0.62, 6.0, 14.0), 1) + " Tf 0 g";
    case FormFieldKind::MultiLine: return "/Helv 11.0 Tf 0 g";
    case FormFieldKind::CheckBox: return "/ZaDb 0 Tf 0 g";
  }
  return {};
}

std::string check_form_content(double width, double height) {
  // The tick fills a centred square of 80% of the shorter side. For width 100 and height 20: s =
  // 16, ox = 42, oy = 2, line width 1.92, and the first point is 44.88 10.32. The q/Q pair keeps
  // the stroke settings from leaking out.
  const double s = 0.8 * std::min(width, height);
  const double ox = (width - s) / 2, oy = (height - s) / 2;
  auto point = [&](double fx, double fy) {
    return pdf_fixed(ox + fx * s, 2) + " " + pdf_fixed(oy + fy * s, 2);
  };
  return "q 0.1 0.1 0.1 RG " + pdf_fixed(std::max(1.0, 0.12 * s), 2) + " w 1 J 1 j " +
         point(0.18, 0.52) + " m " + point(0.42, 0.25) + " l " + point(0.84, 0.78) + " l S Q";
}

std::string next_field_name(const std::set<std::string>& taken, std::string_view prefix) {
  // Counts up from 1 until a free name is found; this always ends because `taken` is finite. For
  // example, taken {Text1, Text2} with prefix "Text" gives "Text3".
  for (size_t n = 1;; ++n) {
    std::string name = std::string(prefix) + std::to_string(n);
    if (!taken.contains(name)) return name;
  }
}

std::variant<Bytes, Failure> add_form_field(std::span<const uint8_t> pdf, const NewField& field,
                                            const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is encrypted"};
    QPDFObjectHandle root = document->getRoot();
    if (!root.isDictionary()) return Failure{refused, "qpdf: no catalog"};
    const std::vector<QPDFObjectHandle> pages = document->getAllPages();
    // field.page is a zero-based index: a three-page document accepts 0 to 2 and refuses 3.
    if (field.page >= pages.size())
      return Failure{refused, "qpdf: no page " + std::to_string(field.page)};
    QPDFObjectHandle page = pages[field.page];

    // The form and its resources are settled before the name scan, so the scan also sees any /T
    // strings inside the form objects.
    QPDFObjectHandle form = indirect_acroform(*document, root);
    ensure_form_resources(*document, form);
    const std::string name = next_field_name(
        field_names(*document), field.kind == FormFieldKind::CheckBox ? "Check" : "Text");
    QPDFObjectHandle widget = field_dictionary(*document, field, page, name);
    // The same indirect widget goes into both arrays, so the page shows it and the form lists it
    // as a field.
    array_at(page, "/Annots").appendItem(widget);
    array_at(form, "/Fields").appendItem(widget);
    return reachable_objects_written(*document);
  });
}

}  // namespace brisvel::qpdf
