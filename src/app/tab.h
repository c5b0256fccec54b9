// One open document on the UI side.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "protocol/types.h"
#include "protocol/permissions.h"
#include "text/selection.h"
#include "view/render_cache.h"
#include "view/tab_view.h"

namespace brisvel {

enum class LoadState { Opening, Ready, NeedsPassword, Failed };

struct Tab {
  DocId doc_id = 0;
  std::filesystem::path path;
  std::string title;
  LoadState load_state = LoadState::Opening;
  std::string failure;  // the text a Failed tab shows
  Permissions permissions = 0;
  bool has_form = false;
  bool changed = false;
  bool password_tried = false;
  // The password the document was opened with, for opening a copy saved from it.
  // In memory only: never in settings, the session or the recent list.
  std::optional<std::string> password;
  std::optional<uint32_t> pending_page;
  uint32_t undo_depth = 0;
  // Counts the changes the engine reported, so a tool started before one can tell.
  uint64_t edits = 0;
  // Quarter turns of the first pages as the engine reported them (see
  // kReportedRotations); for showing from outside, not for layout.
  std::vector<uint8_t> rotations;
  // The engine has yet to report the rotations of the first pages.
  bool rotations_pending = false;
  // Page sizes, arrangement, zoom, layout, scroll and the current page.
  TabView view;
  TabRenderCache bitmaps;
  // Page texts as the engine sent them, and the text selection.
  TabText text;

  // The page a recent-list or session entry remembers for this tab.
  uint32_t remembered_page() const {
    return load_state == LoadState::Ready ? view.current_page : pending_page.value_or(0);
  }
};

}  // namespace brisvel
