// What the desktop tells us: the UI language's Qt translations, the colour scheme.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

#include "i18n/tr.h"

class QTranslator;

namespace brisvel {

// tr() as a QString, for Qt calls.
QString qtr(std::string_view korean, std::string_view english);

// Qt's own texts (dialog buttons) in the UI language; null when none is installed.
std::unique_ptr<QTranslator> load_qt_translations(UiLanguage language);

// The toolbar's icon font, from the system's font folder.
void load_icon_font();

// The desktop portal's colour scheme when it states one, else the palette's lightness.
bool desktop_prefers_dark();

}  // namespace brisvel
