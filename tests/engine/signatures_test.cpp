// Checking the signatures of a file: the verdict of each, the order and the
// one notice on opening, and the pieces that keep damaged or hostile files
// from reaching the verifier.
#include "engine/ops/signatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "direct_engine.h"
#include "crypto/certificate.h"
#include "engine/ops/sign.h"
#include "engine/ops/sign_update.h"
#include "engine/qpdf/signature_objects.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "sign_fixture.h"

namespace brisvel {
namespace {

using fixtures::TempDir;
namespace fs = std::filesystem;

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(SignatureRanges, OnlyRangesInOrderInsideTheFileAreTaken) {
  const uint64_t length = 100;
  const struct {
    const char* what;
    std::vector<long long> values;
    bool taken;
  } cases[] = {
      {"whole file", {0, 40, 60, 40}, true},
      {"starts later", {10, 30, 60, 20}, true},
      {"overlapping", {0, 50, 40, 60}, false},
      {"past the end", {0, 40, 60, 41}, false},
      {"negative", {0, -1, 60, 40}, false},
      {"negative start", {-5, 40, 60, 40}, false},
      {"three values", {0, 40, 60}, false},
      {"huge", {0, 40, 60, 0x7FFFFFFFFFFFFFFF}, false},
      {"first past the end", {0, 101, 101, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(checked_ranges(c.values, length).has_value(), c.taken) << c.what;
}

TEST(SignatureRanges, TheFileIsCoveredWhenOnlyTheHexStringIsLeftOut) {
  const std::string file = "abc<0A1f>def";
  const struct {
    const char* what;
    std::string bytes;
    std::array<uint64_t, 4> range;
    bool covered;
  } cases[] = {
      {"exact", file, {0, 3, 9, 3}, true},
      {"tail not covered", file + "xyz", {0, 3, 9, 3}, false},
      {"starts later", file, {1, 2, 9, 3}, false},
      {"not hex", "abc<0A1g>def", {0, 3, 9, 3}, false},
      {"no brackets", "abc(0A1f)def", {0, 3, 9, 3}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(covers_file(bytes_of(c.bytes), c.range), c.covered) << c.what;
}

TEST(SignatureRanges, TheBlobIsCutToItsOuterDerLength) {
  const struct {
    const char* what;
    std::string blob;
    size_t length;
  } cases[] = {
      {"short form", std::string("\x30\x03\x01\x02\x03\0\0\0", 8), 5},
      {"two length bytes", std::string("\x30\x82\x00\x04" "abcd" "\0\0", 10), 8},
      {"four length bytes", std::string("\x30\x84\x00\x00\x00\x02" "ab" "\0", 9), 8},
      {"claims more than there is", std::string("\x30\x82\x10\x00" "ab", 6), 6},
      {"not a sequence", std::string("\x31\x03" "abc" "\0", 6), 6},
      {"indefinite", std::string("\x30\x80" "ab", 4), 4},
      {"too short", std::string("\x30", 1), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(der_outer_length(c.blob), c.length) << c.what;
}

TEST(SignatureNames, ControlAndReorderingCharactersAreRemoved) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Kim Signer", "Kim Signer"},
      {"Evil\xE2\x80\xAEgnp.exe", "Evilgnp.exe"},           // right-to-left override
      {"a\xE2\x81\xA6" "b\xE2\x81\xA9", "ab"},               // an isolate and its end
      {"line\r\nbreak\x07", "linebreak"},
      {"\xEA\xB9\x80 \xEC\xB2\xA0\xEC\x88\x98", "\xEA\xB9\x80 \xEC\xB2\xA0\xEC\x88\x98"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_name(c.in), c.out) << c.in;
}

TEST(SignatureNotice, EveryVerdictIsJoinedInOrder) {
  const std::vector<SignatureVerdict> verdicts = {
      {10, "First", false, true, true},
      {20, "Second", true, false, false},
      {30, "", true, true, false},
  };
  EXPECT_EQ(signatures_notice(verdicts),
            std::string("Digital signature: First \u00B7 content was added after signing / "
                        "Digital signature: Second \u00B7 the signature does not match the "
                        "document / Digital signature:  (certificate not verified) \u00B7 "
                        "unchanged since signing"));
}

class SignatureChecks : public ::testing::Test {
 protected:
  static testing::TestAuthority& authority() {
    static testing::TestAuthority made;
    return made;
  }

  void SetUp() override {
    fixtures::FixtureDocument doc;
    doc.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "Hello")});
    fixtures::write_file(dir_ / "plain.pdf", fixtures::make_pdf(doc));
    const testing::TestCertificate signer = authority().issue({.name = "Checked Signer"});
    const std::vector<uint8_t> p12 = authority().pkcs12(signer, "");
    fixtures::write_file(dir_ / "signer.p12", std::string(p12.begin(), p12.end()));
    thumbprint_ = crypto_thumbprint(signer.pem);
  }

  static std::string crypto_thumbprint(const std::string& pem);

  void sign(const fs::path& input, const fs::path& output) {
    e_.engine->handle(OpenDocument{input, std::nullopt, ++doc_});
    e_.events();
    SignDocument job;
    job.doc = doc_;
    job.thumbprint = thumbprint_;
    job.output = output;
    job.certificate_file = dir_ / "signer.p12";
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(run_sign_document(*e_.engine, job, {})));
    e_.engine->handle(CloseDocument{doc_});
  }

  // The events of opening `path`.
  std::vector<EngineEvent> open_events(const fs::path& path) {
    e_.engine->handle(OpenDocument{path, std::nullopt, ++doc_});
    return e_.events();
  }

  TempDir dir_;
  testing::DirectEngine e_;
  DocId doc_ = 0;
  std::string thumbprint_;
};

std::string SignatureChecks::crypto_thumbprint(const std::string& pem) {
  return crypto::summarize_pem_certificate(pem, std::time(nullptr))->thumbprint;
}

TEST_F(SignatureChecks, ChangesToASignedFileGiveTheirVerdicts) {
  sign(dir_ / "plain.pdf", dir_ / "signed.pdf");
  const std::string signed_file = fixtures::read_file(dir_ / "signed.pdf");
  // A byte of the page content, well inside the first signed range.
  const size_t inside = signed_file.find("stream") + 10;
  std::string flipped = signed_file;
  flipped[inside] ^= 0x01;
  std::string without_name = flipped;
  const size_t name_at = without_name.find("/Name <FEFF");
  without_name.replace(name_at, 5, "/Xame");
  std::string timestamp_only = signed_file;
  timestamp_only.replace(timestamp_only.find("/SubFilter/adbe.pkcs7.detached"), 30,
                         "/SubFilter/ETSI.RFC3161       ");

  const struct {
    const char* what;
    std::string file;
    size_t count;
    bool valid, covers;
    std::string signer;
  } cases[] = {
      {"unchanged", signed_file, 1, true, true, "Checked Signer"},
      {"appended", signed_file + "\n% more\n", 1, true, false, "Checked Signer"},
      {"one byte flipped", flipped, 1, false, true, "Checked Signer"},  // from /Name
      {"flipped, no name", without_name, 1, false, true, ""},
      {"a document timestamp", timestamp_only, 0, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto verdicts = check_signature_bytes(bytes_of(c.file));
    ASSERT_EQ(verdicts.size(), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(verdicts[0].valid, c.valid);
    EXPECT_EQ(verdicts[0].covers_file, c.covers);
    EXPECT_EQ(verdicts[0].signer, c.signer);
  }
}

TEST_F(SignatureChecks, ASignatureTwoFieldsNameIsReportedOnce) {
  sign(dir_ / "plain.pdf", dir_ / "signed.pdf");
  std::string file = fixtures::read_file(dir_ / "signed.pdf");
  const auto entries = qpdf::signature_entries(bytes_of(file));
  ASSERT_EQ(entries.size(), 1u);
  // An update with a second field whose value is the same signature dictionary.
  const auto last = sign::find_last_xref(bytes_of(file));
  ASSERT_TRUE(last);
  const uint32_t field = 900;
  const size_t field_at = file.size();
  file += std::to_string(field) + " 0 obj\n<</FT/Sig/T (Again)/V " +
          std::to_string(entries[0].identity) + " 0 R>>\nendobj\n";
  const size_t xref_at = file.size();
  char entry[24];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", field_at);
  const size_t root_at = file.rfind("/Root ");
  const std::string root = file.substr(root_at + 6, file.find('R', root_at + 6) - root_at - 5);
  file += "xref\n" + std::to_string(field) + " 1\n" + entry + "trailer\n<</Size " +
          std::to_string(field + 1) + "/Root " + root + "/Prev " + std::to_string(last->offset) +
          ">>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  const auto verdicts = check_signature_bytes(bytes_of(file));
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_TRUE(verdicts[0].valid);
}

TEST_F(SignatureChecks, OpeningASignedFileSendsOneNoticeAfterTheDocument) {
  sign(dir_ / "plain.pdf", dir_ / "once.pdf");
  sign(dir_ / "once.pdf", dir_ / "twice.pdf");
  const auto events = open_events(dir_ / "twice.pdf");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<DocumentOpened>(events[0]));
  ASSERT_TRUE(std::holds_alternative<Notice>(events[1]));
  EXPECT_EQ(std::get<Notice>(events[1]).text,
            "Digital signature: Checked Signer (certificate not verified) \u00B7 content was "
            "added after signing / Digital signature: Checked Signer (certificate not "
            "verified) \u00B7 unchanged since signing");

  EXPECT_EQ(open_events(dir_ / "plain.pdf").size(), 1u);
  // Past the size limit nothing is read, signatures or not.
  std::string large = fixtures::read_file(dir_ / "once.pdf");
  large.resize(kMaxCheckedFileBytes + 1, ' ');
  fixtures::write_file(dir_ / "large.pdf", large);
  check_signatures(*e_.engine, dir_ / "large.pdf");
  EXPECT_TRUE(e_.events().empty());
}

TEST(CorpusSignatures, SignedFilesGiveTheirVerdicts) {
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  if (!corpus) GTEST_SKIP() << "BRISVEL_CORPUS is not set";
  struct Expected {
    bool valid, covers;
  };
  const struct {
    const char* name;
    std::vector<Expected> verdicts;
    const char* first_signer;
  } cases[] = {
      {"sig-valid-adbe-pkcs7-linearized.pdf", {{true, true}}, "John Doe"},
      {"sig-two-sigs-incremental.pdf", {{true, false}, {true, true}}, nullptr},
      {"sig-modified-after-signing.pdf", {{true, false}, {true, true}}, nullptr},
      {"sig-fake-cms-two-fields.pdf", {{false, false}, {false, false}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = fs::path(corpus) / c.name;
    if (!fs::exists(file)) GTEST_SKIP() << file << " is not there";
    const auto verdicts = check_signature_bytes(bytes_of(fixtures::read_file(file)));
    ASSERT_EQ(verdicts.size(), c.verdicts.size());
    for (size_t i = 0; i < verdicts.size(); ++i) {
      EXPECT_EQ(verdicts[i].valid, c.verdicts[i].valid) << i;
      EXPECT_EQ(verdicts[i].covers_file, c.verdicts[i].covers) << i;
    }
    if (c.first_signer) {
      EXPECT_EQ(verdicts[0].signer, c.first_signer);
    }
  }
}

}  // namespace
}  // namespace brisvel
