// Whether the daily update check is due at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisvel {

inline constexpr std::int64_t kUpdateCheckInterval = 86'400;  // seconds

// `now` and the stored "LastUpdateCheck" are whole seconds since 1970 (UTC).
// Due unless "AutoUpdate" is 0, when at least a day has passed since the last
// check. A stored time that is missing or not a plain decimal number counts
// as never; one in the future counts as due, so a clock that was once wrong
// cannot stop the checks until that date.
bool update_due(std::int64_t now, std::optional<std::string_view> last_check,
                std::optional<std::uint32_t> auto_update);

// The text stored in "LastUpdateCheck" when a check starts.
std::string update_check_stamp(std::int64_t now);

}  // namespace brisvel
