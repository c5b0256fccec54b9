/*
 * Typed reads and writes all go through the virtual load and store. A read unpacks the variant and
 * yields nothing when the stored alternative is not the requested type. MemorySettingsStore keeps
 * the variants in a map, so store and put replace the entry.
 */
#include "platform/settings_store.h"

namespace brisvel {
namespace {

template <typename T>
std::optional<T> pick(std::optional<SettingValue> value) {
  if (!value) return std::nullopt;
  // The optional is taken by value, so the held alternative can be moved out instead of copied.
  if (T* typed = std::get_if<T>(&*value)) return std::move(*typed);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SettingsStore::read_text(std::string_view name) const {
  return pick<std::string>(load(name));
}

std::optional<std::uint32_t> SettingsStore::read_u32(std::string_view name) const {
  return pick<std::uint32_t>(load(name));
}

std::optional<Bytes> SettingsStore::read_bytes(std::string_view name) const {
  return pick<Bytes>(load(name));
}

void SettingsStore::write_text(std::string_view name, std::string_view text) {
  store(name, SettingValue(std::string(text)));
}

void SettingsStore::write_u32(std::string_view name, std::uint32_t value) {
  store(name, SettingValue(value));
}

void SettingsStore::write_bytes(std::string_view name, const Bytes& bytes) {
  store(name, SettingValue(bytes));
}

void MemorySettingsStore::put(std::string_view name, SettingValue value) {
  values_.insert_or_assign(std::string(name), std::move(value));
}

std::optional<SettingValue> MemorySettingsStore::load(std::string_view name) const {
  // The std::less<> comparator lets find take the string_view without building a std::string.
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySettingsStore::store(std::string_view name, const SettingValue& value) {
  put(name, value);
}

}  // namespace brisvel
