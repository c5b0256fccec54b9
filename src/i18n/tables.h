// The translation tables built into the program: one flat JSON object per
// table language, mapping each catalogue text to its translation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/tr.h"

namespace brisvel {

// The JSON text of the language's table; empty for English and Korean, whose
// texts come from the pair itself. Static storage, valid until exit.
std::string_view table_json(UiLanguage language);

using TableMember = std::pair<std::string, std::string>;

// The members of a table in the order written, duplicates kept (a JSON object
// would silently keep only the last one, which hides a copy-paste slip).
// nullopt unless the text is one object whose values are all strings.
std::optional<std::vector<TableMember>> read_table_members(std::string_view json);

}  // namespace brisvel
