// Checks every built-in translation table against the message catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/catalogue.h"
#include "i18n/language.h"
#include "i18n/tables.h"

namespace brisvel {
namespace {

// Collects each "{…}" span with its braces and sorts them, so comparisons ignore order: "{n} of
// {}" gives "{n}" then "{}". A '{' with no later '}' ends the search.
std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> found;
  for (size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    found.emplace_back(text.substr(open, close - open + 1));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The search restarts one byte after each match, so overlapping matches all count: "aaa" contains
// "aa" twice.
size_t count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// Occurrences of `word` not inside a longer ASCII word: "Esc" but not "Escriba".
size_t count_word(std::string_view text, std::string_view word) {
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    // isalpha in the default locale treats only ASCII bytes as letters, so a non-ASCII letter next
    // to the word does not stop a match.
    if ((at == 0 || !letter(text[at - 1])) && (end == text.size() || !letter(text[end]))) ++n;
  }
  return n;
}

// Code points of a UTF-8 text; the tables are valid UTF-8 (the parser checks).
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The sequence length comes from the lead byte alone: below 0x80 one byte, below 0xE0 two,
    // below 0xF0 three, otherwise four.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead byte keeps its low 7 − length bits. For "é" (C3 A9), 0xC3 & 0x1F = 0x03, then (0x03
    // << 6) | 0x29 = 0xE9.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    // The bound stops a sequence cut short at the end of the text from reading past it.
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

// The set drops repeats, so a set of kCatalogueSize keys means no key appears twice.
TEST(Catalogue, KeysAreDistinctAndWrittenAsTheProgramShowsThem) {
  const std::set<std::string_view> distinct(kMessageCatalogue.begin(), kMessageCatalogue.end());
  EXPECT_EQ(distinct.size(), kCatalogueSize);
  // The About box asks for its blank description line as tr("", "").
  EXPECT_EQ(kMessageCatalogue[74], "");
  for (std::string_view key : kMessageCatalogue) {
    // fill() would replace "{}" in any text, so only the page label may carry it.
    if (key != "Page {}" && key.find("{n}") == std::string_view::npos) {
      EXPECT_EQ(key.find('{'), std::string_view::npos) << key;
    }
    EXPECT_EQ(key.find("..."), std::string_view::npos) << key << " uses three dots, not …";
  }
}

TEST(ReadTableMembers, KeepsOrderAndDuplicates) {
  // The reader must keep a repeated key twice and in order, so a later test can catch a duplicate
  // translation. One value that is not a string rejects the whole table.
  const auto members = read_table_members(R"({"b": "1", "a": "2", "b": "3"})");
  ASSERT_TRUE(members);
  const std::vector<TableMember> expected{{"b", "1"}, {"a", "2"}, {"b", "3"}};
  EXPECT_EQ(*members, expected);
  EXPECT_FALSE(read_table_members(R"({"a": "1", "b": true})"));
}

struct TableParam {
  UiLanguage language;
  std::string_view code;
};

// Names the table in failure messages instead of dumping the struct's bytes.
void PrintTo(const TableParam& param, std::ostream* os) { *os << param.code; }

class TranslationTable : public testing::TestWithParam<TableParam> {
 protected:
  // ASSERT in SetUp ends the test before its body runs, so the bodies can index members_ up to
  // kCatalogueSize.
  void SetUp() override {
    auto read = read_table_members(table_json(GetParam().language));
    ASSERT_TRUE(read) << "the table does not parse as one object of strings";
    members_ = std::move(*read);
    ASSERT_EQ(members_.size(), kCatalogueSize);
  }

  std::vector<TableMember> members_;
};

// Member i must be catalogue key i. The first missing, extra or reordered entry fails, and ASSERT
// stops there, because every later member would differ too.
TEST_P(TranslationTable, HasExactlyTheCatalogueInOrder) {
  for (size_t i = 0; i < kCatalogueSize; ++i) {
    ASSERT_EQ(members_[i].first, kMessageCatalogue[i]) << "member " << i + 1;
  }
}

TEST_P(TranslationTable, KeepsPlaceholdersEllipsesAndKeyNames) {
  for (const auto& [key, value] : members_) {
    SCOPED_TRACE(key);
    // Placeholders are compared as sorted lists, so a translation may reorder them but not drop,
    // add or rename one.
    EXPECT_EQ(placeholders(value), placeholders(key)) << value;
    EXPECT_EQ(count(value, "…"), count(key, "…")) << value;
    if (key.ends_with("…")) {
      EXPECT_TRUE(value.ends_with("…")) << value;
    }
    // Whole-word counts, so "Escriba" does not count as Esc, but a key name dropped or added does.
    for (std::string_view key_name : {"Esc", "Ctrl+S", "Ctrl+O"}) {
      EXPECT_EQ(count_word(value, key_name), count_word(key, key_name)) << value;
    }
    // "Enter" names the key only in "Enter to …"; "Enter password" is a verb.
    if (key.find("Enter to") != std::string::npos) {
      EXPECT_NE(value.find("Enter"), std::string::npos) << value;
    }
  }
}

// A blank key needs a blank value and only a blank value. A value equal to its English key passes
// only when kSameWord lists it for that language, and a language missing from the map accepts
// none.
TEST_P(TranslationTable, TranslatesEveryTextButTheBlankOne) {
  // Words that are spelled the same in the language; anything else left in
  // English is a text someone forgot to translate.
  static const std::map<std::string_view, std::set<std::string_view>> kSameWord{
      {"fr", {"Note", "Rectangle", "Ellipse", "Images (PNG, JPG)", "Page {}", "Pages"}},
      {"de", {"Ellipse"}},
  };
  const auto same = kSameWord.find(GetParam().code);
  for (const auto& [key, value] : members_) {
    SCOPED_TRACE(key);
    EXPECT_EQ(value.empty(), key.empty()) << value;
    if (!key.empty() && value == key) {
      EXPECT_TRUE(same != kSameWord.end() && same->second.contains(key)) << "left in English";
    }
    EXPECT_FALSE(value.starts_with(' ') || value.ends_with(' ')) << "stray blank: " << value;
  }
}

TEST_P(TranslationTable, FileNameSuffixesAreSafeInFileNames) {
  // These become part of a proposed file name: "report (edited).pdf".
  const std::set<std::string_view> suffixes{"edited",    "extract", "removed", "rotated",
                                            "inserted",  "protected", "smaller",
                                            "no password", "signed", "merged"};
  size_t checked = 0;
  for (const auto& [key, value] : members_) {
    if (!suffixes.contains(key)) continue;
    ++checked;
    SCOPED_TRACE(key);
    EXPECT_FALSE(value.empty());
    // The explicit length 10 puts the NUL byte in the forbidden set; a plain C string would end
    // before it.
    EXPECT_EQ(value.find_first_of(std::string_view("/\\:*?\"<>|\0", 10)), std::string::npos)
        << value;
    // No control characters either: every code point must be at least U+0020.
    for (char32_t cp : code_points(value)) {
      EXPECT_GE(cp, U' ') << value;
    }
  }
  // Each suffix must also be present as a key, so a suffix renamed in the catalogue fails here
  // instead of leaving nothing checked.
  EXPECT_EQ(checked, suffixes.size());
}

INSTANTIATE_TEST_SUITE_P(
    AllTables, TranslationTable,
    testing::Values(TableParam{UiLanguage::Ja, "ja"}, TableParam{UiLanguage::ZhHans, "zh-Hans"},
                    TableParam{UiLanguage::ZhHant, "zh-Hant"}, TableParam{UiLanguage::Es, "es"},
                    TableParam{UiLanguage::Fr, "fr"}, TableParam{UiLanguage::De, "de"},
                    TableParam{UiLanguage::Pt, "pt"}, TableParam{UiLanguage::Ru, "ru"}),
    [](const testing::TestParamInfo<TableParam>& info) {
      std::string name(info.param.code);
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      return name;
    });

// English and Korean have no table, because each tr() call carries the Korean and English texts
// itself, as in tr("파일을 저장하지 못했습니다", "Could not save the file").
TEST(TranslationTables, PairLanguagesHaveNoTable) {
  EXPECT_TRUE(table_json(UiLanguage::En).empty());
  EXPECT_TRUE(table_json(UiLanguage::Ko).empty());
}

// Each non-empty value must contain at least one code point from either range. Japanese accepts
// kana or CJK ideographs alone; the other languages give the same range twice.
TEST(TranslationTables, AreWrittenInTheirOwnScript) {
  struct Script {
    UiLanguage language;
    char32_t first, last;    // a letter in this range must appear
    char32_t first2, last2;  // or in this one
  };
  const Script scripts[] = {
      {UiLanguage::Ja, 0x3040, 0x30FF, 0x4E00, 0x9FFF},  // kana, or kanji alone ("印刷")
      {UiLanguage::ZhHans, 0x4E00, 0x9FFF, 0x4E00, 0x9FFF},
      {UiLanguage::ZhHant, 0x4E00, 0x9FFF, 0x4E00, 0x9FFF},
      {UiLanguage::Ru, 0x0400, 0x04FF, 0x0400, 0x04FF},
  };
  for (const Script& script : scripts) {
    const auto members = read_table_members(table_json(script.language));
    ASSERT_TRUE(members);
    for (const auto& [key, value] : *members) {
      if (value.empty()) continue;
      const auto cps = code_points(value);
      const bool in_script = std::any_of(cps.begin(), cps.end(), [&](char32_t cp) {
        return (cp >= script.first && cp <= script.last) ||
               (cp >= script.first2 && cp <= script.last2);
      });
      EXPECT_TRUE(in_script) << language_code(script.language) << ": " << value;
    }
  }
}

// A character found only in the other script is a mix-up: a simplified 页 in zh-Hant fails, as
// would a traditional 頁 in zh-Hans.
TEST(TranslationTables, ChineseTablesKeepTheirScriptApart) {
  // Characters that exist in only one of the two scripts, as (simplified, traditional).
  const std::u32string simplified = U"页档开关删书签码图转设选择复读无请输为这个时识换处显视际";
  const std::u32string traditional = U"頁檔開關刪書簽碼圖轉設選擇複讀無請輸為這個時識換處顯視際";
  const std::set<char32_t> simplified_only(simplified.begin(), simplified.end());
  const std::set<char32_t> traditional_only(traditional.begin(), traditional.end());

  const auto hans = read_table_members(table_json(UiLanguage::ZhHans));
  const auto hant = read_table_members(table_json(UiLanguage::ZhHant));
  ASSERT_TRUE(hans && hant);
  for (const auto& [key, value] : *hans) {
    for (char32_t cp : code_points(value)) {
      EXPECT_FALSE(traditional_only.contains(cp)) << "zh-Hans: " << value;
    }
  }
  for (const auto& [key, value] : *hant) {
    for (char32_t cp : code_points(value)) {
      EXPECT_FALSE(simplified_only.contains(cp)) << "zh-Hant: " << value;
    }
  }
}

TEST(TranslationTables, KeepTheAgreedSampleTranslations) {
  struct Row {
    UiLanguage language;
    std::string_view english, expected;
  };
  const Row rows[] = {
      {UiLanguage::Ja, "Page {}", "{} ページ"},
      {UiLanguage::ZhHans, "Page {}", "第 {} 页"},
      {UiLanguage::De, "Page {}", "Seite {}"},
      {UiLanguage::Ru, "Page {}", "Страница {}"},
      {UiLanguage::Ja, "edited", "編集済み"},
      {UiLanguage::ZhHans, "edited", "已修改"},
      {UiLanguage::De, "edited", "bearbeitet"},
      {UiLanguage::Ru, "edited", "изменено"},
      {UiLanguage::Ja, "Saved", "保存しました"},
      {UiLanguage::ZhHans, "Saved", "已保存"},
      {UiLanguage::De, "Saved", "Gespeichert"},
      {UiLanguage::Ru, "Saved", "Сохранено"},
      {UiLanguage::Ja, "Enter to continue · Esc to cancel", "Enter で続行 · Esc でキャンセル"},
      {UiLanguage::ZhHans, "Enter to continue · Esc to cancel", "Enter 继续 · Esc 取消"},
      {UiLanguage::De, "Enter to continue · Esc to cancel",
       "Enter zum Fortfahren · Esc zum Abbrechen"},
      {UiLanguage::Ru, "Enter to continue · Esc to cancel", "Enter — продолжить · Esc — отмена"},
      {UiLanguage::Ja, ", landscape", "、横"},
      {UiLanguage::ZhHans, ", landscape", "，横向"},
      {UiLanguage::De, ", landscape", ", Querformat"},
      {UiLanguage::Ru, ", landscape", ", альбомная"},
      {UiLanguage::Ja, "About brisvel", "brisvel について"},
      {UiLanguage::ZhHans, "About brisvel", "关于 brisvel"},
      {UiLanguage::De, "About brisvel", "Info zu brisvel"},
      {UiLanguage::Ru, "About brisvel", "О программе brisvel"},
  };
  for (const Row& row : rows) {
    const auto members = read_table_members(table_json(row.language));
    ASSERT_TRUE(members);
    // The first member with the key is the only one, since HasExactlyTheCatalogueInOrder rules out
    // repeats.
    const auto found = std::find_if(members->begin(), members->end(),
                                    [&](const TableMember& m) { return m.first == row.english; });
    ASSERT_NE(found, members->end()) << row.english;
    EXPECT_EQ(found->second, row.expected) << language_code(row.language) << ": " << row.english;
  }
}

}  // namespace
}  // namespace brisvel
