// Typed per-user settings. Every value has one of three types and a read asks
// for a type: a value stored with another type reads as missing, so a damaged
// or foreign value falls back to the caller's default. Failures are silent.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/bytes.h"

namespace brisvel {

namespace setting {
inline constexpr std::string_view kPlacement = "Placement";              // bytes
inline constexpr std::string_view kRecent = "Recent";                    // text
inline constexpr std::string_view kSession = "Session";                  // text
inline constexpr std::string_view kSessionActive = "SessionActive";      // u32
inline constexpr std::string_view kSide = "Side";                        // u32
inline constexpr std::string_view kSplitSync = "SplitSync";              // u32
inline constexpr std::string_view kAutoUpdate = "AutoUpdate";            // u32
inline constexpr std::string_view kLastUpdateCheck = "LastUpdateCheck";  // text
inline constexpr std::string_view kLanguage = "Language";                // text
inline constexpr std::string_view kSignTimestamp = "SignTimestamp";      // u32
}  // namespace setting

using SettingValue = std::variant<std::string, std::uint32_t, Bytes>;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  std::optional<std::string> read_text(std::string_view name) const;
  std::optional<std::uint32_t> read_u32(std::string_view name) const;
  std::optional<Bytes> read_bytes(std::string_view name) const;

  void write_text(std::string_view name, std::string_view text);
  void write_u32(std::string_view name, std::uint32_t value);
  void write_bytes(std::string_view name, const Bytes& bytes);

 protected:
  // The value under `name` with the type it was written with, if any.
  virtual std::optional<SettingValue> load(std::string_view name) const = 0;
  // Replaces whatever `name` held, whatever its type.
  virtual void store(std::string_view name, const SettingValue& value) = 0;
};

// Keeps the values in memory; for tests and for runs that must not persist.
class MemorySettingsStore final : public SettingsStore {
 public:
  // Puts a value in as if some other writer had stored it, type and all.
  void put(std::string_view name, SettingValue value);

 protected:
  std::optional<SettingValue> load(std::string_view name) const override;
  void store(std::string_view name, const SettingValue& value) override;

 private:
  std::map<std::string, SettingValue, std::less<>> values_;
};

}  // namespace brisvel
