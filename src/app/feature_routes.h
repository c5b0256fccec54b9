// Where App looks up who handles an engine event, a command or a decoded key.
// Features fill it once, when App builds them; App only dispatches.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "app/key_decoder.h"
#include "protocol/protocol.h"

namespace brisvel {

class FeatureRoutes {
 public:
  using CommandHandler = std::function<void()>;
  using KeyHandler = std::function<void(const KeyAction&)>;

  // Every handler of an event type runs, in the order they were added, so
  // App's own bookkeeping (added first) is done before any feature reads it.
  template <typename Event>
  void on_event(std::function<void(Event&)> handler) {
    event_handlers_[kind_index<Event, EngineEvent>].push_back(
        [handler = std::move(handler)](EngineEvent& event) { handler(std::get<Event>(event)); });
  }
  // One handler per command and per key action: a second one is a wiring mistake.
  void on_command(CommandId id, CommandHandler handler);
  void on_key(KeyActionKind kind, KeyHandler handler);

  void dispatch(EngineEvent& event) const;
  bool handles(CommandId id) const { return commands_.contains(id); }
  // False when nothing runs the command.
  bool run_command(CommandId id) const;
  // False when nothing takes the key.
  bool run_key(const KeyAction& action) const;

 private:
  std::array<std::vector<std::function<void(EngineEvent&)>>, std::variant_size_v<EngineEvent>>
      event_handlers_;
  std::map<CommandId, CommandHandler> commands_;
  std::map<KeyActionKind, KeyHandler> keys_;
};

}  // namespace brisvel
