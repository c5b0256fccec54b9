/*
 * Bridges Qt to the desktop: tr() texts as QString, Qt's own catalogue for the UI language, the
 * toolbar's icon font, and the colour scheme read from the desktop portal over the session D-Bus.
 * The functions share no state with one another. The font registration runs at most once per
 * process.
 */
#include "app/shell/desktop.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace brisvel {
namespace {

const char* qt_catalogue_suffix(UiLanguage language) {
  switch (language) {
    case UiLanguage::Ko: return "ko";
    case UiLanguage::Ja: return "ja";
    case UiLanguage::ZhHans: return "zh_CN";
    case UiLanguage::ZhHant: return "zh_TW";
    case UiLanguage::Es: return "es";
    case UiLanguage::Fr: return "fr";
    case UiLanguage::De: return "de";
    case UiLanguage::Pt: return "pt_BR";
    case UiLanguage::Ru: return "ru";
    // English has no catalogue to load, since Qt's built-in texts are already English. The null
    // here makes load_qt_translations return null.
    case UiLanguage::En: return nullptr;
  }
  return nullptr;
}

}  // namespace

QString qtr(std::string_view korean, std::string_view english) {
  const std::string_view text = tr(korean, english);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::unique_ptr<QTranslator> load_qt_translations(UiLanguage language) {
  const char* suffix = qt_catalogue_suffix(language);
  if (!suffix) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  // Looks for qtbase_<suffix> in Qt's installed translations folder, for example qtbase_zh_CN. A
  // missing file gives null rather than an empty translator.
  if (!translator->load(QString("qtbase_") + suffix,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  return translator;
}

void load_icon_font() {
  // The initializer of the function-local static runs once, however often this is called. A failed
  // registration is not retried.
  static const bool loaded = [] {
    return QFontDatabase::addApplicationFont(
               "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf") >= 0;
  }();
  (void)loaded;
}

std::optional<uint32_t> portal_colour_scheme() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusInterface settings(kPortalService, kPortalPath, kPortalSettings, bus);
  if (!settings.isValid()) return std::nullopt;
  // The wait is capped at half a second, so a portal that does not reply stalls start-up at most
  // that long.
  settings.setTimeout(500);
  QDBusReply<QDBusVariant> reply =
      settings.call("Read", "org.freedesktop.appearance", "color-scheme");
  if (!reply.isValid()) return std::nullopt;
  QVariant value = reply.value().variant();
  // The portal wraps the value in one more variant.
  if (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  bool ok = false;
  // toUInt fails on a value that is not a number, and that case reads as no answer.
  const uint32_t scheme = value.toUInt(&ok);
  return ok ? std::optional<uint32_t>(scheme) : std::nullopt;
}

}  // namespace brisvel
