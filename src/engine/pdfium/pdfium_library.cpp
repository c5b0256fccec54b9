#include "engine/pdfium/pdfium_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace brisvel::pdfium {
namespace {

constexpr std::array kEntryPointNames = {
#define BRISVEL_PDFIUM_NAME(name, ret, params) #name,
    BRISVEL_PDFIUM_ENTRY_POINTS(BRISVEL_PDFIUM_NAME)
#undef BRISVEL_PDFIUM_NAME
};

#ifdef BRISVEL_PDFIUM_DEEPBIND
// PDFium carries its own FreeType; without DEEPBIND its calls would bind to the
// system copy that Qt already loaded, and pages would render differently.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

std::string file_name() { return kLibraryFileName; }

}  // namespace

std::span<const char* const> entry_point_names() { return kEntryPointNames; }

std::filesystem::path program_dir() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<size_t>(n))).parent_path();
}

LoadResult load_pdfium(const std::filesystem::path& dir) {
  const std::string not_found = file_name() + " not found next to the program";
  if (dir.empty()) return not_found;
  const std::filesystem::path path = dir / kLibraryFileName;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return not_found;

  dlerror();
  void* module = dlopen(path.c_str(), kOpenFlags);
  if (!module) {
    const char* why = dlerror();
    return file_name() + ": " + (why ? why : "cannot be loaded");
  }

  auto library = std::make_shared<PdfiumLibrary>();
  // Resolved in table order, so the first missing name is the one reported.
  // The module stays loaded on failure; the engine stops anyway.
#define BRISVEL_PDFIUM_RESOLVE(name, ret, params)                                 \
  {                                                                              \
    dlerror();                                                                   \
    void* symbol = dlsym(module, #name);                                         \
    if (!symbol) return file_name() + ": " #name " not found";                   \
    library->name = reinterpret_cast<ret(*) params>(symbol);                     \
  }
  BRISVEL_PDFIUM_ENTRY_POINTS(BRISVEL_PDFIUM_RESOLVE)
#undef BRISVEL_PDFIUM_RESOLVE

  FPDF_LIBRARY_CONFIG config{};
  config.version = 2;
  library->FPDF_InitLibraryWithConfig(&config);
  return std::shared_ptr<const PdfiumLibrary>(std::move(library));
}

}  // namespace brisvel::pdfium
