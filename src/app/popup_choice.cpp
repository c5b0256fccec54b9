/*
 * Shows a menu model at the active pane's centre and returns the chosen item's command as a
 * number.
 */
#include "app/popup_choice.h"

#include "app/feature.h"
#include "app/ui_host.h"

namespace brisvel {

std::optional<uint32_t> ask_popup_choice(FeatureHost& host, const MenuModel& menu) {
  // The position stays 0, 0 when there is no active index or it has no pane.
  double x = 0, y = 0;
  if (auto index = host.active_index())
    if (auto pane = host.pane_of(*index)) {
      x = pane->rect.x + pane->rect.w / 2;
      y = pane->rect.y + pane->rect.h / 2;
    }
  const auto chosen = host.host().show_menu(menu, x, y);
  if (!chosen) return std::nullopt;
  return static_cast<uint32_t>(*chosen);
}

}  // namespace brisvel
