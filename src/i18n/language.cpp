#include "i18n/language.h"

#include <algorithm>
#include <cctype>

namespace brisvel {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool all_alpha(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isalpha(c) != 0; });
}

struct LocaleParts {
  std::string language;  // lower case
  std::string script;    // lower case, empty when absent
  std::string region;    // lower case, empty when absent
};

// Enough of BCP 47 / POSIX locale syntax to tell the ten languages and the two
// Chinese scripts apart; variants and extensions after the region are ignored.
LocaleParts split_locale(std::string_view name) {
  // POSIX names carry an encoding and a modifier: ko_KR.UTF-8, sr_RS@latin.
  name = name.substr(0, name.find_first_of(".@"));
  LocaleParts parts;
  bool first = true;
  while (!name.empty()) {
    const size_t end = name.find_first_of("-_");
    const std::string_view subtag = name.substr(0, end);
    name = end == std::string_view::npos ? std::string_view{} : name.substr(end + 1);
    if (first) {
      parts.language = lower_ascii(subtag);
      first = false;
    } else if (parts.script.empty() && parts.region.empty() && subtag.size() == 4 &&
               all_alpha(subtag)) {
      parts.script = lower_ascii(subtag);
    } else if (parts.region.empty() && (subtag.size() == 2 || subtag.size() == 3)) {
      parts.region = lower_ascii(subtag);
    } else {
      break;
    }
  }
  return parts;
}

UiLanguage chinese_script(const LocaleParts& parts) {
  if (parts.script == "hans") return UiLanguage::ZhHans;
  if (parts.script == "hant") return UiLanguage::ZhHant;
  // Mainland China and Singapore write Simplified; Taiwan, Hong Kong and Macau
  // Traditional. A bare "zh" (as in LANGUAGE=zh) is taken as the common case,
  // Simplified, the script locale data assigns to it.
  if (parts.region.empty() || parts.region == "cn" || parts.region == "sg") {
    return UiLanguage::ZhHans;
  }
  return UiLanguage::ZhHant;
}

}  // namespace

std::string_view language_code(UiLanguage language) {
  for (const UiLanguageName& entry : kUiLanguages) {
    if (entry.language == language) return entry.code;
  }
  return "en";
}

std::optional<UiLanguage> language_from_code(std::string_view code) {
  for (const UiLanguageName& entry : kUiLanguages) {
    if (entry.code == code) return entry.language;
  }
  return std::nullopt;
}

UiLanguage language_from_locale(std::string_view name) {
  const LocaleParts parts = split_locale(name);
  const std::string& lang = parts.language;
  if (lang == "zh") return chinese_script(parts);
  if (lang == "ja") return UiLanguage::Ja;
  if (lang == "ko") return UiLanguage::Ko;
  if (lang == "de") return UiLanguage::De;
  if (lang == "es") return UiLanguage::Es;
  if (lang == "fr") return UiLanguage::Fr;
  if (lang == "pt") return UiLanguage::Pt;
  if (lang == "ru") return UiLanguage::Ru;
  return UiLanguage::En;
}

UiLanguage choose_ui_language(std::optional<std::string_view> language_setting,
                              const std::vector<std::string>& system_ui_languages) {
  if (language_setting) {
    if (const auto chosen = language_from_code(*language_setting)) return *chosen;
  }
  if (!system_ui_languages.empty()) return language_from_locale(system_ui_languages.front());
  return UiLanguage::En;
}

}  // namespace brisvel
