/*
 * Decides light or dark from the portal's colour-scheme when it states one, otherwise from the
 * window palette's lightness. The first answer is applied at construction. After that, an
 * application-wide event filter watches Qt's theme and palette events, and the session bus's
 * SettingChanged signal watches the portal; both lead to follow(), which calls back only when the
 * answer flips.
 */
#include "app/shell/theme_follower.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "app/shell/desktop.h"

namespace brisvel {
namespace {

int palette_lightness() { return QGuiApplication::palette().color(QPalette::Window).lightness(); }

}  // namespace

bool desktop_dark(std::optional<uint32_t> portal_scheme, int window_lightness) {
  if (portal_scheme == 1u) return true;
  if (portal_scheme == 2u) return false;
  // Lightness below 128 on Qt's 0..255 scale counts as dark: 40 is dark, 230 light.
  return window_lightness < 128;
}

ThemeFollower::ThemeFollower(std::function<void(bool dark)> apply)
    : apply_(std::move(apply)), portal_scheme_(portal_colour_scheme()) {
  dark_ = desktop_dark(portal_scheme_, palette_lightness());
  apply_(dark_);
  // Filtering on the application sees these events whichever object they go to; the destructor
  // removes the filter.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus, only Qt's events drive changes.
  if (bus.isConnected())
    bus.connect(kPortalService, kPortalPath, kPortalSettings, "SettingChanged", this,
                SLOT(setting_changed(QString, QString, QDBusVariant)));
}

ThemeFollower::~ThemeFollower() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void ThemeFollower::setting_changed(const QString& name_space, const QString& key,
                                    const QDBusVariant& value) {
  // Other portal settings arrive through the same signal and are ignored.
  if (name_space != "org.freedesktop.appearance" || key != "color-scheme") return;
  bool ok = false;
  const uint32_t scheme = value.variant().toUInt(&ok);
  // A value that is not a number clears the portal's answer, leaving the palette to decide.
  portal_scheme_ = ok ? std::optional<uint32_t>(scheme) : std::nullopt;
  follow();
}

bool ThemeFollower::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ThemeChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
      follow();
      break;
    default:
      break;
  }
  // Events pass on unchanged; the filter only watches.
  return QObject::eventFilter(watched, event);
}

void ThemeFollower::follow() {
  const bool dark = desktop_dark(portal_scheme_, palette_lightness());
  if (dark == dark_) return;
  dark_ = dark;
  apply_(dark);
}

}  // namespace brisvel
