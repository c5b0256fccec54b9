/*
 * Tests how the program settles on its interface language. It checks the table of ten languages
 * and the two-way conversion between codes and languages. It also checks how system locale names
 * are read, whatever their case, with "_" or "-", with encodings or modifiers, and for Chinese by
 * script and then by territory. Last it tests choose_ui_language, where a saved setting counts
 * only when it is exactly one of the codes; otherwise the first system language decides.
 */
#include "i18n/language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisvel {
namespace {

// kUiLanguages must hold these codes in exactly this order, each with a display name, and each
// entry's language must convert to its code and back.
TEST(UiLanguages, CodesAndLanguagesConvertBothWays) {
  const std::vector<std::string_view> codes{"en", "ko", "ja", "zh-Hans", "zh-Hant",
                                            "es", "fr", "de", "pt",  "ru"};
  ASSERT_EQ(kUiLanguages.size(), codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i]);
    EXPECT_EQ(kUiLanguages[i].code, codes[i]);
    EXPECT_FALSE(kUiLanguages[i].display_name.empty());
    EXPECT_EQ(language_code(kUiLanguages[i].language), codes[i]);
    EXPECT_EQ(language_from_code(codes[i]), kUiLanguages[i].language);
  }
}

// EXPECT rather than ASSERT, so one run reports every failing locale, each named by the text
// streamed after it.
TEST(LanguageFromLocale, MapsLocaleNames) {
  struct Case {
    const char* name;
    UiLanguage expected;
  };
  const Case cases[] = {
      {"ko-KR", UiLanguage::Ko},
      {"ko_KR.UTF-8", UiLanguage::Ko},
      {"KO-kr", UiLanguage::Ko},
      {"ja-JP", UiLanguage::Ja},
      {"de", UiLanguage::De},
      {"de-AT", UiLanguage::De},
      {"es-419", UiLanguage::Es},
      {"fr-CA", UiLanguage::Fr},
      {"fr_FR@euro", UiLanguage::Fr},
      {"pt-BR", UiLanguage::Pt},
      {"pt-PT", UiLanguage::Pt},
      {"ru-RU", UiLanguage::Ru},
      // Chinese: the script decides when it is given, otherwise the territory.
      {"zh-CN", UiLanguage::ZhHans},
      {"zh-SG", UiLanguage::ZhHans},
      {"zh_SG.GB2312", UiLanguage::ZhHans},
      {"zh-Hans-CN", UiLanguage::ZhHans},
      {"zh-Hans", UiLanguage::ZhHans},
      {"zh-Hans-HK", UiLanguage::ZhHans},
      {"zh", UiLanguage::ZhHans},
      {"zh-TW", UiLanguage::ZhHant},
      {"zh_TW.UTF-8", UiLanguage::ZhHant},
      {"zh-HK", UiLanguage::ZhHant},
      {"zh-MO", UiLanguage::ZhHant},
      {"zh-Hant-TW", UiLanguage::ZhHant},
      {"zh-hant-tw", UiLanguage::ZhHant},
      {"zh-Hant", UiLanguage::ZhHant},
      {"zh-Hant-CN", UiLanguage::ZhHant},
      // Everything else, including languages whose code merely starts like one
      // of ours (Konkani, Jamaican Creole), is English.
      {"it-IT", UiLanguage::En},
      {"en-GB", UiLanguage::En},
      {"kok-IN", UiLanguage::En},
      {"jam", UiLanguage::En},
      {"C", UiLanguage::En},
      {"C.UTF-8", UiLanguage::En},
      {"POSIX", UiLanguage::En},
      {"", UiLanguage::En},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(language_from_locale(c.name), c.expected) << c.name;
  }
}

// The setting is matched exactly, with no case folding or trimming, although locale names are read
// without regard to case: "DE", "zh-hans", " de" and "" all fall back to the system list.
TEST(ChooseUiLanguage, SettingWinsOnlyWhenItIsExactlyACode) {
  struct Case {
    std::optional<std::string_view> setting;
    std::vector<std::string> system;
    UiLanguage expected;
  };
  const Case cases[] = {
      {"de", {"en-US"}, UiLanguage::De},
      {"zh-Hant", {"zh-CN"}, UiLanguage::ZhHant},
      {"en", {"ko-KR"}, UiLanguage::En},
      {"ko", {}, UiLanguage::Ko},
      // Not one of the ten codes: ignored, the system language is used.
      {"DE", {"fr-FR"}, UiLanguage::Fr},
      {"Deutsch", {"ja-JP"}, UiLanguage::Ja},
      {"zh-hans", {"ru-RU"}, UiLanguage::Ru},
      {"zh-CN", {"pt-BR"}, UiLanguage::Pt},
      {" de", {"it-IT"}, UiLanguage::En},
      {"", {"ko-KR"}, UiLanguage::Ko},
      // No setting: the first system UI language alone decides.
      {std::nullopt, {"ko-KR", "en-US"}, UiLanguage::Ko},
      {std::nullopt, {"en-US", "ko-KR"}, UiLanguage::En},
      {std::nullopt, {"zh-Hant-TW", "zh-TW"}, UiLanguage::ZhHant},
      {std::nullopt, {"it-IT", "de-DE"}, UiLanguage::En},
      {std::nullopt, {}, UiLanguage::En},
  };
  // The message shows only the first system language, the only one these cases make decide.
  for (const Case& c : cases) {
    EXPECT_EQ(choose_ui_language(c.setting, c.system), c.expected)
        << "setting " << (c.setting ? std::string(*c.setting) : "(none)") << ", system "
        << (c.system.empty() ? "(none)" : c.system.front());
  }
}

}  // namespace
}  // namespace brisvel
