// What brisvel-snapshot reads from the App besides the picture: the state it
// prints, and the commands a script names by number. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/commands.h"

namespace brisvel {

class App;

// One "name: value" line each; names are never renamed, scripts read them.
std::string snapshot_state(App& app);

// The command a "cmd:ID" action names, ID in decimal; none when the action is
// not of that form or ID names no command.
std::optional<CommandId> command_of_action(std::string_view action);

}  // namespace brisvel
