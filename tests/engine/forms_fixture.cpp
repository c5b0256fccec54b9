/*
 * Builds PDF fixtures from hand-written object strings and reads saved files back with qpdf.
 * fixtures::pdf_of_objects numbers the strings from 1 in the order given, so each "N 0 R" refers
 * to the Nth entry and reordering a list breaks its references. field_values reads values through
 * qpdf's AcroForm helper, and uncompressed runs the qpdf command line.
 */
#include "forms_fixture.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include "fixtures/command.h"
#include "fixtures/pdf_objects.h"

namespace brisvel::testing {

namespace {

// /Length counts `data` alone; the newlines after "stream" and before "endstream" are outside it.
std::string stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

}  // namespace

std::string secret_pdf() {
  // The cm matrix stretches the unit-square image Im1 to 90 by 10 points with its corner at (20,
  // 200).
  const std::string page0 =
      "BT /F1 14 Tf 20 250 Td (SECRET TEXT) Tj ET q 90 0 0 10 20 200 cm /Im1 Do Q";
  const std::string page1 = "BT /F1 14 Tf 20 250 Td (KEEP TEXT) Tj ET";
  // The appearance stream of "secretfield", so its marker sits both in /V and in drawn content.
  const std::string field_look = "/Tx BMC BT /Helv 12 Tf 2 10 Td (FIELDSECRET) Tj ET EMC";
  const std::string kept_look = "/Tx BMC BT /Helv 12 Tf 2 10 Td (KEEPVALUE) Tj ET EMC";
  // The image is 9 by 1 grey samples at 8 bits, exactly the 9 bytes of its marker, and the
  // thumbnail's width of 11 matches its 11-byte marker.
  return fixtures::pdf_of_objects({
      // 1
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
      "<< /Type /Pages /Kids [4 0 R 10 0 R] /Count 2 >>",
      "<< /Fields [8 0 R 14 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>",
      // 4: the page to redact
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 5 0 R "
      ">> /XObject << /Im1 7 0 R >> >> /Contents 6 0 R /Annots [9 0 R 8 0 R] /Thumb 12 0 R "
      "/PieceInfo << /Maker << /Private (PIECESECRET) /LastModified (D:20200101) >> >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream("", page0),
      stream("/Type /XObject /Subtype /Image /Width 9 /Height 1 /BitsPerComponent 8 "
             "/ColorSpace /DeviceGray",
             "IMGSECRET"),
      // 8
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (secretfield) /V (FIELDSECRET) /F 4 "
      "/Rect [20 50 200 80] /P 4 0 R /DA (/Helv 12 Tf 0 g) /AP << /N 11 0 R >> >>",
      "<< /Type /Annot /Subtype /Square /Rect [150 120 250 180] /Contents (ANNOTSECRET) "
      "/C [1 0 0] /F 4 >>",
      // 10: the page that stays
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 5 0 R "
      ">> >> /Contents 13 0 R /Annots [14 0 R] >>",
      stream("/Type /XObject /Subtype /Form /BBox [0 0 180 30] /Resources << /Font << /Helv "
             "5 0 R >> >>",
             field_look),
      stream("/Width 11 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "THUMBSECRET"),
      stream("", page1),
      // 14
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (kept) /V (KEEPVALUE) /F 4 "
      "/Rect [20 50 200 80] /P 10 0 R /DA (/Helv 12 Tf 0 g) /AP << /N 15 0 R >> >>",
      stream("/Type /XObject /Subtype /Form /BBox [0 0 180 30] /Resources << /Font << /Helv "
             "5 0 R >> >>",
             kept_look),
  });
}

// The form dictionary sits directly in the catalog. /Ff 131072 makes "fruit" a combo box with
// Apple as its value; "colour" has no /V, so nothing is chosen, and neither widget has an /AP.
std::string choice_form_pdf() {
  return fixtures::pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 4 0 R >> >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 800] /Annots [5 0 R 6 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (fruit) /V (Apple) "
      "/Opt [(Apple) (Banana) (Cherry)] /F 4 /Rect [50 700 250 720] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>",
      "<< /Type /Annot /Subtype /Widget /FT /Ch /T (colour) /Opt [(Red) (Green) (Blue)] /F 4 "
      "/Rect [50 560 250 660] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>",
  });
}

// Keys are fully qualified names, so two fields with the same name leave only the one read last.
std::map<std::string, std::string> field_values(const std::filesystem::path& file) {
  QPDF document;
  document.setSuppressWarnings(true);
  document.processFile(file.c_str());
  QPDFAcroFormDocumentHelper form(document);
  std::map<std::string, std::string> values;
  for (QPDFFormFieldObjectHelper& field : form.getFormFields()) {
    QPDFObjectHandle value = field.getValue();
    // A name value, such as a check box state, keeps its leading slash; any other value goes
    // through getValueAsString.
    values[field.getFullyQualifiedName()] =
        value.isName() ? value.getName() : field.getValueAsString();
  }
  return values;
}

std::string uncompressed(const std::filesystem::path& file) {
  // Object streams are off and every stream is decoded, written to standard output and captured,
  // so a test can search the text for markers.
  return fixtures::run_command("qpdf --qdf --object-streams=disable --decode-level=all '" +
                               file.string() + "' -")
      .output;
}

}  // namespace brisvel::testing
