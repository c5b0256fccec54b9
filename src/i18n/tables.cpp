#include "i18n/tables.h"

#include <nlohmann/json.hpp>

namespace brisvel {

// One per translation table, each in its own file so a translator's edit
// rebuilds only that file.
extern const std::string_view kTableJa;
extern const std::string_view kTableZhHans;
extern const std::string_view kTableZhHant;
extern const std::string_view kTableEs;
extern const std::string_view kTableFr;
extern const std::string_view kTableDe;
extern const std::string_view kTablePt;
extern const std::string_view kTableRu;

namespace {

// Accepts exactly one object of string members and records them in order.
// Returning false from any callback stops the parser, which then reports failure.
class MemberCollector : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit MemberCollector(std::vector<TableMember>& members) : members_(members) {}

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }

  bool start_object(std::size_t) override {
    if (opened_) return false;  // nested object, or a second top-level one
    opened_ = true;
    return true;
  }
  bool key(string_t& key) override {
    members_.emplace_back(std::move(key), std::string());
    return true;
  }
  bool string(string_t& value) override {
    if (members_.empty() || !awaiting_value()) return false;
    members_.back().second = std::move(value);
    values_ = members_.size();
    return true;
  }
  bool end_object() override { return !awaiting_value(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool awaiting_value() const { return values_ < members_.size(); }

  std::vector<TableMember>& members_;
  std::size_t values_ = 0;
  bool opened_ = false;
};

}  // namespace

std::string_view table_json(UiLanguage language) {
  switch (language) {
    case UiLanguage::Ja: return kTableJa;
    case UiLanguage::ZhHans: return kTableZhHans;
    case UiLanguage::ZhHant: return kTableZhHant;
    case UiLanguage::Es: return kTableEs;
    case UiLanguage::Fr: return kTableFr;
    case UiLanguage::De: return kTableDe;
    case UiLanguage::Pt: return kTablePt;
    case UiLanguage::Ru: return kTableRu;
    case UiLanguage::En:
    case UiLanguage::Ko: break;
  }
  return {};
}

std::optional<std::vector<TableMember>> read_table_members(std::string_view json) {
  std::vector<TableMember> members;
  MemberCollector collector(members);
  // Strict: text after the object is an error too.
  if (!nlohmann::json::sax_parse(json, &collector, nlohmann::json::input_format_t::json,
                                 /*strict=*/true)) {
    return std::nullopt;
  }
  return members;
}

}  // namespace brisvel
