// Lazily parsed translation tables, shared by the UI and engine threads.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "i18n/tables.h"
#include "i18n/tr.h"

namespace brisvel {

// Hash and equality that accept string_view, so a lookup does not copy the key.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

using TranslationMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// English text → translation; empty when the table is not valid, so that a
// damaged table shows English rather than a half-translated interface.
TranslationMap parse_translation_table(std::string_view json);

class Translations {
 public:
  using TableSource = std::function<std::string_view(UiLanguage)>;

  // `source` gives each language's JSON text; it is asked at most once per
  // language, on the first lookup that needs that table.
  explicit Translations(TableSource source = table_json);

  // Korean and English come from the pair; the other languages from their
  // table, falling back to `english`. Safe under concurrent first use; the
  // result stays valid as long as this object and the arguments do.
  std::string_view translate(UiLanguage language, std::string_view korean,
                             std::string_view english) const;

 private:
  struct Table {
    std::once_flag parsed;
    TranslationMap map;
  };

  const TranslationMap& table(UiLanguage language) const;

  TableSource source_;
  mutable std::array<Table, 10> tables_;
};

}  // namespace brisvel
