/*
 * Adapts Tesseract to the Recognizer interface through its C API, opened with dlopen rather than
 * linked. api() loads the library and resolves every entry point once per process. open_tesseract
 * starts a handle for a language list, and TesseractRecognizer owns that handle, feeding it one
 * grey picture per recognize call and collecting the word boxes. open_installed_recognizer passes
 * the folder and language helpers from recognizer.h into open_tesseract.
 */
#include "engine/ocr/tesseract_recognizer.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/capi.h>

#include <cstdlib>

namespace brisvel::ocr {
namespace {

// Words the engine is less sure of than this are mostly specks and picture
// texture read as letters; they would only put junk into searches.
constexpr float kLeastConfidence = 30.0f;

// The C entry points, resolved from the library once.
struct TesseractApi {
  // Each pointer has the exact type of the header's declaration, so calls through it are
  // type-checked even though the address comes from dlsym.
  decltype(&TessBaseAPICreate) create = nullptr;
  decltype(&TessBaseAPIDelete) destroy = nullptr;
  decltype(&TessBaseAPIInit4) init = nullptr;
  decltype(&TessBaseAPISetVariable) set_variable = nullptr;
  decltype(&TessBaseAPISetImage) set_image = nullptr;
  decltype(&TessBaseAPISetSourceResolution) set_resolution = nullptr;
  decltype(&TessBaseAPIRecognize) recognize = nullptr;
  decltype(&TessBaseAPIGetIterator) iterator = nullptr;
  decltype(&TessBaseAPIClear) clear = nullptr;
  decltype(&TessBaseAPIEnd) end = nullptr;
  decltype(&TessResultIteratorGetPageIterator) page_iterator = nullptr;
  decltype(&TessResultIteratorGetUTF8Text) text = nullptr;
  decltype(&TessResultIteratorConfidence) confidence = nullptr;
  decltype(&TessResultIteratorNext) next = nullptr;
  decltype(&TessResultIteratorDelete) delete_iterator = nullptr;
  decltype(&TessPageIteratorBoundingBox) box = nullptr;
  decltype(&TessDeleteText) delete_text = nullptr;
};

// Stores dlsym's result cast to the pointer's type; false when the symbol is absent, which leaves
// `out` null.
template <typename Fn>
bool resolve(void* library, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(library, name));
  return out != nullptr;
}

std::optional<TesseractApi> load_api() {
  // Before the library (and the OpenMP runtime it links) is loaded; a limit
  // the user set on purpose is kept.
  ::setenv("OMP_THREAD_LIMIT", "1", 0);
  // RTLD_NOW makes the open fail at once when symbols cannot be bound, rather than at a later
  // call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* library = dlopen("libtesseract.so.5", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  TesseractApi api;
  // The chain stops at the first missing symbol, and any miss makes the whole engine unavailable
  // rather than partly usable.
  const bool all =
      resolve(library, "TessBaseAPICreate", api.create) &&
      resolve(library, "TessBaseAPIDelete", api.destroy) &&
      resolve(library, "TessBaseAPIInit4", api.init) &&
      resolve(library, "TessBaseAPISetVariable", api.set_variable) &&
      resolve(library, "TessBaseAPISetImage", api.set_image) &&
      resolve(library, "TessBaseAPISetSourceResolution", api.set_resolution) &&
      resolve(library, "TessBaseAPIRecognize", api.recognize) &&
      resolve(library, "TessBaseAPIGetIterator", api.iterator) &&
      resolve(library, "TessBaseAPIClear", api.clear) &&
      resolve(library, "TessBaseAPIEnd", api.end) &&
      resolve(library, "TessResultIteratorGetPageIterator", api.page_iterator) &&
      resolve(library, "TessResultIteratorGetUTF8Text", api.text) &&
      resolve(library, "TessResultIteratorConfidence", api.confidence) &&
      resolve(library, "TessResultIteratorNext", api.next) &&
      resolve(library, "TessResultIteratorDelete", api.delete_iterator) &&
      resolve(library, "TessPageIteratorBoundingBox", api.box) &&
      resolve(library, "TessDeleteText", api.delete_text);
  if (!all) return std::nullopt;  // the library stays loaded: unloading OpenMP is unsafe
  // Leptonica, loaded with the engine, prints its warnings unless told not to.
  using SetSeverity = int (*)(int);
  SetSeverity severity = nullptr;
  constexpr int kSeverityNone = 6;
  // This symbol is optional: when it is absent, the engine still loads.
  if (resolve(library, "setMsgSeverity", severity)) severity(kSeverityNone);
  return api;
}

// Loaded on the first call, on the engine thread, and kept for the process.
const TesseractApi* api() {
  // A function-local static is initialised once, even across threads, so the variable is set and
  // the library opened only once. A failed load is remembered too, so later calls return null
  // without trying again.
  static const std::optional<TesseractApi> loaded = load_api();
  return loaded ? &*loaded : nullptr;
}

class TesseractRecognizer final : public Recognizer {
 public:
  TesseractRecognizer(const TesseractApi& api, TessBaseAPI* handle) : api_(api), handle_(handle) {}
  // End comes before Delete: the engine's state is shut down first, then the handle itself is
  // freed.
  ~TesseractRecognizer() override {
    api_.end(handle_);
    api_.destroy(handle_);
  }
  TesseractRecognizer(const TesseractRecognizer&) = delete;
  TesseractRecognizer& operator=(const TesseractRecognizer&) = delete;

  std::optional<std::vector<PixelWord>> recognize(const GreyImage& image, int ppi) override {
    // Rejects an empty picture, or one whose buffer holds fewer than width × height bytes, since
    // the engine reads that many from the pointer.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() < size_t{image.width} * image.height)
      return std::nullopt;
    // One byte per pixel and a row stride of `width` bytes, matching GreyImage's layout.
    api_.set_image(handle_, image.pixels.data(), static_cast<int>(image.width),
                   static_cast<int>(image.height), 1, static_cast<int>(image.width));
    api_.set_resolution(handle_, ppi);
    std::optional<std::vector<PixelWord>> words;
    // A non-zero return leaves `words` absent, which the interface reads as engine failure. A
    // successful run that finds nothing gives an empty list instead.
    if (api_.recognize(handle_, nullptr) == 0) words = collect();
    // Cleared on both paths, so the next picture starts without this one's results.
    api_.clear(handle_);
    return words;
  }

 private:
  std::vector<PixelWord> collect() {
    std::vector<PixelWord> words;
    TessResultIterator* it = api_.iterator(handle_);
    if (!it) return words;
    // The iterator starts on the first word, so it is read before any Next. A `continue` jumps to
    // the while condition, so a skipped word still advances it.
    do {
      char* text = api_.text(it, tesseract::RIL_WORD);
      // The text comes from the library, so it is copied and then freed with the library's own
      // delete before any check can skip the word.
      if (!text) continue;
      std::string utf8(text);
      api_.delete_text(text);
      int left = 0, top = 0, right = 0, bottom = 0;
      // Boxes come as left, top, right, bottom in picture pixels and are stored as x, y, width,
      // height: for example, 10, 20, 50, 32 gives a 40 × 12 box at (10, 20).
      if (!api_.box(api_.page_iterator(it), tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
      if (api_.confidence(it, tesseract::RIL_WORD) < kLeastConfidence) continue;
      // Words made only of whitespace are dropped, so searches never match an empty token.
      if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      words.push_back({std::move(utf8), static_cast<float>(left), static_cast<float>(top),
                       static_cast<float>(right - left), static_cast<float>(bottom - top)});
    } while (api_.next(it, tesseract::RIL_WORD));
    api_.delete_iterator(it);
    return words;
  }

  // Refers to the static table inside api(), which lasts for the process.
  const TesseractApi& api_;
  TessBaseAPI* handle_;
};

}  // namespace

std::unique_ptr<Recognizer> open_tesseract(const std::filesystem::path& folder,
                                           const std::string& languages) {
  const TesseractApi* loaded = api();
  // An empty list means no data is installed for either the UI language or English, so no engine
  // is started.
  if (!loaded || languages.empty()) return nullptr;
  TessBaseAPI* handle = loaded->create();
  if (!handle) return nullptr;
  // Set while the engine starts, so even its start-up messages go nowhere.
  char debug_file[] = "debug_file";
  char nowhere[] = "/dev/null";
  char* names[] = {debug_file};
  char* values[] = {nowhere};
  const std::string data = folder.string();
  // On a non-zero return the handle is destroyed here, since no recognizer owns it yet.
  if (loaded->init(handle, data.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, names,
                   values, 1, 0) != 0) {
    loaded->destroy(handle);
    return nullptr;
  }
  return std::make_unique<TesseractRecognizer>(*loaded, handle);
}

std::unique_ptr<Recognizer> open_installed_recognizer() {
  const std::filesystem::path folder = language_data_folder();
  return open_tesseract(folder, recognition_languages(ui_language(), installed_languages(folder)));
}

}  // namespace brisvel::ocr
