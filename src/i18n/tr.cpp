/*
 * Keeps the process-wide UI language in one atomic value that is set once, and sends every lookup
 * to one shared Translations object created on first use. tr reads the current language and hands
 * the pair to translate, which asks that object; fill substitutes placeholders on its own.
 */
#include "i18n/tr.h"

#include <atomic>

#include "i18n/translations.h"

namespace brisvel {
namespace {

// -1 means unset; ui_language reads it as English until set_ui_language stores the enum's value.
std::atomic<int> g_language{-1};

// Never destroyed: the engine thread may still translate while statics of the
// main thread are being torn down.
const Translations& program_translations() {
  static const Translations* const translations = new Translations();
  return *translations;
}

}  // namespace

void set_ui_language(UiLanguage language) {
  int unset = -1;
  // The exchange succeeds only while the value is still -1, so the first call wins and any later
  // call changes nothing.
  g_language.compare_exchange_strong(unset, static_cast<int>(language));
}

UiLanguage ui_language() {
  const int value = g_language.load(std::memory_order_acquire);
  return value < 0 ? UiLanguage::En : static_cast<UiLanguage>(value);
}

std::string_view tr(std::string_view korean, std::string_view english) {
  return translate(ui_language(), korean, english);
}

std::string_view translate(UiLanguage language, std::string_view korean,
                           std::string_view english) {
  return program_translations().translate(language, korean, english);
}

std::string fill(std::string_view text, std::string_view value) {
  std::string out;
  out.reserve(text.size() + value.size());
  for (size_t i = 0; i < text.size();) {
    // At the last character the compare sees a single character, so a trailing "{" is copied as
    // is; fill("{} of {}", "3") gives "3 of 3".
    if (text.compare(i, 2, "{}") == 0) {
      out += value;
      i += 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace brisvel
