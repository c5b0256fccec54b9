// Hand-written form and redaction fixtures, and the field values of a saved
// file as qpdf reads them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brisvel::testing {

// Two 300 x 300 pages. Page 0 holds everything a redaction must take away,
// each with its own marker: "SECRET TEXT" as text, an image whose samples
// spell IMGSECRET, a square annotation "ANNOTSECRET", a filled text field
// "FIELDSECRET" with its appearance, a /Thumb whose samples spell
// THUMBSECRET and a /PieceInfo holding PIECESECRET. Page 1 shows "KEEP TEXT"
// and a field "kept" whose value is KEEPVALUE.
std::string secret_pdf();

// One page with a combo box "fruit" (Apple, Banana, Cherry; Apple chosen) at
// [50 700 250 720] and a list box "colour" (Red, Green, Blue) at [50 560 250 660].
std::string choice_form_pdf();

// Fully qualified field name -> its value as qpdf gives it ("/Yes" for a name,
// the text for a string), read from the file.
std::map<std::string, std::string> field_values(const std::filesystem::path& file);

// Every string and every decoded stream of the file, as qpdf writes it with
// all streams uncompressed.
std::string uncompressed(const std::filesystem::path& file);

}  // namespace brisvel::testing
