/*
 * Keeps settings in an INI file through QSettings, each value under a key prefixed by its kind,
 * such as "u32/name". store removes the name from the other kinds' groups before writing and syncs
 * at once, so a name lives in one group. load tries text, then u32, then bytes, and returns
 * nothing when the first group found holds the wrong type.
 */
#include "platform/ini_settings_store.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <limits>

#include "platform/xdg_dirs.h"

namespace brisvel {
namespace {

constexpr const char* kGroups[] = {"text", "u32", "bytes"};  // in SettingValue's order

QString key(std::size_t group, std::string_view name) {
  return QString::fromLatin1(kGroups[group]) + u'/' +
         QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Only plain decimal digits that fit: a hand-edited "-1", "0x10" or
// "4294967296" is not a number we wrote.
std::optional<std::uint32_t> parse_u32(const QString& text) {
  // Characters outside Latin-1 become '?' and then fail the digit test.
  const QByteArray digits = text.toLatin1();
  // Ten characters is the most a 32-bit value needs, and ten decimal digits cannot overflow the
  // 64-bit accumulator, so the range check below is exact: "4294967296" is rejected there.
  if (digits.isEmpty() || digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool holds(const QVariant& value, QMetaType::Type type) {
  return value.metaType().id() == static_cast<int>(type);
}

}  // namespace

std::string settings_file_path() { return config_home() + "/RadovaDUV/brisvel.conf"; }

struct IniSettingsStore::Impl {
  explicit Impl(const std::string& path)
      : settings(QFile::decodeName(QByteArray::fromStdString(path)), QSettings::IniFormat) {}
  mutable QSettings settings;
};

IniSettingsStore::IniSettingsStore(const std::string& file_path)
    : impl_(std::make_unique<Impl>(file_path)) {}

IniSettingsStore::~IniSettingsStore() = default;

std::optional<SettingValue> IniSettingsStore::load(std::string_view name) const {
  QSettings& settings = impl_->settings;
  const QVariant text = settings.value(key(0, name));
  if (text.isValid()) {
    // A text entry of any other type ends the lookup; later groups are not tried.
    if (!holds(text, QMetaType::QString)) return std::nullopt;
    return SettingValue(text.toString().toStdString());
  }
  const QVariant number = settings.value(key(1, name));
  if (number.isValid()) {
    // Numbers are written as decimal text, so they come back as QString too.
    if (!holds(number, QMetaType::QString)) return std::nullopt;
    if (auto value = parse_u32(number.toString())) return SettingValue(*value);
    return std::nullopt;
  }
  const QVariant bytes = settings.value(key(2, name));
  if (bytes.isValid() && holds(bytes, QMetaType::QByteArray)) {
    const QByteArray data = bytes.toByteArray();
    return SettingValue(Bytes(data.begin(), data.end()));
  }
  return std::nullopt;
}

void IniSettingsStore::store(std::string_view name, const SettingValue& value) {
  QSettings& settings = impl_->settings;
  // value.index() picks the group, which is why kGroups must follow the variant's order.
  const std::size_t group = value.index();
  for (std::size_t other = 0; other < std::size(kGroups); ++other) {
    if (other != group) settings.remove(key(other, name));
  }
  QVariant stored;
  if (auto* text = std::get_if<std::string>(&value)) {
    stored = QString::fromStdString(*text);
  } else if (auto* number = std::get_if<std::uint32_t>(&value)) {
    stored = QString::number(*number);
  } else if (auto* bytes = std::get_if<Bytes>(&value)) {
    stored = QByteArray(reinterpret_cast<const char*>(bytes->data()),
                        static_cast<qsizetype>(bytes->size()));
  }
  settings.setValue(key(group, name), stored);
  // Written to the file on each store, not only when the object is destroyed.
  settings.sync();
}

}  // namespace brisvel
