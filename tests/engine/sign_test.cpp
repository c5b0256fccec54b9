// Signing copies of documents, checked the way other programs take them:
// pdfsig, `openssl cms -verify` over the byte ranges and qpdf's check.
// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include "engine/ops/sign.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/sha.h>
#include <openssl/ts.h>
#include <qpdf/QPDF.hh>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "direct_engine.h"
#include "crypto/cms.h"
#include "engine/ops/page_text.h"
#include "engine/ops/sign_appearance.h"
#include "engine/ops/sign_update.h"
#include "engine/ops/signatures.h"
#include "engine/output_render.h"
#include "engine/qpdf/signature_objects.h"
#include "fixtures/command.h"
#include "fixtures/loopback_http.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "sign_fixture.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

using fixtures::count_of;
using fixtures::TempDir;
using testing::TestAuthority;
using testing::TestCertificate;
namespace fs = std::filesystem;

// Function-local static, so every test in the binary shares one certificate authority; each
// certificate issued below chains to it, and verifying with its CA file is what makes a signature
// trusted.
TestAuthority& authority() {
  static TestAuthority made;
  return made;
}
// Issued once, on first use, by the shared authority. job() puts its thumbprint into each
// SignDocument, and SetUp packs it into signer.p12, so the two agree unless a test swaps one of
// them.
const TestCertificate& signer() {
  static const TestCertificate made = authority().issue({.name = "Kim Signer"});
  return made;
}
// The certificate that signs every timestamp response, both from FakeAuthority and from the
// loopback HTTP authority. It is issued with the timestamping flag and digitalSignature key usage.
const TestCertificate& tsa() {
  static const TestCertificate made =
      authority().issue({.name = "Test TSA", .key_usage = "digitalSignature", .timestamping = true});
  return made;
}

// Summarizes the PEM as of the current time and keeps only the thumbprint, which is the value a
// SignDocument job uses to pick its certificate.
std::string thumbprint_of(const TestCertificate& certificate) {
  return crypto::summarize_pem_certificate(certificate.pem, std::time(nullptr))->thumbprint;
}

// A view over the string's own bytes with no copy, so it is only usable while `text` lives.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Keeps only the command's output. Callers append 2>&1, so what a tool prints on its error stream
// is part of the report they search.
std::string output_of(const std::string& command) { return fixtures::run_command(command).output; }

// Every /ByteRange of `pdf` whose CMS OpenSSL verifies with the test CA as
// the only trusted root, and how many there are.
std::pair<size_t, size_t> verified_with_test_ca(const std::string& pdf, const TempDir& dir) {
  // Captures the three numbers after the leading 0: a, the length of the first range, which is
  // also the offset of the '<' opening /Contents; b, where the second range starts, just past the
  // '>'; and c, the length of the second range. For example, [0 100 32870 500] signs bytes 0..99
  // and 32870..33369.
  static const std::regex byte_range(R"(/ByteRange\s*\[0 (\d+) (\d+) (\d+)\])");
  // openssl reads trust only from this file, so the test CA is the one root it accepts.
  fixtures::write_file(dir / "ca.pem", authority().ca().pem);
  size_t verified = 0, found = 0;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), byte_range);
       it != std::sregex_iterator(); ++it) {
    ++found;
    const size_t a = std::stoul((*it)[1]), b = std::stoul((*it)[2]), c = std::stoul((*it)[3]);
    // Skips the '<' at offset a and stops before the '>' at b-1. With a=100 and b=32870, that is
    // 32768 hex digits starting at offset 101.
    std::string hex = pdf.substr(a + 1, b - a - 2);
    std::string der;
    // Each pair of hex digits becomes one byte of DER. A lone trailing digit is dropped by the
    // loop bound.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      der += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    fixtures::write_file(dir / "sig.der", der);
    // The signed content is the file with the bracketed hex cut out: bytes [0, a) followed by c
    // bytes from b.
    fixtures::write_file(dir / "signed.bin", pdf.substr(0, a) + pdf.substr(b, c));
    // -binary keeps the bytes free of any line-ending translation. -purpose any keeps the
    // certificate's key usage from deciding the result. The content itself is thrown away; only
    // the verdict text matters.
    const std::string result =
        output_of("openssl cms -verify -inform DER -binary -purpose any -in '" +
                  (dir / "sig.der").string() + "' -content '" + (dir / "signed.bin").string() +
                  "' -CAfile '" + (dir / "ca.pem").string() + "' -out /dev/null 2>&1");
    // Only a success message counts. Anything else, including a parse error, leaves the signature
    // counted as found but not verified.
    if (result.find("Verification successful") != std::string::npos) ++verified;
  }
  return {verified, found};
}

// Tests compare a failed job's message with this exact text, so both language strings must stay
// identical to the ones the engine reports when no authority gives a usable timestamp.
std::string timestamp_message() {
  return std::string(tr("시간 도장 서버에서 도장을 받지 못했습니다. 인터넷 연결을 확인하거나 "
                        "시간 도장 없이 서명하세요.",
                        "Could not get a timestamp from the timestamp server. Check the "
                        "internet connection, or sign without a timestamp."));
}

// A timestamp authority in process: answers every query, and counts them.
struct FakeAuthority {
  // Counts every query that reaches the transport, whether the answer is a response or an error.
  int calls = 0;
  // Returns response bytes on success. The string alternative stands for a transport error, as the
  // "no connection" case shows. By default it answers the query with a real response signed by
  // tsa(); tests replace it to send bad answers.
  std::function<std::variant<std::vector<uint8_t>, std::string>(const std::vector<uint8_t>&)>
      answer = [](const std::vector<uint8_t>& query) -> std::variant<std::vector<uint8_t>, std::string> {
    return testing::timestamp_response(tsa(), query);
  };
  // The lambda captures `this`, so this object must outlive every use of the returned transport.
  // The URL is ignored, so each listed address gets the same answer, and calls counts how many
  // addresses were tried.
  TimestampTransport transport() {
    return [this](const std::string&, const std::vector<uint8_t>& query) {
      ++calls;
      return answer(query);
    };
  }
};

// Each test gets a fresh temporary folder holding a two-page plain.pdf and signer.p12 (password
// "pw"), and an engine driven directly, whose events are read back through e_.
class Signing : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::FixtureDocument doc;
    doc.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "Hello")});
    doc.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "World")});
    fixtures::write_file(dir_ / "plain.pdf", fixtures::make_pdf(doc));
    const std::vector<uint8_t> p12 = authority().pkcs12(signer(), "pw");
    fixtures::write_file(dir_ / "signer.p12", std::string(p12.begin(), p12.end()));
  }

  // The first event after OpenDocument must be DocumentOpened. Any other first event means the
  // document did not open under `doc`.
  void open(DocId doc, const fs::path& path) {
    e_.engine->handle(OpenDocument{path, std::nullopt, doc});
    const std::vector<EngineEvent> sent = e_.events();
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(std::holds_alternative<DocumentOpened>(sent[0]));
  }

  // A job that signs with the shared signer's certificate from signer.p12. Tests change single
  // fields afterwards to provoke refusals or to ask for a visible box.
  SignDocument job(DocId doc, const fs::path& output) {
    SignDocument job;
    job.doc = doc;
    job.thumbprint = thumbprint_of(signer());
    job.output = output;
    job.certificate_file = dir_ / "signer.p12";
    job.password = "pw";
    return job;
  }

  // Signs `input` into `output` (a name in the test folder); the failure's
  // message when it fails.
  std::optional<std::string> sign(const fs::path& input, const std::string& output,
                                  const TimestampTransport& transport = {},
                                  std::vector<std::string> urls = {}) {
    // Each call opens its input under a new DocId, so the id never repeats within one test.
    open(++doc_, input);
    SignDocument signing = job(doc_, dir_ / output);
    // A timestamp is requested only when addresses are given. A call without them signs without
    // asking the transport at all.
    signing.timestamp = !urls.empty();
    signing.timestamp_urls = std::move(urls);
    ToolOutcome outcome = run_sign_document(*e_.engine, signing, transport);
    // The job is expected to clear its password, whatever the outcome.
    EXPECT_TRUE(signing.password.empty()) << "the password outlived the job";
    // The document is closed before the outcome is inspected, so a following sign() starts from an
    // engine holding no open document.
    e_.engine->handle(CloseDocument{doc_});
    // Any outcome other than Failure counts as success here.
    if (auto* failure = std::get_if<Failure>(&outcome)) return failure->message;
    return std::nullopt;
  }

  TempDir dir_;
  testing::DirectEngine e_;
  DocId doc_ = 0;
};

TEST_F(Signing, AnInvisibleSignatureIsAppendedAndOtherToolsVerifyIt) {
  // Rewriting with generated object streams gives a copy whose cross-reference is a stream, not a
  // table, so the loop below checks both kinds of document.
  ASSERT_EQ(fixtures::run_command("qpdf --object-streams=generate '" +
                                  (dir_ / "plain.pdf").string() + "' '" +
                                  (dir_ / "streams.pdf").string() + "'")
                .exit_status,
            0);
  for (const char* base : {"plain.pdf", "streams.pdf"}) {
    SCOPED_TRACE(base);
    const std::string original = fixtures::read_file(dir_ / base);
    ASSERT_EQ(sign(dir_ / base, "signed.pdf"), std::nullopt);
    const std::string signed_file = fixtures::read_file(dir_ / "signed.pdf");

    // The document's bytes come first, unchanged; the update ends in a
    // cross-reference section of the kind the document already had.
    ASSERT_GT(signed_file.size(), original.size());
    // The update is appended: every original byte stays in place, which is what keeps earlier byte
    // ranges valid.
    EXPECT_EQ(signed_file.compare(0, original.size(), original), 0);
    const auto before = sign::find_last_xref(bytes_of(original));
    const auto after = sign::find_last_xref(bytes_of(signed_file));
    ASSERT_TRUE(before && after);
    // The new section must be a table after a table and a stream after a stream.
    EXPECT_EQ(after->classic, before->classic);
    // The search starts past the original bytes, so it finds the new signature's /Contents and not
    // any older one.
    const size_t contents = signed_file.find("/Contents <", original.size());
    ASSERT_NE(contents, std::string::npos);
    // 11 is the length of "/Contents <", so this counts the hex digits between '<' and '>'. 32768
    // digits hold 16384 bytes, the smallest placeholder signature_size gives.
    const size_t hex_digits = signed_file.find('>', contents) - contents - 11;
    EXPECT_GE(hex_digits, 32768u);

    EXPECT_EQ(fixtures::run_command("qpdf --check '" + (dir_ / "signed.pdf").string() + "'")
                  .exit_status,
              0);
    const std::string report = output_of("pdfsig '" + (dir_ / "signed.pdf").string() + "' 2>&1");
    // pdfsig prints "Total document signed" only when the signature's ranges cover the whole file.
    EXPECT_EQ(count_of(report, "Signature is Valid."), 1u) << report;
    EXPECT_EQ(count_of(report, "Total document signed"), 1u) << report;
    // {1, 1} means one /ByteRange was found and openssl verified it.
    EXPECT_EQ(verified_with_test_ca(signed_file, dir_), (std::pair<size_t, size_t>{1, 1}));

    const auto verdicts = check_signature_bytes(bytes_of(signed_file));
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_TRUE(verdicts[0].valid && verdicts[0].covers_file);
    EXPECT_EQ(verdicts[0].signer, "Kim Signer");
    // Without a CA file, the verdict is valid but not trusted. Passing the test CA's file below
    // turns trusted on.
    EXPECT_FALSE(verdicts[0].trusted);  // the test CA is nobody's root
    fixtures::write_file(dir_ / "ca.pem", authority().ca().pem);
    EXPECT_TRUE(check_signature_bytes(bytes_of(signed_file), (dir_ / "ca.pem").string())[0].trusted);
  }
}

// The second signature is appended after the first, so the first keeps verifying over its original
// ranges.
TEST_F(Signing, SigningASignedFileAgainKeepsTheFirstSignatureValid) {
  ASSERT_EQ(sign(dir_ / "plain.pdf", "once.pdf"), std::nullopt);
  ASSERT_EQ(sign(dir_ / "once.pdf", "twice.pdf"), std::nullopt);
  const std::string twice = fixtures::read_file(dir_ / "twice.pdf");
  // The new field needs a name not already in use; the first signing's field is the one that takes
  // the other name.
  EXPECT_NE(twice.find("/T (Signature2)"), std::string::npos);

  const auto verdicts = check_signature_bytes(bytes_of(twice));
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_TRUE(verdicts[0].valid && verdicts[1].valid);
  // The first signature now ends before the file does, so only the later one covers the whole
  // file.
  EXPECT_FALSE(verdicts[0].covers_file);
  EXPECT_TRUE(verdicts[1].covers_file);
  // Verdicts come in file order, earliest signature first.
  EXPECT_LT(verdicts[0].end, verdicts[1].end);
  const std::string report = output_of("pdfsig '" + (dir_ / "twice.pdf").string() + "' 2>&1");
  EXPECT_EQ(count_of(report, "Signature is Valid."), 2u) << report;
  EXPECT_EQ(verified_with_test_ca(twice, dir_), (std::pair<size_t, size_t>{2, 2}));
}

TEST_F(Signing, AChangedSignedDocumentIsSignedOverAnIncrementalUpdate) {
  ASSERT_EQ(sign(dir_ / "plain.pdf", "once.pdf"), std::nullopt);
  const std::string once = fixtures::read_file(dir_ / "once.pdf");
  open(++doc_, dir_ / "once.pdf");
  // A freshly opened signed file is not modified. The highlight added next makes it modified, so
  // the signing must write that change as well.
  EXPECT_FALSE(e_.engine->document(doc_)->modified());
  e_.engine->handle(AddAnnotation{doc_, 0, AnnotationKind::Markup, 0, {255, 235, 59},
                                  MarkupRects{{RectF{20, 20, 80, 20}}}});
  // Drains the events the annotation produced before the job runs.
  e_.events();
  ASSERT_TRUE(e_.engine->document(doc_)->modified());
  SignDocument signing = job(doc_, dir_ / "changed.pdf");
  ToolOutcome outcome = run_sign_document(*e_.engine, signing, {});
  // A successful job reports the written paths.
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(outcome));

  const std::string changed = fixtures::read_file(dir_ / "changed.pdf");
  // Both the annotation and the new signature come after once.pdf's bytes, which is why the first
  // signature still verifies.
  EXPECT_EQ(changed.compare(0, once.size(), once), 0);
  const auto verdicts = check_signature_bytes(bytes_of(changed));
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_TRUE(verdicts[0].valid && verdicts[1].valid);
  // A Markup annotation is written as a /Highlight.
  EXPECT_NE(changed.find("/Highlight"), std::string::npos);
}

TEST_F(Signing, TheSignerNameCannotBreakTheSignatureDictionary) {
  // Parentheses, an unbalanced ')', a backslash and bytes above ASCII: each would end or corrupt a
  // literal PDF string if copied in raw.
  const std::string name = "A (b) \\ c) \xEA\xB9\x80 end";
  const TestCertificate odd = authority().issue({.name = name});
  const std::vector<uint8_t> p12 = authority().pkcs12(odd, "pw");
  // Overwrites signer.p12, so job()'s certificate_file now holds the odd certificate. The
  // thumbprint has to be switched to match it as well.
  fixtures::write_file(dir_ / "signer.p12", std::string(p12.begin(), p12.end()));
  open(++doc_, dir_ / "plain.pdf");
  SignDocument signing = job(doc_, dir_ / "signed.pdf");
  signing.thumbprint = thumbprint_of(odd);
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(run_sign_document(*e_.engine, signing, {})));
  const std::string signed_file = fixtures::read_file(dir_ / "signed.pdf");
  const auto entries = qpdf::signature_entries(bytes_of(signed_file));
  ASSERT_EQ(entries.size(), 1u);
  // The name must come back unchanged both from the dictionary as qpdf reads it and from the CMS
  // signer.
  EXPECT_EQ(entries[0].name, name);
  EXPECT_EQ(check_signature_bytes(bytes_of(signed_file)).at(0).signer, name);
}

// Every refusal must report its message, clear the password and write nothing to out.pdf.
TEST_F(Signing, RefusalsLeaveNoFile) {
  // An encrypted copy of plain.pdf; signing it must be refused with the message below.
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "locked.pdf", "", "owner"));
  const std::string encrypted(tr("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
                                 "This document is password-protected. First make a copy without "
                                 "the password using Remove password."));
  const std::string not_found(tr("고른 인증서를 찾지 못했습니다", "The chosen certificate was not found"));
  // A thumbprint absent from the file, a wrong password and a missing file all give the same "not
  // found" message.
  const struct {
    const char* what;
    const char* input;
    std::function<void(SignDocument&)> change;
    std::string message;
  } cases[] = {
      {"encrypted", "locked.pdf", [](SignDocument&) {}, encrypted},
      {"another certificate", "plain.pdf",
       [](SignDocument& j) { j.thumbprint = std::string(40, 'a'); }, not_found},
      {"wrong password", "plain.pdf", [](SignDocument& j) { j.password = "nope"; }, not_found},
      {"no file", "plain.pdf", [&](SignDocument& j) { j.certificate_file = dir_ / "none.p12"; },
       not_found},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(++doc_, dir_ / c.input);
    SignDocument signing = job(doc_, dir_ / "out.pdf");
    // Applies this case's single change to an otherwise good job.
    c.change(signing);
    ToolOutcome outcome = run_sign_document(*e_.engine, signing, {});
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
    EXPECT_EQ(std::get<Failure>(outcome).message, c.message);
    EXPECT_TRUE(signing.password.empty());
    // All cases share one output name, so a file left by any refusal would also fail this check in
    // the next case.
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  }
}

// ---- The visible box ----------------------------------------------------------------------

// Labels whose first line is a solid block over the left half of its width,
// so where the label lands, and which way up, shows in a rendering.
class BlockLabels final : public fonts::TextRasterizer {
 public:
  // What the last draw_label call was asked for, plus the size measure_label gave for that text.
  struct Drawn {
    std::string text;
    int pixel_size = 0, width = 0, height = 0, top = 0;
    fonts::TextExtent extent;
  };
  // Empty until a label is drawn. Each later draw overwrites it, so after signing it describes the
  // label of that signature.
  std::optional<Drawn> last;

  // Draws no single lines; only labels are drawn.
  std::optional<fonts::LinePicture> draw_line(std::u32string_view, int) override {
    return std::nullopt;
  }
  std::optional<fonts::TextExtent> measure_label(std::u32string_view text, int pixel_size,
                                                 const fonts::DefaultFont*) override {
    size_t longest = 0, lines = 1, run = 0;
    for (char32_t c : text) {
      // A newline starts a new line and resets the running count; every other character lengthens
      // the current run.
      if (c == U'\n') ++lines, run = 0;
      else longest = std::max(longest, ++run);
    }
    return fonts::TextExtent{static_cast<int>(longest) * pixel_size / 2,
                             static_cast<int>(lines) * pixel_size};
  }
  std::optional<fonts::CoverageImage> draw_label(std::u32string_view text, int pixel_size,
                                                 int width, int height, int top,
                                                 const fonts::DefaultFont* font) override {
    // Measured the same way as the engine measures it, so the recorded extent matches the picture.
    const fonts::TextExtent extent = *measure_label(text, pixel_size, font);
    last = Drawn{to_utf8(text), pixel_size, width, height, top, extent};
    fonts::CoverageImage image{width, height, std::vector<uint8_t>(size_t(width) * height, 0)};
    // Fills pixel_size rows from `top`, over the left half of the measured width, clipped to the
    // picture. With width 342 and extent width 150, columns 0..74 are filled.
    for (int y = top; y < std::min(height, top + pixel_size); ++y)
      for (int x = 0; x < std::min(width, extent.width / 2); ++x) image.coverage[size_t(y) * width + x] = 255;
    return image;
  }
};

// Whether the pixel at display point (x, y) is the label's dark blue, or at
// least tinted blue as the thin frame's edge is.
bool label_coloured(const Pixels& pixels, uint32_t width, double x, double y, bool tinted = false) {
  // Four bytes per pixel with blue first, then green, then red. Coordinates are truncated to whole
  // pixels, since the page is rendered at one pixel per point.
  const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
  const int b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
  // The frame only has to lean blue, with blue more than 40 above red. The label itself must be a
  // dark blue: strong blue with low red and green.
  if (tinted) return b > r + 40;
  return b > 110 && r < 90 && g < 110;
}

TEST_F(Signing, AVisibleSignatureShowsItsLabelUprightInTheDraggedBox) {
  fixtures::FixtureDocument doc;
  doc.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "Hello")});
  doc.pages.push_back({300, 200, 90, fixtures::text_at(20, 100, 24, "Turned")});
  fixtures::write_file(dir_ / "boxes.pdf", fixtures::make_pdf(doc));
  // The engine is rebuilt with BlockLabels, so the picture in each box is a known block that the
  // rendering can be checked against.
  auto labels = std::make_shared<BlockLabels>();
  e_.engine = std::make_unique<Engine>(testing::pdfium_for_tests(), e_.sink, labels);

  const struct {
    const char* what;
    uint32_t page;
    RectF dragged;                 // display points
    std::array<double, 4> rect;    // user space, as the widget must hold it
    const char* matrix;            // as qpdf writes it back
  } cases[] = {
      {"upright page", 0, {150, 20, 120, 60}, {150, 120, 270, 180}, "[ 1 0 0 1 0 0 ]"},
      // Shown 200 wide and 300 high: display x runs up user y, display y along user x.
      {"page turned a quarter", 1, {30, 150, 150, 60}, {150, 30, 210, 180}, "[ 0 1 -1 0 0 0 ]"},
  };
  const std::string original = fixtures::read_file(dir_ / "boxes.pdf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(++doc_, dir_ / "boxes.pdf");
    SignDocument signing = job(doc_, dir_ / "visible.pdf");
    signing.visible = true;
    signing.page = c.page;
    // The dragged box is given in display points: x and y from the top left of the page as shown.
    signing.x = c.dragged.x, signing.y = c.dragged.y, signing.w = c.dragged.w, signing.h = c.dragged.h;
    ToolOutcome outcome = run_sign_document(*e_.engine, signing, {});
    e_.engine->handle(CloseDocument{doc_});
    // Both the message and its cause are printed, since the later checks mean nothing without a
    // file.
    if (auto* failure = std::get_if<Failure>(&outcome)) FAIL() << failure->message << ": " << failure->cause;

    const std::string signed_file = fixtures::read_file(dir_ / "visible.pdf");
    // Each case signs the same boxes.pdf, so the output always starts with its bytes.
    EXPECT_EQ(signed_file.compare(0, original.size(), original), 0);
    const std::string report = output_of("pdfsig '" + (dir_ / "visible.pdf").string() + "' 2>&1");
    EXPECT_EQ(count_of(report, "Signature is Valid."), 1u) << report;
    EXPECT_EQ(count_of(report, "Total document signed"), 1u) << report;
    EXPECT_EQ(verified_with_test_ca(signed_file, dir_), (std::pair<size_t, size_t>{1, 1}));
    ASSERT_TRUE(labels->last);
    EXPECT_NE(labels->last->text.find("Kim Signer"), std::string::npos) << labels->last->text;
    // The label must name the signer and have a line beginning "20", as the year of a shown date
    // does.
    EXPECT_NE(labels->last->text.find("\n20"), std::string::npos) << labels->last->text;
    // Three pixels a point inside a 3-point margin, the dragged box's sides as shown.
    EXPECT_EQ(labels->last->width, std::lround((c.dragged.w - 6) * 3));
    EXPECT_EQ(labels->last->height, std::lround((c.dragged.h - 6) * 3));

    // The widget as another reader finds it.
    QPDF pdf;
    // qpdf reads the signed bytes in memory, as any other reader would.
    pdf.processMemoryFile("visible", signed_file.data(), signed_file.size());
    QPDFObjectHandle page = pdf.getAllPages().at(c.page);
    QPDFObjectHandle annots = page.getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    // The signature widget is expected as the page's last annotation.
    QPDFObjectHandle widget = annots.getArrayItem(annots.getArrayNItems() - 1);
    EXPECT_EQ(widget.getKey("/FT").getName(), "/Sig");
    // /P must point back at the page that holds the widget.
    EXPECT_EQ(widget.getKey("/P").getObjGen(), page.getObjGen());
    std::vector<double> rect;
    for (QPDFObjectHandle n : widget.getKey("/Rect").getArrayAsVector()) rect.push_back(n.getNumericValue());
    ASSERT_EQ(rect.size(), 4u);
    // Upright: user y = 200 - 20 - 60 = 120 up to 180, x 150 to 270. Turned: display x 30..180
    // becomes user y, and display y 150..210 becomes user x.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(rect[i], c.rect[i], 0.02) << i;
    QPDFObjectHandle form = widget.getKey("/AP").getKey("/N");
    ASSERT_TRUE(form.isStream());
    // The matrix turns the form onto the page. It is the identity for the upright page and a
    // quarter turn for the turned one.
    EXPECT_EQ(form.getDict().getKey("/Matrix").unparse(), std::string(c.matrix));
    QPDFObjectHandle box = form.getDict().getKey("/BBox");
    // The form's box keeps the dragged sides as shown; the matrix, not the box, carries the
    // rotation.
    EXPECT_NEAR(box.getArrayItem(2).getNumericValue(), c.dragged.w, 0.02);
    EXPECT_NEAR(box.getArrayItem(3).getNumericValue(), c.dragged.h, 0.02);
    // The label is an image with a soft mask. Its decoded data holds three bytes per pixel at the
    // size draw_label was asked for.
    QPDFObjectHandle image = form.getDict().getKey("/Resources").getKey("/XObject").getKey("/Im0");
    ASSERT_TRUE(image.isStream());
    EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), labels->last->width);
    EXPECT_TRUE(image.getDict().getKey("/SMask").isStream());
    EXPECT_EQ(image.getStreamData(qpdf_dl_all)->getSize(), size_t(labels->last->width) * labels->last->height * 3);

    // Rendered as the page is shown: the label's first line at the top left
    // of the box, and nothing of it at the opposite corner.
    open(++doc_, dir_ / "visible.pdf");
    // Rendering at the displayed size in points gives one pixel per point, so display points can
    // index pixels directly.
    const PageSize size = displayed_page_size(*e_.engine, doc_, c.page);
    const auto width = static_cast<uint32_t>(std::lround(size.w));
    OutputRender rendered = render_for_output(*e_.engine, doc_, c.page, width,
                                              static_cast<uint32_t>(std::lround(size.h)));
    e_.engine->handle(CloseDocument{doc_});
    ASSERT_TRUE(std::holds_alternative<Pixels>(rendered));
    const Pixels& pixels = std::get<Pixels>(rendered);
    const BlockLabels::Drawn& drawn = *labels->last;
    // fx is the middle of the filled block across (a quarter of the measured width), and fy is the
    // middle of the first line's rows, both as fractions of the picture.
    const double fx = 0.25 * drawn.extent.width / drawn.width;
    const double fy = (drawn.top + 0.5 * drawn.pixel_size) / drawn.height;
    // Maps a fraction of the box inside its 3-point margin to a display point.
    const auto shown = [&](double ax, double ay) {
      return label_coloured(pixels, width, c.dragged.x + 3 + ax * (c.dragged.w - 6),
                            c.dragged.y + 3 + ay * (c.dragged.h - 6));
    };
    EXPECT_TRUE(shown(fx, fy));
    // If the label were upside down or turned, the block would land at the mirrored point instead
    // of the top left.
    EXPECT_FALSE(shown(1 - fx, 1 - fy));
    // The frame is drawn, and nothing spills outside the box.
    EXPECT_TRUE(label_coloured(pixels, width, c.dragged.x + 0.5, c.dragged.y + c.dragged.h / 2, true));
    EXPECT_FALSE(label_coloured(pixels, width, c.dragged.x - 3, c.dragged.y + c.dragged.h / 2, true));
  }
}

TEST(SignatureBox, TheLabelPictureIsThreePixelsAPointAndStaysWithinItsLimits) {
  // The expected values show the sides as displayed, the rotation swapping them at 90 and 270, and
  // each picture side as (side - 6) * 3. The picture is at least 8 pixels a side and at most 4000,
  // as the 4-by-2 drag (8 by 8) and the 2000-point side ((2000 - 6) * 3 capped to 4000) show.
  const struct {
    const char* what;
    sign::VisibleBox box;
    double width, height;
    int image_width, image_height;
  } cases[] = {
      {"upright", {0, 10, 20, 130, 80, 0}, 120, 60, 342, 162},
      {"corners given the other way", {0, 130, 80, 10, 20, 180}, 120, 60, 342, 162},
      {"a quarter turn exchanges the sides", {0, 10, 20, 130, 80, 270}, 60, 120, 162, 342},
      {"a slip of a drag", {0, 0, 0, 4, 2, 0}, 4, 2, 8, 8},
      {"wider than any label", {0, 0, 0, 2000, 40, 90}, 40, 2000, 102, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sign::AppearanceSize size = sign::appearance_size(c.box);
    EXPECT_DOUBLE_EQ(size.width, c.width);
    EXPECT_DOUBLE_EQ(size.height, c.height);
    EXPECT_EQ(size.image_width, c.image_width);
    EXPECT_EQ(size.image_height, c.image_height);
  }
}

// ---- Timestamps ---------------------------------------------------------------------------

// The token inside the file's last signature, and that signature's value.
struct EmbeddedToken {
  // The first signer's signature bytes, which a timestamp on the signature must cover.
  std::vector<uint8_t> signature_value;
  std::vector<uint8_t> imprint;  // the token's message imprint
  // True only when a token was found and its timestamp info parsed.
  bool present = false;
};

EmbeddedToken embedded_token(const std::string& pdf) {
  // Looks only at the last signature entry. An empty list, no contents or an unparsable blob all
  // return `present` false.
  const auto entries = qpdf::signature_entries(bytes_of(pdf));
  EmbeddedToken found;
  if (entries.empty() || !entries.back().contents) return found;
  const std::string& blob = *entries.back().contents;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(blob.data());
  // d2i reads one DER structure from the front of the blob and advances `at` past it.
  CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &at, static_cast<long>(blob.size()));
  if (!cms) return found;
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  found.signature_value.assign(ASN1_STRING_get0_data(value),
                               ASN1_STRING_get0_data(value) + ASN1_STRING_length(value));
  // The token sits in the signer's unsigned attributes, added after the signature value it
  // timestamps.
  const int index = CMS_unsigned_get_attr_by_NID(si, NID_id_smime_aa_timeStampToken, -1);
  if (index >= 0) {
    X509_ATTRIBUTE* attribute = CMS_unsigned_get_attr(si, index);
    ASN1_TYPE* type = X509_ATTRIBUTE_get0_type(attribute, 0);
    // The attribute's value is a SEQUENCE whose bytes are the token's own DER, a PKCS#7 signed
    // structure.
    const unsigned char* der = type->value.sequence->data;
    PKCS7* token = d2i_PKCS7(nullptr, &der, type->value.sequence->length);
    TS_TST_INFO* info = token ? PKCS7_to_TS_TST_INFO(token) : nullptr;
    if (info) {
      const ASN1_OCTET_STRING* digest = TS_MSG_IMPRINT_get_msg(TS_TST_INFO_get_msg_imprint(info));
      found.imprint.assign(ASN1_STRING_get0_data(digest),
                           ASN1_STRING_get0_data(digest) + ASN1_STRING_length(digest));
      found.present = true;
    }
    // Both free functions accept null, so this cleanup runs whether or not either parse succeeded.
    TS_TST_INFO_free(info);
    PKCS7_free(token);
  }
  CMS_ContentInfo_free(cms);
  return found;
}

TEST_F(Signing, ATimestampOfTheSignatureValueIsEmbedded) {
  FakeAuthority authority;
  ASSERT_EQ(sign(dir_ / "plain.pdf", "stamped.pdf", authority.transport(),
                 {"http://first.invalid/tsa", "http://second.invalid/tsa"}),
            std::nullopt);
  // The first address answered, so the second was never asked.
  EXPECT_EQ(authority.calls, 1);  // the first authority answered
  const std::string stamped = fixtures::read_file(dir_ / "stamped.pdf");
  const EmbeddedToken token = embedded_token(stamped);
  ASSERT_TRUE(token.present);
  std::vector<uint8_t> digest(SHA256_DIGEST_LENGTH);
  SHA256(token.signature_value.data(), token.signature_value.size(), digest.data());
  // The token's imprint must be the SHA-256 of the signature value, tying the timestamp to this
  // signature and not to the document bytes.
  EXPECT_EQ(token.imprint, digest);
  const std::string report = output_of("pdfsig '" + (dir_ / "stamped.pdf").string() + "' 2>&1");
  EXPECT_EQ(count_of(report, "Signature is Valid."), 1u) << report;
  EXPECT_TRUE(check_signature_bytes(bytes_of(stamped)).at(0).valid);
}

TEST_F(Signing, TheEngineAsksAnAuthorityOverHttpAndMovesOnWhenOneIsDown) {
  int asked = 0;
  // Answers only a POST whose headers carry the timestamp-query type, with a reply signed by
  // tsa(); anything else gets 400. `asked` counts the requests that reach it.
  testing::LoopbackHttp authority([&](const testing::HttpRequest& request) {
    ++asked;
    const bool query = request.method == "POST" &&
                       request.headers.find("application/timestamp-query") != std::string::npos;
    if (!query) return testing::LoopbackHttp::reply(400, "");
    const std::vector<uint8_t> body(request.body.begin(), request.body.end());
    const std::vector<uint8_t> answer = testing::timestamp_response(tsa(), body);
    return testing::LoopbackHttp::reply(200, std::string(answer.begin(), answer.end()),
                                        "Content-Type: application/timestamp-reply\r\n");
  });
  std::string closed_url;
  {
    // The server is destroyed at the end of this block, so closed_url names an address where
    // nothing answers.
    testing::LoopbackHttp gone([](const testing::HttpRequest&) { return std::string(); });
    closed_url = gone.url("/tsa");
  }
  const struct {
    const char* what;
    std::vector<std::string> urls;
    bool signed_with_token;
    int asked;
  } cases[] = {
      {"the first answers", {authority.url("/tsa"), closed_url}, true, 1},
      {"the first is down", {closed_url, authority.url("/tsa")}, true, 1},
      {"both are down", {closed_url, closed_url}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked = 0;
    // Removes the previous case's output, so the check for no file only sees this case.
    fs::remove(dir_ / "stamped.pdf");
    open(++doc_, dir_ / "plain.pdf");
    SignDocument signing = job(doc_, dir_ / "stamped.pdf");
    signing.timestamp = true;
    signing.timestamp_urls = c.urls;
    // The job goes through RunTool, so its outcome arrives as ToolFinished, and a refusal is a
    // Message rather than a Failure.
    const ToolFinished finished = e_.only<ToolFinished>(RunTool{signing, 7});
    // Requests to the closed address never reach the counter, so only the live server's answers
    // count.
    EXPECT_EQ(asked, c.asked);
    if (!c.signed_with_token) {
      ASSERT_TRUE(std::holds_alternative<Message>(finished.result));
      EXPECT_EQ(std::get<Message>(finished.result), timestamp_message());
      EXPECT_FALSE(fs::exists(dir_ / "stamped.pdf"));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result)) << finished.cause;
    const std::string stamped = fixtures::read_file(dir_ / "stamped.pdf");
    EXPECT_TRUE(embedded_token(stamped).present);
    const std::string report = output_of("pdfsig '" + (dir_ / "stamped.pdf").string() + "' 2>&1");
    EXPECT_EQ(count_of(report, "Signature is Valid."), 1u) << report;
  }
}

TEST_F(Signing, AnAnswerThatIsNotATimestampOfThisSignatureFailsTheJob) {
  using Answer = std::variant<std::vector<uint8_t>, std::string>;
  const struct {
    const char* what;
    std::function<Answer(const std::vector<uint8_t>&)> answer;
  } cases[] = {
      {"no connection", [](const auto&) -> Answer { return std::string("refused"); }},
      {"rejection", [](const auto&) -> Answer { return testing::rejected_timestamp_response(); }},
      {"another imprint",
       [](const auto&) -> Answer {
         // A valid response, but for a query over other bytes, so its imprint cannot match this
         // signature.
         const std::vector<uint8_t> other = {1, 2, 3};
         return testing::timestamp_response(tsa(), crypto::timestamp_query(other));
       }},
      {"not a response", [](const auto&) -> Answer { return std::vector<uint8_t>(64, 0x30); }},
      {"too large",
       [](const auto& query) -> Answer {
         std::vector<uint8_t> answer = testing::timestamp_response(tsa(), query);
         // One byte past kMaxTimestampResponse must be refused, even though the response inside is
         // valid.
         answer.resize(crypto::kMaxTimestampResponse + 1);
         return answer;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAuthority authority;
    authority.answer = c.answer;
    // Each bad answer moves the job on to the next address. Both http and https addresses are
    // asked.
    EXPECT_EQ(sign(dir_ / "plain.pdf", "stamped.pdf", authority.transport(),
                   {"http://first.invalid/tsa", "https://second.invalid/tsa"}),
              timestamp_message());
    // Both addresses failing means the job fails and writes no file.
    EXPECT_EQ(authority.calls, 2);  // both authorities were asked
    EXPECT_FALSE(fs::exists(dir_ / "stamped.pdf"));
  }
}

TEST_F(Signing, NoAuthorityIsAskedUnlessTheTimestampIsWantedAtAnAddressItMayUse) {
  FakeAuthority authority;
  // No addresses means no timestamp, so the transport is never called and the file has no token.
  ASSERT_EQ(sign(dir_ / "plain.pdf", "plain-signed.pdf", authority.transport()), std::nullopt);
  EXPECT_EQ(authority.calls, 0);
  EXPECT_FALSE(embedded_token(fixtures::read_file(dir_ / "plain-signed.pdf")).present);

  // None of these is an http or https address, so the job fails with the timestamp message before
  // any transport call.
  EXPECT_EQ(sign(dir_ / "plain.pdf", "other.pdf", authority.transport(),
                 {"file:///etc/passwd", "ftp://tsa.invalid/", "-o/tmp/x"}),
            timestamp_message());
  EXPECT_EQ(authority.calls, 0);
}

// ---- Certificates -------------------------------------------------------------------------

TEST(SigningCertificates, OnlyCertificatesFitForSigningNowAreOffered) {
  // can_sign depends on key usage, extended key usage and the validity period checked at the
  // current time. No key usage and no purposes both still allow signing.
  const struct {
    const char* what;
    testing::SignerOptions options;
    bool can_sign;
  } cases[] = {
      {"digital signature", {}, true},
      {"non-repudiation only", {.key_usage = "nonRepudiation"}, true},
      {"no key usage", {.key_usage = ""}, true},
      {"certificate signing only", {.key_usage = "keyCertSign"}, false},
      {"expired", {.valid_from_days = -30, .valid_to_days = -1}, false},
      {"not yet valid", {.valid_from_days = 2, .valid_to_days = 30}, false},
      {"no purposes", {.extended_key_usage = ""}, true},
      {"server authentication only", {.extended_key_usage = "serverAuth"}, false},
      {"e-mail protection", {.extended_key_usage = "serverAuth,emailProtection"}, true},
      {"document signing", {.extended_key_usage = "1.3.6.1.4.1.311.10.3.12"}, true},
      {"authentic documents", {.extended_key_usage = "1.2.840.113583.1.1.5"}, true},
      {"any purpose", {.extended_key_usage = "anyExtendedKeyUsage"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The options only change the usages and dates; the subject name in every case is the default
    // "Test Signer".
    const TestCertificate certificate = authority().issue(c.options);
    const auto summary = crypto::summarize_pem_certificate(certificate.pem, std::time(nullptr));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->can_sign, c.can_sign);
    EXPECT_EQ(summary->subject, "Test Signer");
    EXPECT_EQ(summary->issuer, "Brisvel Test CA");
    // A thumbprint is 40 hex digits long.
    EXPECT_EQ(summary->thumbprint.size(), 40u);
  }
}

TEST(SigningCertificates, APkcs12FileOpensOnlyWithItsPassword) {
  const std::vector<uint8_t> p12 = authority().pkcs12(signer(), "right");
  std::string wrong = "wrong";
  // The password is passed by reference and emptied whether opening succeeds or fails, as the
  // checks on `wrong` and `right` show.
  auto refused = crypto::open_pkcs12(p12, wrong);
  ASSERT_TRUE(std::holds_alternative<crypto::OpenIdentityError>(refused));
  EXPECT_EQ(std::get<crypto::OpenIdentityError>(refused), crypto::OpenIdentityError::WrongPassword);
  EXPECT_TRUE(wrong.empty());
  EXPECT_FALSE(crypto::pkcs12_without_password(p12));

  std::string right = "right";
  auto opened = crypto::open_pkcs12(p12, right);
  ASSERT_TRUE(std::holds_alternative<crypto::SigningIdentity>(opened));
  EXPECT_TRUE(right.empty());
  const auto& identity = std::get<crypto::SigningIdentity>(opened);
  EXPECT_EQ(identity.thumbprint(), thumbprint_of(signer()));
  EXPECT_EQ(identity.display_name(), "Kim Signer");
  // The CA goes into the signature after the signer.
  const auto embedded = identity.embedded_certificates();
  ASSERT_EQ(embedded.size(), 2u);
  EXPECT_EQ(embedded[0], signer().der);
  EXPECT_EQ(embedded[1], authority().ca().der);

  std::string none;
  // A file protected with an empty password is reported as having no password and opens with an
  // empty string.
  EXPECT_TRUE(crypto::pkcs12_without_password(authority().pkcs12(signer(), "")));
  EXPECT_TRUE(std::holds_alternative<crypto::SigningIdentity>(
      crypto::open_pkcs12(authority().pkcs12(signer(), ""), none)));
  std::string any = "x";
  // Bytes that are not PKCS#12 at all are Unreadable, not a wrong password.
  EXPECT_EQ(std::get<crypto::OpenIdentityError>(crypto::open_pkcs12(bytes_of("not pkcs12"), any)),
            crypto::OpenIdentityError::Unreadable);
}

TEST(SigningCertificates, ThumbprintsKeepOnlyPairedHexDigits) {
  // Non-hex characters are dropped and letters lowered, giving "abcdef0". The odd last digit is
  // then dropped, giving "abcdef".
  EXPECT_EQ(crypto::normalize_thumbprint("AB:cd ef-0"), "abcdef");
  EXPECT_EQ(crypto::normalize_thumbprint("xyz"), "");
}

// ---- Time and text ------------------------------------------------------------------------

TEST(SigningTime, TheOffsetFromUtcIsWholeQuarterHours) {
  // The test changes TZ, so the old value is saved and restored at the end; otherwise other tests
  // would see the last zone set here.
  const char* saved = std::getenv("TZ");
  const std::string restore = saved ? saved : "";
  const std::time_t noon = 1714564800;  // 2024-05-01 12:00:00 UTC
  const struct {
    const char* zone;
    const char* pdf;
    const char* shown;
  } cases[] = {
      {"Asia/Seoul", "D:20240501210000+09'00'", "2024-05-01 21:00 (UTC+09:00)"},
      {"Asia/Kolkata", "D:20240501173000+05'30'", "2024-05-01 17:30 (UTC+05:30)"},
      {"Asia/Kathmandu", "D:20240501174500+05'45'", "2024-05-01 17:45 (UTC+05:45)"},
      {"America/St_Johns", "D:20240501093000-02'30'", "2024-05-01 09:30 (UTC-02:30)"},
      {"UTC", "D:20240501120000+00'00'", "2024-05-01 12:00 (UTC+00:00)"},
  };
  // For each zone the same instant is shown as local time: Seoul +09:00 gives 21:00, and St John's
  // in May, at -02:30, gives 09:30. The PDF form writes the offset as +HH'mm'.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    // tzset makes the C library reread TZ before the local time is computed.
    tzset();
    const sign::SigningTime time = sign::make_signing_time(noon);
    EXPECT_EQ(sign::pdf_date(time), c.pdf);
    EXPECT_EQ(sign::shown_date(time), c.shown);
  }
  if (saved) setenv("TZ", restore.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(SignatureUpdate, ThePlaceholderIsSizedForTheCertificatesAndTheTimestamp) {
  // Without a timestamp the size starts at 16384 bytes and grows with the certificates (20000
  // gives 24096). A timestamp raises 1000 to 32768.
  EXPECT_EQ(sign::signature_size(1000, false), 16384u);
  EXPECT_EQ(sign::signature_size(20000, false), 24096u);
  EXPECT_EQ(sign::signature_size(1000, true), 32768u);
  // Text is written as hex UTF-16BE after FEFF, so a ')' becomes 0029 and cannot end a string. A
  // four-byte UTF-8 character becomes a surrogate pair.
  EXPECT_EQ(sign::hex_text_string("A)"), "<FEFF00410029>");
  EXPECT_EQ(sign::hex_text_string("\xF0\x9F\x98\x80"), "<FEFFD83DDE00>");
}

TEST(SignatureUpdate, TheLastCrossReferenceSectionIsFoundOnlyWhereItCanBe) {
  const struct {
    const char* what;
    std::string pdf;
    std::optional<uint64_t> offset;
    bool classic;
  } cases[] = {
      {"table", "%PDF\nxref\n0 1\ntrailer<<>>\nstartxref\n5\n%%EOF\n", 5, true},
      {"stream", "%PDF\n1 0 obj<</Type/XRef>>\nstartxref\n5\n%%EOF\n", 5, false},
      {"zero", "%PDF\nstartxref\n0\n%%EOF\n", std::nullopt, true},
      {"past the end", "%PDF\nstartxref\n900\n%%EOF\n", std::nullopt, true},
      {"missing", "%PDF\n%%EOF\n", std::nullopt, true},
      {"too early", "%PDF\nxref\nstartxref\n5\n" + std::string(2000, ' '), std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = sign::find_last_xref(bytes_of(c.pdf));
    ASSERT_EQ(found.has_value(), c.offset.has_value());
    // Offset and kind are compared only when both sides found a section.
    if (!found) continue;
    EXPECT_EQ(found->offset, *c.offset);
    EXPECT_EQ(found->classic, c.classic);
  }
}

}  // namespace
}  // namespace brisvel
