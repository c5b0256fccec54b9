// The settings file of the running user: an INI file kept by QSettings, written
// through at once so a crash loses nothing that was already written.
#pragma once

#include <memory>
#include <string>

#include "platform/settings_store.h"

namespace brisvel {

// $XDG_CONFIG_HOME/RadovaDUV/brisvel.conf (or under ~/.config).
std::string settings_file_path();

// The three types live in three groups, [text], [u32] and [bytes]: INI text
// alone cannot tell the number 5 from the text "5", and a read of one type must
// not see a value written as another.
class IniSettingsStore final : public SettingsStore {
 public:
  explicit IniSettingsStore(const std::string& file_path = settings_file_path());
  ~IniSettingsStore() override;
  IniSettingsStore(const IniSettingsStore&) = delete;
  IniSettingsStore& operator=(const IniSettingsStore&) = delete;

 protected:
  std::optional<SettingValue> load(std::string_view name) const override;
  void store(std::string_view name, const SettingValue& value) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisvel
