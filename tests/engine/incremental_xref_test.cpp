/*
 * Tests complete_incremental_xref_stream, which takes a whole file as bytes and looks at the
 * object that startxref names. When that object is a cross-reference stream without /Type/XRef or
 * without its endobj, it adds what is missing and returns true. Every case built by file_with_last
 * starts its object right after kHead.
 */
#include "engine/pdfium/incremental_xref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisvel::pdfium {
namespace {

// The appended object starts at kHead.size(), the offset startxref gives.
constexpr std::string_view kHead = "%PDF-1.7\n1 0 obj\n<</Type/Catalog>>\nendobj\n";

// `head` followed by `object`, with a startxref that names the object.
std::string file_with_last(std::string_view object) {
  return std::string(kHead) + std::string(object) + "startxref\r\n" + std::to_string(kHead.size()) +
         "\r\n%%EOF\r\n";
}

// The repair works in place on a copy; `changed`, when given, receives the return value.
std::string repaired(const std::string& file, bool* changed = nullptr) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  const bool did = complete_incremental_xref_stream(bytes);
  if (changed) *changed = did;
  return std::string(bytes.begin(), bytes.end());
}

// The additions come after the object's start, so the startxref number, kHead.size() on both
// sides, still names object 5, and /Length 5 stays because the stream data is untouched.
TEST(IncrementalXrefStream, GetsItsTypeAndEndobjAndKeepsEveryOffset) {
  // As PDFium appends it: no /Type, nothing between endstream and startxref.
  const std::string written = file_with_last(
      "5 0 obj <</Size 6/Prev 9/W[0 4 1]/Index[1 1]/Length 5>>stream\r\nABCDE\r\nendstream\r\n");
  bool changed = false;
  const std::string fixed = repaired(written, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(fixed, file_with_last("5 0 obj <</Type/XRef/Size 6/Prev 9/W[0 4 1]/Index[1 1]/Length "
                                  "5>>stream\r\nABCDE\r\nendstream\r\nendobj\r\n"));
  // Done once is done: a second pass finds nothing to add.
  EXPECT_EQ(repaired(fixed, &changed), fixed);
  EXPECT_FALSE(changed);
}

// None of these is an incomplete cross-reference stream at the startxref offset, so each comes
// back byte for byte with false.
TEST(IncrementalXrefStream, LeavesEverythingElseAlone) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a complete cross-reference stream",
       file_with_last("5 0 obj\n<</Type/XRef/W[1 2 0]/Index[1 1]/Length 3>>stream\nabc\nendstream\n"
                      "endobj\n")},
      {"a complete one with its keys in another order",
       file_with_last("5 0 obj <</W[1 2 0]/Type /XRef/Index[0 1]/Length 3>>stream\nabc\nendstream\n"
                      "endobj\n")},
      {"a classic table",
       file_with_last(
           "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<</Size 2>>\n")},
      {"a plain stream object", file_with_last("5 0 obj <</Length 3>>stream\nabc\nendstream\n")},
      {"startxref past the end", std::string(kHead) + "startxref\n999999\n%%EOF\n"},
      {"startxref without a number", std::string(kHead) + "startxref\n%%EOF\n"},
      {"no startxref", std::string(kHead)},
      {"a stream keyword without its end",
       file_with_last("5 0 obj <</W[0 4 1]/Index[1 1]>>stream\nab")},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    // It starts true, so a call that never reports false fails.
    bool changed = true;
    EXPECT_EQ(repaired(c.file, &changed), c.file) << c.what;
    EXPECT_FALSE(changed) << c.what;
  }
}

// A stream that has /Type gets only endobj, and one that has endobj gets only /Type.
TEST(IncrementalXrefStream, AddsOnlyWhatIsMissing) {
  const std::string typed = file_with_last(
      "5 0 obj <</Type/XRef/W[0 4 1]/Index[1 1]/Length 2>>stream\r\nAB\r\nendstream\r\n");
  EXPECT_EQ(repaired(typed), file_with_last("5 0 obj <</Type/XRef/W[0 4 1]/Index[1 1]/Length "
                                            "2>>stream\r\nAB\r\nendstream\r\nendobj\r\n"));
  const std::string closed = file_with_last(
      "5 0 obj <</W[0 4 1]/Index[1 1]/Length 2>>stream\r\nAB\r\nendstream\r\nendobj\r\n");
  EXPECT_EQ(repaired(closed), file_with_last("5 0 obj <</Type/XRef/W[0 4 1]/Index[1 1]/Length "
                                             "2>>stream\r\nAB\r\nendstream\r\nendobj\r\n"));
}

}  // namespace
}  // namespace brisvel::pdfium
