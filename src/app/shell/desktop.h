// What the desktop tells us: the UI language's Qt translations, the colour scheme
// (theme_follower.h keeps following it).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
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

// The desktop portal's settings interface: where the colour scheme is read and
// where its changes are announced.
inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";

// The desktop portal's color-scheme setting (0 no preference, 1 dark, 2
// light); none when the portal does not answer.
std::optional<uint32_t> portal_colour_scheme();

}  // namespace brisvel
