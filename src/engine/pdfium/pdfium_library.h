// Finding, loading and resolving libpdfium.so. Only the engine thread uses the
// result; the library is never unloaded.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "engine/pdfium/pdfium_api.h"

namespace brisvel::pdfium {

inline constexpr const char* kLibraryFileName = "libpdfium.so";

// One function pointer per entry point, named as PDFium names it.
struct PdfiumLibrary {
#define BRISVEL_PDFIUM_FIELD(name, ret, params) ret(*name) params = nullptr;
  BRISVEL_PDFIUM_ENTRY_POINTS(BRISVEL_PDFIUM_FIELD)
#undef BRISVEL_PDFIUM_FIELD
};

// The entry point names in resolution order.
std::span<const char* const> entry_point_names();

// The folder of the running program (of /proc/self/exe); empty when unknown.
std::filesystem::path program_dir();

// Loads `dir`/libpdfium.so, resolves every entry point in table order and
// initialises the library. Fails with the message the user sees.
using LoadResult = std::variant<std::shared_ptr<const PdfiumLibrary>, std::string>;
LoadResult load_pdfium(const std::filesystem::path& dir);

}  // namespace brisvel::pdfium
