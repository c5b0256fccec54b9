// Which documents of the last session to open again at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_list.h"

namespace brisvel {

struct SessionPlan {
  std::vector<FileEntry> open;          // in session order, each at its page
  std::optional<std::string> activate;  // path of the tab to make active
};

// Keeps the entries `available` says are there. The active tab is the entry
// at `active_index` when it is kept, else the first kept one; none when
// nothing is kept.
SessionPlan plan_session_restore(std::span<const FileEntry> entries, std::uint32_t active_index,
                                 const std::function<bool(const std::string&)>& available);

// Whether `path` lies under `<runtime folder>/gvfs/`, where network shares are
// mounted: looking at such a file can stall on the network, so it counts as
// present without looking.
bool on_network_mount(std::string_view path, std::optional<std::string_view> runtime_folder);

// What start-up passes to plan_session_restore: on a network mount, or exists.
bool document_available(const std::string& path);

}  // namespace brisvel
