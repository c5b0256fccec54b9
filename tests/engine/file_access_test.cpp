#include "engine/pdfium/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "direct_engine.h"
#include "engine/pdfium/file_write.h"
#include "fixtures/pdf_writer.h"

namespace brisvel::pdfium {
namespace {

using fixtures::TempDir;
namespace fs = std::filesystem;

TEST(CheckLen, TheLimitIsTheLargest32BitLength) {
  EXPECT_TRUE(check_len(0));
  EXPECT_TRUE(check_len(4294967295ULL));
  EXPECT_FALSE(check_len(4294967296ULL));
}

TEST(FileReader, ReadsAtAnyPositionAndFailsPastTheEnd) {
  TempDir dir;
  fixtures::write_file(dir / "f", "0123456789");
  auto opened = open_reader(dir / "f");
  auto& reader = *std::get<std::unique_ptr<FileReader>>(opened);
  EXPECT_EQ(reader.length(), 10u);
  unsigned char buf[8] = {};
  ASSERT_EQ(reader.read_block(7, buf, 3), 1);
  EXPECT_EQ(std::memcmp(buf, "789", 3), 0);
  ASSERT_EQ(reader.read_block(0, buf, 4), 1);
  EXPECT_EQ(std::memcmp(buf, "0123", 4), 0);
  EXPECT_EQ(reader.read_block(10, buf, 1), 0);  // past the end
  EXPECT_EQ(reader.read_block(8, buf, 4), 0);   // straddling the end
  // Through PDFium's callback too.
  FPDF_FILEACCESS* access = reader.access();
  EXPECT_EQ(access->m_FileLen, 10u);
  ASSERT_EQ(access->m_GetBlock(access->m_Param, 2, buf, 2), 1);
  EXPECT_EQ(std::memcmp(buf, "23", 2), 0);
}

// Small reads come from chunks of the file kept in memory: every byte must be
// the file's own wherever a read falls against the chunks, after chunks are
// reused for other parts of the file, and a file cut short after opening must
// fail past its new end rather than hand out stale or unset bytes.
TEST(FileReader, ChunkedReadsGiveTheFilesBytesAnywhere) {
  constexpr uint64_t kChunk = FileReader::kChunkBytes;
  const uint64_t length = kChunk * (FileReader::kChunkCount + 3) + 123;
  std::string bytes(length, '\0');
  for (uint64_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  TempDir dir;
  fixtures::write_file(dir / "f", bytes);
  auto opened = open_reader(dir / "f");
  auto& reader = *std::get<std::unique_ptr<FileReader>>(opened);

  struct Read {
    uint64_t position, size;
  };
  const Read reads[] = {
      {0, 1},                        // the first byte
      {kChunk - 3, 7},               // across a chunk boundary
      {kChunk * 5 + 10, 512},        // a far chunk, pushing out the oldest
      {1, 300},                      // back to the first chunk after it was pushed out
      {kChunk * 2 - 1, kChunk},      // exactly a chunk, across two
      {kChunk / 2, kChunk * 2 + 5},  // larger than a chunk: read straight from the file
      {length - 123, 123},           // the short last chunk, to the very end
      {kChunk * 6 + 1, 9},
      {kChunk * 3, 64},
  };
  std::vector<unsigned char> buf;
  for (const Read& read : reads) {
    SCOPED_TRACE(::testing::Message() << "at " << read.position << ", " << read.size << " bytes");
    buf.assign(read.size, 0);
    ASSERT_EQ(reader.read_block(read.position, buf.data(), read.size), 1);
    EXPECT_EQ(std::memcmp(buf.data(), bytes.data() + read.position, read.size), 0);
  }
  EXPECT_EQ(reader.read_block(length - 1, buf.data(), 2), 0);

  // Cut the file after opening: what lies past the new end cannot be read,
  // whether or not an earlier chunk held it before.
  auto again = open_reader(dir / "f");
  auto& cut_reader = *std::get<std::unique_ptr<FileReader>>(again);
  ASSERT_EQ(::truncate((dir / "f").c_str(), static_cast<off_t>(kChunk + 100)), 0);
  ASSERT_EQ(cut_reader.read_block(kChunk + 50, buf.data(), 50), 1);
  EXPECT_EQ(std::memcmp(buf.data(), bytes.data() + kChunk + 50, 50), 0);
  EXPECT_EQ(cut_reader.read_block(kChunk + 90, buf.data(), 20), 0);
  EXPECT_EQ(cut_reader.read_block(kChunk * 4, buf.data(), 8), 0);
}

class OpenFileDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = testing::pdfium_for_tests();
    ASSERT_TRUE(lib_);
    fixtures::FixtureDocument doc;
    doc.pages.push_back({200, 300, 0, fixtures::text_at(20, 200, 24, "Hello")});
    fixtures::write_file(dir_ / "text.pdf", fixtures::make_pdf(doc));
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "enc_user.pdf", "u", "o"));
  }

  OpenError error_of(const fs::path& path, std::optional<std::string> password = std::nullopt) {
    auto result = open_file_document(*lib_, path, password);
    if (auto* e = std::get_if<OpenError>(&result)) return *e;
    return OpenError{"(opened)", false};
  }
  bool opens(const fs::path& path, std::optional<std::string> password = std::nullopt) {
    return std::holds_alternative<FileDocument>(open_file_document(*lib_, path, password));
  }

  std::shared_ptr<const PdfiumLibrary> lib_;
  TempDir dir_;
};

TEST_F(OpenFileDocument, PasswordRoundTrip) {
  EXPECT_TRUE(opens(dir_ / "text.pdf"));
  const struct {
    std::optional<std::string> password;
    bool opens;
  } cases[] = {
      {std::nullopt, false},
      {std::string("wrong"), false},
      {std::string("u\0x", 3), false},  // an embedded NUL is no password
      {std::string("u"), true},
      {std::string("o"), true},
  };
  for (const auto& c : cases) {
    if (c.opens) {
      EXPECT_TRUE(opens(dir_ / "enc_user.pdf", c.password));
    } else {
      OpenError e = error_of(dir_ / "enc_user.pdf", c.password);
      EXPECT_EQ(e.message, "PDFium error 4: password required or incorrect");
      EXPECT_TRUE(e.needs_password);
    }
  }
}

TEST_F(OpenFileDocument, LongAes256PasswordsOpenWhetherTheWriterCutThemOrNot) {
  // 152 bytes: byte 127 falls inside a three-byte Hangul syllable, so the cut
  // that a conforming writer keeps ends at byte 125.
  std::string typed = "pw";
  for (int i = 0; i < 50; ++i) typed += "\xED\x95\x9C";
  const std::string cut = typed.substr(0, 125);
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "cut.pdf", cut, "o"));
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "whole.pdf", typed, "o"));

  EXPECT_TRUE(opens(dir_ / "cut.pdf", typed));
  EXPECT_TRUE(opens(dir_ / "cut.pdf", cut));
  EXPECT_TRUE(opens(dir_ / "whole.pdf", typed));
  // A wrong long password still fails, and the cut of a short one never opens it.
  std::string wrong = typed;
  wrong[0] = 'P';
  EXPECT_EQ(error_of(dir_ / "cut.pdf", wrong).message,
            "PDFium error 4: password required or incorrect");
  EXPECT_FALSE(opens(dir_ / "whole.pdf", cut));
}

TEST_F(OpenFileDocument, RefusesWhatIsNotAReadablePdf) {
  fixtures::write_file(dir_ / "img.png", "\x89PNG\r\n\x1a\n not really an image");
  OpenError not_pdf = error_of(dir_ / "img.png");
  EXPECT_EQ(not_pdf.message, "PDFium error 3: not a PDF or damaged");
  EXPECT_FALSE(not_pdf.needs_password);
  fixtures::write_file(dir_ / "empty.pdf", "");
  EXPECT_EQ(error_of(dir_ / "empty.pdf").message, "PDFium error 3: the file is empty");

  EXPECT_EQ(error_of(dir_ / "missing.pdf").message, std::strerror(ENOENT));
  fs::create_directory(dir_ / "folder.pdf");
  EXPECT_EQ(error_of(dir_ / "folder.pdf").message, std::strerror(EISDIR));
  // A FIFO with no writer would block a plain read for ever.
  ASSERT_EQ(mkfifo((dir_ / "fifo.pdf").c_str(), 0600), 0);
  OpenError fifo = error_of(dir_ / "fifo.pdf");
  EXPECT_EQ(fifo.message, "Not a regular file");
  EXPECT_FALSE(fifo.needs_password);
}

TEST(OpenFailureMessage, KeepsTheCodeAndAddsPdfiumsReason) {
  const struct {
    unsigned long code;
    bool empty;
    const char* expected;
  } cases[] = {
      {0, false, "PDFium error 0: unknown error"},
      {1, false, "PDFium error 1: unknown error"},
      {2, false, "PDFium error 2: file not found or could not be opened"},
      {3, false, "PDFium error 3: not a PDF or damaged"},
      {4, false, "PDFium error 4: password required or incorrect"},
      {5, false, "PDFium error 5: unsupported security handler"},
      {6, false, "PDFium error 6: page not found or content error"},
      {99, false, "PDFium error 99"},
      {3, true, "PDFium error 3: the file is empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(open_failure_message(c.code, c.empty), c.expected);
}

TEST_F(OpenFileDocument, RefusesAFileOverFourGigabytesBeforeReadingIt) {
  const fs::path big = dir_ / "big.pdf";
  {
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4294967296LL), 0);  // sparse: takes no disk space
    ::close(fd);
  }
  OpenError e = error_of(big);
  EXPECT_EQ(e.message, "4 GB 보다 큰 파일은 열 수 없습니다");
  EXPECT_FALSE(e.needs_password);
}

TEST_F(OpenFileDocument, RemoveSecurityFlagWritesAnUnprotectedCopy) {
  auto opened = open_file_document(*lib_, dir_ / "enc_user.pdf", std::string("u"));
  ASSERT_TRUE(std::holds_alternative<FileDocument>(opened));
  FPDF_DOCUMENT doc = std::get<FileDocument>(opened).document.get();
  EXPECT_EQ(lib_->FPDF_GetSecurityHandlerRevision(doc), 6);

  MemoryWriter plain;
  ASSERT_TRUE(lib_->FPDF_SaveAsCopy(doc, &plain.base, kSaveRemoveSecurity));
  DocumentHandle reread(lib_.get(), lib_->FPDF_LoadMemDocument64(plain.bytes.data(),
                                                                 plain.bytes.size(), nullptr));
  ASSERT_TRUE(reread);
  EXPECT_EQ(lib_->FPDF_GetSecurityHandlerRevision(reread.get()), -1);

  MemoryWriter kept;
  ASSERT_TRUE(lib_->FPDF_SaveAsCopy(doc, &kept.base, kSaveNoIncremental));
  EXPECT_EQ(lib_->FPDF_LoadMemDocument64(kept.bytes.data(), kept.bytes.size(), nullptr), nullptr);
  DocumentHandle with_password(
      lib_.get(), lib_->FPDF_LoadMemDocument64(kept.bytes.data(), kept.bytes.size(), "u"));
  EXPECT_TRUE(with_password);
}

}  // namespace
}  // namespace brisvel::pdfium
