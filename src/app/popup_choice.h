// A one-question pop-up over the active pane: the number of the item chosen.
#pragma once

#include <cstdint>
#include <optional>

namespace brisvel {

class FeatureHost;
struct MenuModel;

// Shown at the middle of the active pane (the window's corner when there is
// none); none when dismissed.
std::optional<uint32_t> ask_popup_choice(FeatureHost& host, const MenuModel& menu);

}  // namespace brisvel
