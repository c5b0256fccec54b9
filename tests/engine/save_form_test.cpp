// The form "Save as" writes in: an incremental update for a signed document,
// object streams again for a file that came with them, a classic full rewrite
// for the rest.
#include <gtest/gtest.h>

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>

#include "direct_engine.h"
#include "engine/ops/save.h"
#include "engine/pdfium/handles.h"
#include "engine/qpdf/qpdf.h"
#include "fixtures/pdf_writer.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
namespace fs = std::filesystem;

// What `command` prints on standard output.
std::string output_of(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    out.append(buffer.data(), n);
  return out;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// How many signatures in `pdf` OpenSSL verifies over their own /ByteRange
// (the digest against the CMS; the signer's certificate is not judged), and how
// many signatures there are. Files go to `dir`.
std::pair<size_t, size_t> signatures_verified_by_openssl(const std::string& pdf,
                                                         const fs::path& dir) {
  static const std::regex byte_range(
      R"(/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\])");
  size_t verified = 0, found = 0;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), byte_range);
       it != std::sregex_iterator(); ++it) {
    ++found;
    const size_t a = std::stoul((*it)[1]), b = std::stoul((*it)[2]);
    const size_t c = std::stoul((*it)[3]), d = std::stoul((*it)[4]);
    if (a + b > c || c + d > pdf.size()) continue;
    // Between the two ranges lies "<hex>": the CMS, padded with zeros.
    const std::string hex = pdf.substr(a + b + 1, c - a - b - 2);
    std::string der;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      der += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    fixtures::write_file(dir / "sig.der", der);
    fixtures::write_file(dir / "signed.bin", pdf.substr(a, b) + pdf.substr(c, d));
    const std::string result = output_of(
        "openssl cms -verify -inform DER -binary -noverify -in '" + (dir / "sig.der").string() +
        "' -content '" + (dir / "signed.bin").string() + "' -out /dev/null 2>&1");
    if (result.find("Verification successful") != std::string::npos) ++verified;
  }
  return {verified, found};
}

class SaveForm : public ::testing::Test {
 protected:
  void open(DocId doc, const fs::path& path) {
    e_.only<DocumentOpened>(OpenDocument{path, std::nullopt, doc});
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }

  // A highlight made through PDFium directly, as the annotation request would.
  void add_highlight(DocId doc) {
    FPDF_PAGE loaded = e_.engine->page(doc, 0);
    ASSERT_NE(loaded, nullptr);
    pdfium::AnnotationHandle annot(&lib(), lib().FPDFPage_CreateAnnot(loaded, 9));
    ASSERT_TRUE(annot);
    const FS_RECTF rect{20, 200, 120, 180};
    ASSERT_TRUE(lib().FPDFAnnot_SetRect(annot.get(), &rect));
  }

  void save_as(DocId doc, const fs::path& target) {
    const ToolOutcome result = run_save_as(*e_.engine, SaveAs{doc, target});
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result))
        << std::get<Failure>(result).cause;
  }

  int annotations_on_first_page(DocId doc, const fs::path& path) {
    open(doc, path);
    FPDF_PAGE page = e_.engine->page(doc, 0);
    return page ? lib().FPDFPage_GetAnnotCount(page) : -1;
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(SaveForm, ASignedDocumentGetsAnIncrementalUpdateThatKeepsEverySignature) {
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  if (!corpus) GTEST_SKIP() << "BRISVEL_CORPUS is not set";
  const struct {
    const char* name;
    size_t signatures;
  } cases[] = {
      {"sig-valid-adbe-pkcs7-linearized.pdf", 1},  // one signature over the whole file
      {"sig-two-sigs-incremental.pdf", 2},         // two revisions, two signatures
  };
  DocId doc = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path signed_file = fs::path(corpus) / c.name;
    // The shared corpus lies beside the checkout; a copy of the tree elsewhere has none.
    if (!fs::exists(signed_file)) GTEST_SKIP() << signed_file << " is not there";
    const std::string original = fixtures::read_file(signed_file);
    ASSERT_EQ(count_of(output_of("pdfsig '" + signed_file.string() + "' 2>&1"),
                       "Signature is Valid."),
              c.signatures);

    open(++doc, signed_file);
    const int before = e_.engine->page(doc, 0) ? lib().FPDFPage_GetAnnotCount(
                                                     e_.engine->page(doc, 0))
                                               : -1;
    add_highlight(doc);
    const fs::path target = dir_ / c.name;
    save_as(doc, target);

    // Every signed byte is where it was: the update only appends.
    const std::string saved = fixtures::read_file(target);
    ASSERT_GT(saved.size(), original.size());
    EXPECT_EQ(saved.compare(0, original.size(), original), 0);
    const std::string report = output_of("pdfsig '" + target.string() + "' 2>&1");
    EXPECT_EQ(count_of(report, "Signature is Valid."), c.signatures) << report;
    EXPECT_EQ(count_of(report, "Digest Mismatch"), 0u) << report;
    const auto [verified, found] = signatures_verified_by_openssl(saved, dir_.path());
    EXPECT_EQ(found, c.signatures);
    EXPECT_EQ(verified, c.signatures);
    EXPECT_EQ(annotations_on_first_page(++doc, target), before + 1);
  }
}

TEST_F(SaveForm, AFileWithObjectStreamsIsWrittenWithThemAndGrowsByKilobytes) {
  // Many small objects: written one by one they take several times the room
  // they take packed into object streams.
  FixtureDocument many;
  for (int i = 0; i < 1500; ++i)
    many.pages.push_back({200, 300, 0, fixtures::filled_rect(0, 0, 10.0f + i % 50, 10, 1, 0, 0)});
  fixtures::write_file(dir_ / "classic.pdf", fixtures::make_pdf(many));
  {
    QPDF pdf;
    pdf.processFile((dir_ / "classic.pdf").c_str());
    QPDFWriter writer(pdf, (dir_ / "packed.pdf").c_str());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
  }
  ASSERT_TRUE(qpdf::uses_object_streams(dir_ / "packed.pdf"));
  ASSERT_FALSE(qpdf::uses_object_streams(dir_ / "classic.pdf"));

  const struct {
    const char* name;
    bool packed;
  } cases[] = {{"packed.pdf", true}, {"classic.pdf", false}};
  DocId doc = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = dir_ / c.name;
    open(++doc, source);
    add_highlight(doc);
    const fs::path target = dir_ / (std::string("saved-") + c.name);
    save_as(doc, target);
    EXPECT_EQ(qpdf::uses_object_streams(target), c.packed);
    const auto grown = static_cast<long long>(fs::file_size(target)) -
                       static_cast<long long>(fs::file_size(source));
    if (c.packed) EXPECT_LT(grown, 16 * 1024) << "bytes added to " << fs::file_size(source);
    EXPECT_EQ(annotations_on_first_page(++doc, target), 1);
  }
}

}  // namespace
}  // namespace brisvel
