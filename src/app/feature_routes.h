// Where App looks up who handles an engine event, a command, a decoded key or
// a prompt's answer. Features fill it once, when App builds them; App only
// dispatches.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <typeindex>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "app/key_decoder.h"
#include "app/prompt/prompt_kind.h"
#include "protocol/protocol.h"

namespace brisvel {

class FeatureRoutes {
 public:
  using CommandHandler = std::function<void()>;
  // A command's state from App's context and what only its feature knows.
  using CommandStateHandler = std::function<CommandState(const CommandContext&)>;
  using KeyHandler = std::function<void(const KeyAction&)>;

  // Every handler of an event type runs, in the order they were added, so
  // App's own bookkeeping (added first) is done before any feature reads it.
  template <typename Event>
  void on_event(std::function<void(Event&)> handler) {
    event_handlers_[kind_index<Event, EngineEvent>].push_back(
        [handler = std::move(handler)](EngineEvent& event) { handler(std::get<Event>(event)); });
  }
  // One handler per command and per key action: a second one is a wiring mistake.
  // Without `state` the command is enabled and checked by the table's rules
  // on App's context alone.
  void on_command(CommandId id, CommandHandler handler, CommandStateHandler state = {});
  void on_key(KeyActionKind kind, KeyHandler handler);
  // The one taker of a prompt answer's type (a note's text, an output step…),
  // usually the feature whose prompt gives it.
  template <typename Answer>
  void on_answer(std::function<void(Answer&)> handler) {
    add_answer(typeid(Answer), [handler = std::move(handler)](PromptAnswer& answer) {
      handler(*answer.get<Answer>());
    });
  }

  void dispatch(EngineEvent& event) const;
  bool handles(CommandId id) const { return commands_.contains(id); }
  // What menus, keys and the toolbar obey: nothing before the command's
  // feature exists, then the state its feature gave, else the table's rules.
  CommandState command_state(CommandId id, const CommandContext& context) const;
  // False when nothing runs the command.
  bool run_command(CommandId id) const;
  // False when nothing takes the key.
  bool run_key(const KeyAction& action) const;
  // False when nothing takes an answer of its type.
  bool take_answer(PromptAnswer& answer) const;

 private:
  void add_answer(std::type_index type, std::function<void(PromptAnswer&)> handler);

  std::array<std::vector<std::function<void(EngineEvent&)>>, std::variant_size_v<EngineEvent>>
      event_handlers_;
  std::map<CommandId, CommandHandler> commands_;
  std::map<CommandId, CommandStateHandler> states_;
  std::map<KeyActionKind, KeyHandler> keys_;
  std::map<std::type_index, std::function<void(PromptAnswer&)>> answers_;
};

// A command's state by the table's rules, read on App's context once `fill`
// has added what only the command's feature knows.
template <typename Fill>
FeatureRoutes::CommandStateHandler state_by_rules(CommandId id, Fill fill) {
  return [id, fill = std::move(fill)](CommandContext context) {
    fill(context);
    return rule_state(id, context);
  };
}

}  // namespace brisvel
