/*
 * Checks that load_pdfium looks for libpdfium.so only in the folder it is given. It must report
 * each failure as text: a missing file, a file that is not a shared object, and a stub that lacks
 * entry points. It also checks that the shipped library resolves the whole entry-point table.
 */
#include "engine/pdfium/pdfium_library.h"

#include <gtest/gtest.h>

#include "fixtures/pdf_writer.h"

namespace brisvel::pdfium {
namespace {

using fixtures::TempDir;
namespace fs = std::filesystem;

// LoadResult holds either the error text or the loaded library; this reduces it to text so it can
// be compared.
std::string failure(const LoadResult& result) {
  if (auto* message = std::get_if<std::string>(&result)) return *message;
  return "(loaded)";
}

TEST(LoadPdfium, ReportsWhyTheLibraryIsUnusable) {
  {
    TempDir empty;
    EXPECT_EQ(failure(load_pdfium(empty.path())), "libpdfium.so not found next to the program");
  }
  {
    // Beside the parent folder does not count.
    TempDir parent;
    fs::create_directory(parent / "bin");
    fs::copy_file(program_dir() / "libpdfium.so", parent / "libpdfium.so");
    EXPECT_EQ(failure(load_pdfium(parent / "bin")), "libpdfium.so not found next to the program");
  }
  {
    TempDir junk;
    fixtures::write_file(junk / "libpdfium.so", "not a shared object");
    const std::string message = failure(load_pdfium(junk.path()));
    // The message must start with the prefix. The name must also appear again later, since rfind
    // finds an occurrence after the one find returns.
    EXPECT_EQ(message.rfind("libpdfium.so: ", 0), 0u) << message;
    EXPECT_NE(message.find("libpdfium.so"), message.rfind("libpdfium.so")) << message;
  }
  EXPECT_EQ(failure(load_pdfium({})), "libpdfium.so not found next to the program");
}

// Each stub lacks some entry points. The error names the first missing one in table order, so the
// stub missing both an early and a late entry point reports the early one.
TEST(LoadPdfium, ReportsTheFirstMissingEntryPointInTableOrder) {
  const struct {
    const char* stub;
    const char* expected;
  } cases[] = {
      {BRISVEL_STUB_WITHOUT_LAST, "libpdfium.so: FORM_SelectAllText not found"},
      {BRISVEL_STUB_WITHOUT_EARLY_AND_LATE, "libpdfium.so: FPDF_GetDocPermissions not found"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::copy_file(c.stub, dir / "libpdfium.so");
    EXPECT_EQ(failure(load_pdfium(dir.path())), c.expected);
  }
}

TEST(LoadPdfium, TheShippedLibraryHasEveryEntryPoint) {
  auto result = load_pdfium(program_dir());
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const PdfiumLibrary>>(result))
      << failure(result);
  const auto& lib = *std::get<std::shared_ptr<const PdfiumLibrary>>(result);
  EXPECT_NE(lib.FORM_SelectAllText, nullptr);
  // The table has 119 entries, from FPDF_InitLibraryWithConfig to FORM_SelectAllText, which is the
  // last one and the one the first stub lacks.
  EXPECT_EQ(entry_point_names().size(), 119u);
  EXPECT_STREQ(entry_point_names().front(), "FPDF_InitLibraryWithConfig");
  EXPECT_STREQ(entry_point_names().back(), "FORM_SelectAllText");
}

}  // namespace
}  // namespace brisvel::pdfium
