// The Tesseract engine as a Recognizer. The library is opened at run time,
// the first time a recognizer is asked for, after the thread limit for its
// OpenMP runtime is put in the environment: that runtime reads the limit once,
// when it is loaded, and without it every page costs several times as long
// on a machine with few cores.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/ocr/recognizer.h"

namespace brisvel::ocr {

// An engine for `languages` ("kor+eng") from the data in `folder`; null when
// the library is missing or refuses to start with these languages.
std::unique_ptr<Recognizer> open_tesseract(const std::filesystem::path& folder,
                                           const std::string& languages);

// The engine for the program's UI language and English, with whatever of
// them is installed; null when nothing usable is.
std::unique_ptr<Recognizer> open_installed_recognizer();

}  // namespace brisvel::ocr
