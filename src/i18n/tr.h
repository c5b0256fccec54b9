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

// The text of the pair in the UI language (Korean or English until the
// translation tables exist; the other languages show English).
std::string_view tr(std::string_view korean, std::string_view english);

// Replaces every "{}" in `text` by `value`.
std::string fill(std::string_view text, std::string_view value);

}  // namespace brisvel
