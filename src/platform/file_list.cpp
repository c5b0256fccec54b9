#include "platform/file_list.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/settings_store.h"

namespace brisvel {
namespace {

using nlohmann::json;

// Nesting a real list never needs; deeper text is damaged or hostile.
constexpr int kMaxDepth = 64;
constexpr auto kMaxPage = std::numeric_limits<std::uint32_t>::max();

// Reads the list straight from the parser's events, so a huge or deeply nested
// value is never built in memory: only the members "path" and "page" of the
// top-level array's objects are looked at.
class ListReader {
 public:
  std::vector<FileEntry> entries;

  bool null() { return other_value(); }
  bool boolean(bool) { return other_value(); }
  bool binary(json::binary_t&) { return other_value(); }
  bool number_integer(json::number_integer_t) { return other_value(); }  // negative
  bool number_unsigned(json::number_unsigned_t value) {
    return page_value(value <= kMaxPage ? static_cast<std::uint32_t>(value) : 0);
  }
  bool number_float(json::number_float_t value, const json::string_t&) {
    // 3.0 is a whole page number written by some other tool; 2.5 is not.
    const bool whole = value >= 0 && value <= kMaxPage && std::floor(value) == value;
    return page_value(whole ? static_cast<std::uint32_t>(value) : 0);
  }
  bool string(json::string_t& text) {
    if (depth_ == 0) return false;
    if (in_member()) {
      if (key_ == "path") path_ = std::move(text);
      if (key_ == "page") page_ = 0;
    }
    return true;
  }
  bool key(json::string_t& name) {
    if (depth_ == 2 && in_entry_) key_ = std::move(name);
    return true;
  }
  bool start_object(std::size_t) {
    if (depth_ == 0) return false;
    if (depth_ == 1) {
      in_entry_ = true;
      path_.reset();
      page_ = 0;
    } else if (in_member()) {
      other_value();
    }
    return ++depth_ <= kMaxDepth;
  }
  bool end_object() {
    if (--depth_ == 1 && in_entry_) {
      if (path_) entries.push_back(FileEntry{std::move(*path_), page_});
      in_entry_ = false;
    }
    return true;
  }
  bool start_array(std::size_t) {
    if (in_member()) other_value();
    return ++depth_ <= kMaxDepth;
  }
  bool end_array() {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  bool in_member() const { return depth_ == 2 && in_entry_; }

  // A member that is neither a string "path" nor a numeric "page": the later
  // of two same-named members counts, as in any JSON reader that keeps one.
  bool other_value() {
    if (depth_ == 0) return false;  // the text is a single value, not a list
    if (in_member()) {
      if (key_ == "path") path_.reset();
      if (key_ == "page") page_ = 0;
    }
    return true;
  }

  bool page_value(std::uint32_t page) {
    if (depth_ == 0) return false;
    if (in_member()) {
      if (key_ == "page") page_ = page;
      if (key_ == "path") path_.reset();
    }
    return true;
  }

  int depth_ = 0;  // containers open around the current event
  bool in_entry_ = false;
  std::string key_;
  std::optional<std::string> path_;
  std::uint32_t page_ = 0;
};

}  // namespace

std::string encode_file_list(std::span<const FileEntry> entries) {
  json list = json::array();
  for (const FileEntry& entry : entries) {
    // nlohmann keeps object members sorted, which puts "page" before "path".
    list.push_back(json{{"page", entry.page}, {"path", entry.path}});
  }
  return list.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<FileEntry> decode_file_list(std::string_view text) {
  std::vector<FileEntry> entries;
  if (text.size() > kMaxFileListText) return entries;
  ListReader reader;
  // Text that is not one complete JSON array is damaged: nothing of it counts.
  if (!json::sax_parse(text, &reader, json::input_format_t::json, /*strict=*/true)) {
    return entries;
  }
  return std::move(reader.entries);
}

void record_recent(std::vector<FileEntry>& recent, FileEntry entry) {
  std::erase_if(recent, [&](const FileEntry& old) { return old.path == entry.path; });
  recent.insert(recent.begin(), std::move(entry));
  if (recent.size() > kRecentLimit) recent.resize(kRecentLimit);
}

std::vector<FileEntry> read_file_list(const SettingsStore& store, std::string_view name) {
  if (auto text = store.read_text(name)) return decode_file_list(*text);
  return {};
}

void write_file_list(SettingsStore& store, std::string_view name,
                     std::span<const FileEntry> entries) {
  store.write_text(name, encode_file_list(entries));
}

}  // namespace brisvel
