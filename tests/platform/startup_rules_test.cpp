/*
 * Tests two small startup rules. `window_title` builds the title from an optional document name
 * and a changed flag. `update_due` decides whether to run an update check from three inputs: the
 * current time in seconds, the stored stamp of the last check as text, and an optional AutoUpdate
 * value.
 */
#include <gtest/gtest.h>

#include "platform/update_check.h"
#include "platform/window_title.h"

namespace brisvel {
namespace {

TEST(WindowTitle, NameChangedMarkAndProgram) {
  // Without a document, the changed mark is not shown.
  EXPECT_EQ(window_title(std::nullopt, false), "brisvel");
  EXPECT_EQ(window_title(std::nullopt, true), "brisvel");
  EXPECT_EQ(window_title("a.pdf", false), "a.pdf - brisvel");
  EXPECT_EQ(window_title("a.pdf", true), "a.pdf* - brisvel");
  EXPECT_EQ(window_title("보고서 v2.pdf", true), "보고서 v2.pdf* - brisvel");
}

TEST(UpdateDue, ADayAfterTheLastCheckUnlessTurnedOff) {
  constexpr std::int64_t now = 1'700'000'000;
  // 86,400 seconds is one day: a check is due at exactly one day and not one second earlier.
  const std::string day_ago = std::to_string(now - 86'400);
  const std::string almost = std::to_string(now - 86'399);
  struct Case {
    const char* name;
    std::optional<std::string> last;
    std::optional<std::uint32_t> auto_update;
    bool due;
  };
  // A stamp that is not a plain decimal count, or is too large to parse, counts as never checked,
  // so a check is due. An AutoUpdate of 0 turns checking off whatever the stamp says.
  const Case cases[] = {
      {"86,399 s ago", almost, std::nullopt, false},
      {"86,400 s ago", day_ago, std::nullopt, true},
      {"long ago", "0", std::nullopt, true},
      {"never checked", std::nullopt, std::nullopt, true},
      {"turned off", day_ago, 0u, false},
      {"turned off, never checked", std::nullopt, 0u, false},
      {"any other AutoUpdate is on", day_ago, 7u, true},
      {"AutoUpdate 1, checked just now", std::to_string(now), 1u, false},
      {"not a number", "yesterday", std::nullopt, true},
      {"empty", "", std::nullopt, true},
      {"signed", "+1699999999", std::nullopt, true},
      {"trailing text", almost + "s", std::nullopt, true},
      {"spaces", " " + almost, std::nullopt, true},
      {"too large for the type", "99999999999999999999999", std::nullopt, true},
      {"in the future", std::to_string(now + 10), std::nullopt, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(update_due(now, c.last, c.auto_update), c.due) << c.name;
  }
}

TEST(UpdateDue, TheStoredStampReadsBack) {
  constexpr std::int64_t now = 1'700'000'000;
  // The stamp written after a check must parse back to the same time: 86,399 s later no check is
  // due, and a full day later one is.
  const std::string stamp = update_check_stamp(now);
  EXPECT_FALSE(update_due(now + 86'399, stamp, std::nullopt));
  EXPECT_TRUE(update_due(now + 86'400, stamp, std::nullopt));
}

}  // namespace
}  // namespace brisvel
