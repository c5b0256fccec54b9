// The one lookup every user-visible text goes through. Qt-free, so the engine
// thread translates the messages it puts into events.
#pragma once

#include <string>
#include <string_view>

namespace brisvel {

enum class UiLanguage { En, Ko, Ja, ZhHans, ZhHant, Es, Fr, De, Pt, Ru };

// Fixes the UI language for the rest of the process. Called on the UI thread
// before the engine thread starts; later calls are ignored, so lookups only read.
void set_ui_language(UiLanguage language);
UiLanguage ui_language();

// The text of the pair in the UI language (tables for the eight other
// languages, English when a text is missing from the table). The result points
// into the arguments or into the program's tables, which live until exit.
std::string_view tr(std::string_view korean, std::string_view english);

// What tr gives when the UI language is `language`, for any of the ten.
// Thread-safe; a table is parsed on the first lookup in its language.
std::string_view translate(UiLanguage language, std::string_view korean,
                           std::string_view english);

// Replaces every "{}" in `text` by `value`, in one pass: a "{}" inside `value`
// stays as it is.
std::string fill(std::string_view text, std::string_view value);

}  // namespace brisvel
