// The light or dark palette follows the desktop while the program runs, not
// only at start: the desktop portal announces a new colour scheme over D-Bus,
// and Qt tells the window when the platform theme or palette changes.
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <functional>
#include <optional>

namespace brisvel {

// The portal's color-scheme: 1 dark, 2 light, 0 (or anything else) no
// preference, which leaves the choice to the palette's lightness.
bool desktop_dark(std::optional<uint32_t> portal_scheme, int window_lightness);

class ThemeFollower final : public QObject {
  Q_OBJECT

 public:
  // `apply` runs at once with the desktop's choice at start, then with each
  // change of it, never twice with the same value.
  explicit ThemeFollower(std::function<void(bool dark)> apply);
  ~ThemeFollower() override;

  bool dark() const { return dark_; }

 public slots:
  // The portal's SettingChanged(namespace, key, value).
  void setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value);

 protected:
  // ThemeChange and (application) PaletteChange, whichever object Qt sends
  // them to: the application, a window, a widget.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();

  std::function<void(bool)> apply_;
  // What the portal said last; none when it is absent or has no preference.
  std::optional<uint32_t> portal_scheme_;
  bool dark_ = false;
};

}  // namespace brisvel
