// Which of the ten UI languages a run uses, and the names they are stored under.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/tr.h"

namespace brisvel {

struct UiLanguageName {
  UiLanguage language;
  std::string_view code;          // what the "Language" setting holds
  std::string_view display_name;  // the language's name in itself
};

// The order is the one a language list shows them in.
inline constexpr std::array<UiLanguageName, 10> kUiLanguages{{
    {UiLanguage::En, "en", "English"},
    {UiLanguage::Ko, "ko", "한국어"},
    {UiLanguage::Ja, "ja", "日本語"},
    {UiLanguage::ZhHans, "zh-Hans", "简体中文"},
    {UiLanguage::ZhHant, "zh-Hant", "繁體中文"},
    {UiLanguage::Es, "es", "Español"},
    {UiLanguage::Fr, "fr", "Français"},
    {UiLanguage::De, "de", "Deutsch"},
    {UiLanguage::Pt, "pt", "Português"},
    {UiLanguage::Ru, "ru", "Русский"},
}};

std::string_view language_code(UiLanguage language);

// Exact, case-sensitive match against the ten codes: "DE" or "Deutsch" is not
// a code, so a hand-edited setting with a typo falls back to the system language.
std::optional<UiLanguage> language_from_code(std::string_view code);

// Maps a locale name to the UI language, English when none of the ten fits.
// Takes BCP 47 names as QLocale::uiLanguages() gives them ("zh-Hant-TW") and
// POSIX names as the environment holds them ("ko_KR.UTF-8").
UiLanguage language_from_locale(std::string_view name);

// The "Language" setting when it is one of the ten codes, otherwise the first
// of the system's UI languages, otherwise English.
UiLanguage choose_ui_language(std::optional<std::string_view> language_setting,
                              const std::vector<std::string>& system_ui_languages);

}  // namespace brisvel
