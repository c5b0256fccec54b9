/*
 * Tests the UI translation layer. fill() puts a value into "{}" placeholders. translate() chooses
 * between the Korean/English pair and a per-language table keyed by the English text. tr() uses
 * the process-wide language. The Translations class reads each language's table text on demand
 * through a source the caller supplies. Only the Tr test touches the process language, so the
 * other tests can run in any order. The Translations tests inject counting or damaged sources to
 * check that a table is read only when its language is first used and only once, that any damage
 * drops the whole table to English, and that racing first lookups agree.
 */
#include "i18n/tr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "i18n/tables.h"
#include "i18n/translations.h"

namespace brisvel {
namespace {

// The languages that translate through a table, since Ko and En come straight from the pair. The
// save_as array and the thread rotation below both index in step with this order.
constexpr std::array kTableLanguages{UiLanguage::Ja, UiLanguage::ZhHans, UiLanguage::ZhHant,
                                     UiLanguage::Es, UiLanguage::Fr,     UiLanguage::De,
                                     UiLanguage::Pt, UiLanguage::Ru};

TEST(Fill, ReplacesEveryPlaceholder) {
  EXPECT_EQ(fill("Page {}", "12"), "Page 12");
  // Every "{}" gets the same value, so "{} / {}" with "3" gives "3 / 3".
  EXPECT_EQ(fill("{} / {}", "3"), "3 / 3");
  EXPECT_EQ(fill("no placeholder", "x"), "no placeholder");
  // A "{" with no closing brace is copied through as plain text.
  EXPECT_EQ(fill("{", "x"), "{");
  // One pass: a value that itself looks like a placeholder is not expanded again.
  EXPECT_EQ(fill("Page {}", "{}"), "Page {}");
  // The "{}" in the result is the inserted "{" followed by the leftover "}", and it is not
  // expanded.
  EXPECT_EQ(fill("{}}", "{"), "{}");
}

TEST(Translate, KoreanAndEnglishComeFromThePair) {
  EXPECT_EQ(translate(UiLanguage::Ko, "저장했습니다", "Saved"), "저장했습니다");
  // For Ko and En the answer is one of the two arguments, with no table consulted.
  EXPECT_EQ(translate(UiLanguage::En, "저장했습니다", "Saved"), "Saved");
  // A text missing from the catalogue is still Korean for "ko".
  EXPECT_EQ(translate(UiLanguage::Ko, "없는 글", "No such text"), "없는 글");
}

// Each entry belongs to the language at the same index of kTableLanguages.
TEST(Translate, EachLanguageReadsItsOwnTable) {
  const std::array<std::string_view, kTableLanguages.size()> save_as{
      "名前を付けて保存", "另存为",           "另存新檔", "Guardar como",
      "Enregistrer sous", "Speichern unter", "Salvar como", "Сохранить как"};
  for (size_t i = 0; i < kTableLanguages.size(); ++i) {
    EXPECT_EQ(translate(kTableLanguages[i], "다른 이름으로 저장", "Save as"), save_as[i])
        << "language " << i;
  }
}

TEST(Translate, TextsOutsideTheTableShowInEnglish) {
  // Matching is on the whole text, byte for byte.
  const std::string_view english_texts[] = {"No such text", "page {}", "Page {} ", "Saved:",
                                            "Rename...", "SAVED"};
  // Some of these differ by one character from keys that do translate, such as "page {}" against
  // the "Page {}" used below, and each must still come back unchanged.
  for (UiLanguage language : kTableLanguages) {
    for (std::string_view english : english_texts) {
      EXPECT_EQ(translate(language, "한국어", english), english)
          << "language " << static_cast<int>(language);
    }
  }
}

TEST(Translate, PageNumberMovesWithTheGrammar) {
  // fill runs on the translated template, so the table entry decides where the number goes: after
  // it with a space in Japanese, and between two characters in Simplified Chinese.
  EXPECT_EQ(fill(translate(UiLanguage::Ja, "{}쪽", "Page {}"), "12"), "12 ページ");
  EXPECT_EQ(fill(translate(UiLanguage::ZhHans, "{}쪽", "Page {}"), "12"), "第 12 页");
  EXPECT_EQ(fill(translate(UiLanguage::Ko, "{}쪽", "Page {}"), "12"), "12쪽");
  EXPECT_EQ(fill(translate(UiLanguage::En, "{}쪽", "Page {}"), "12"), "Page 12");
}

TEST(Tr, UsesTheLanguageSetFirst) {
  // The only test that fixes the process language; the others go through
  // translate() so they do not depend on the order tests run in.
  set_ui_language(UiLanguage::Ja);
  set_ui_language(UiLanguage::De);
  // The second call did not take effect: the language stays at the first one set.
  EXPECT_EQ(ui_language(), UiLanguage::Ja);
  EXPECT_EQ(tr("저장했습니다", "Saved"), "保存しました");
  // tr falls back to English for Ja just as translate does.
  EXPECT_EQ(tr("없는 글", "No such text"), "No such text");
}

// Counts how often each language's table text is asked for.
struct CountingSource {
  // One counter per UiLanguage, indexed by the enum's integer value. They are atomic so the counts
  // stay exact if lookups happen on several threads.
  std::array<std::atomic<int>, 10> calls{};
  // Every language gets this same one-entry table, mapping "Open" to Japanese.
  std::string_view text = R"({"Open": "開く"})";

  // The lambda captures this, so the CountingSource must outlive any Translations built from it.
  Translations::TableSource source() {
    return [this](UiLanguage language) {
      ++calls[static_cast<size_t>(language)];
      return text;
    };
  }
  int count(UiLanguage language) const { return calls[static_cast<size_t>(language)].load(); }
};

TEST(Translations, ReadsATableOnlyWhenItsLanguageIsUsedAndOnlyOnce) {
  CountingSource counting;
  const Translations translations(counting.source());

  EXPECT_EQ(translations.translate(UiLanguage::Ko, "열기", "Open"), "열기");
  EXPECT_EQ(translations.translate(UiLanguage::En, "열기", "Open"), "Open");
  // Ko and En never reach the source.
  EXPECT_EQ(counting.count(UiLanguage::Ko), 0);
  EXPECT_EQ(counting.count(UiLanguage::En), 0);

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(translations.translate(UiLanguage::Ja, "열기", "Open"), "開く");
    EXPECT_EQ(translations.translate(UiLanguage::Ja, "닫기", "Close"), "Close");
  }
  // Six lookups, half of them misses, still read the Ja table once: the parsed table is kept, and
  // a miss does not cause a reload.
  EXPECT_EQ(counting.count(UiLanguage::Ja), 1);
  EXPECT_EQ(counting.count(UiLanguage::De), 0);
}

TEST(Translations, DamagedTableShowsEnglishEverywhere) {
  // Each text breaks the table in a different way: empty, unclosed, trailing comma, two top-level
  // values, trailing junk, an array or string at the root, non-string values, a nested object, and
  // bytes that are not UTF-8 inside a value.
  const std::string_view damaged[] = {
      "",
      "{",
      R"({"Open": "開く",})",
      R"({"Open": "開く"} {"Save": "保存"})",
      R"({"Open": "開く"} trailing)",
      R"(["Open", "開く"])",
      R"("Open")",
      R"({"Open": 1})",
      R"({"Open": null})",
      R"({"Open": ["開く"]})",
      R"({"Save": "保存", "Open": {"text": "開く"}})",
      "{\"Open\": \"\xff\xfe\"}",
  };
  for (std::string_view text : damaged) {
    // A new Translations for each text, so a table kept from an earlier case cannot hide the
    // damage.
    const Translations translations([text](UiLanguage) { return text; });
    EXPECT_EQ(translations.translate(UiLanguage::Ja, "열기", "Open"), "Open") << text;
    // "Save" has a valid entry in the nested-object case, yet it must still show English: one bad
    // value drops the whole table.
    EXPECT_EQ(translations.translate(UiLanguage::Ja, "저장", "Save"), "Save") << text;
  }
  // The same shape, undamaged, does translate: the cases above fail for their damage.
  const Translations good([](UiLanguage) { return std::string_view(R"({"Open": "開く"})"); });
  EXPECT_EQ(good.translate(UiLanguage::Ja, "열기", "Open"), "開く");
}

TEST(Translations, ConcurrentFirstUseParsesOnceAndAgrees) {
  std::array<std::atomic<int>, 10> calls{};
  // Counts reads per language while serving the real table text from table_json.
  const Translations translations([&calls](UiLanguage language) {
    ++calls[static_cast<size_t>(language)];
    return table_json(language);
  });

  constexpr int kThreads = 8;
  // All eight threads wait here, so their first lookups overlap instead of one thread filling
  // every table before the others start.
  std::latch start(kThreads);
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each thread walks the languages from a different starting point, so
      // every table has several threads racing for its first lookup.
      for (size_t i = 0; i < kTableLanguages.size(); ++i) {
        // Thread t starts at index t: thread 3 asks for languages 3, 4, 5, 6, 7, 0, 1 and 2.
        const UiLanguage language = kTableLanguages[(i + t) % kTableLanguages.size()];
        seen[t].emplace_back(translations.translate(language, "저장했습니다", "Saved"));
      }
      // Rotating right by t restores index order. For t = 3, the last three results (languages 0,
      // 1 and 2) move to the front, so seen[t][i] belongs to kTableLanguages[i].
      std::rotate(seen[t].begin(), seen[t].end() - t % kTableLanguages.size(), seen[t].end());
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), kTableLanguages.size());
    for (size_t i = 0; i < kTableLanguages.size(); ++i) {
      EXPECT_EQ(seen[t][i], translate(kTableLanguages[i], "저장했습니다", "Saved"))
          << "thread " << t << ", language " << i;
      // An English answer would mean a thread saw a table lost in the race.
      EXPECT_NE(seen[t][i], "Saved");
    }
  }
  for (UiLanguage language : kTableLanguages) {
    // Eight racing threads, yet each table is read exactly once.
    EXPECT_EQ(calls[static_cast<size_t>(language)].load(), 1);
  }
}

}  // namespace
}  // namespace brisvel
