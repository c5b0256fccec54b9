/*
 * Builds each table language's English-to-translation map from its JSON text the first time that
 * language is looked up, and answers lookups from it; Korean and English are returned straight
 * from the argument pair.
 */
#include "i18n/translations.h"

namespace brisvel {

TranslationMap parse_translation_table(std::string_view json) {
  TranslationMap map;
  const auto members = read_table_members(json);
  // Text that read_table_members rejects gives an empty map, so every lookup in that language
  // falls back to English.
  if (!members) return map;
  map.reserve(members->size());
  for (const auto& [english, translated] : *members) {
    // Of duplicate English keys, the last one written wins.
    map.insert_or_assign(english, translated);
  }
  return map;
}

Translations::Translations(TableSource source) : source_(std::move(source)) {}

const TranslationMap& Translations::table(UiLanguage language) const {
  // The enum value indexes the ten slots; the En and Ko slots are never reached because translate
  // returns before calling table.
  Table& slot = tables_[static_cast<std::size_t>(language)];
  // call_once publishes the finished map to every thread that waited on it;
  // after that the map is only read.
  std::call_once(slot.parsed, [&] { slot.map = parse_translation_table(source_(language)); });
  return slot.map;
}

std::string_view Translations::translate(UiLanguage language, std::string_view korean,
                                         std::string_view english) const {
  if (language == UiLanguage::Ko) return korean;
  if (language == UiLanguage::En) return english;
  const TranslationMap& map = table(language);
  const auto found = map.find(english);
  // The view points into the map's string, which is not changed after parsing.
  return found == map.end() ? english : std::string_view(found->second);
}

}  // namespace brisvel
