/*
 * Fills and reads the lookup tables of FeatureRoutes. Registering a command, key action or answer
 * type asserts that it gets exactly one handler, while engine events keep a list of handlers per
 * kind. run_command, run_key and take_answer each look up a single handler and return false when
 * none is registered, so App can fall back. command_state greys unbuilt commands before it asks a
 * feature's state handler or the table's rules.
 */
#include "app/feature_routes.h"

#include <cassert>

namespace brisvel {

void FeatureRoutes::on_command(CommandId id, CommandHandler handler, CommandStateHandler state) {
  [[maybe_unused]] const bool added = commands_.emplace(id, std::move(handler)).second;
  assert(added && "two handlers for one command");
  // With no state handler, nothing is stored, and command_state falls through to rule_state.
  if (state) states_.emplace(id, std::move(state));
}

CommandState FeatureRoutes::command_state(CommandId id, const CommandContext& context) const {
  if (!command_built(id)) return {};
  auto found = states_.find(id);
  return found == states_.end() ? rule_state(id, context) : found->second(context);
}

void FeatureRoutes::on_key(KeyActionKind kind, KeyHandler handler) {
  [[maybe_unused]] const bool added = keys_.emplace(kind, std::move(handler)).second;
  assert(added && "two handlers for one key action");
}

void FeatureRoutes::add_answer(std::type_index type,
                               std::function<void(PromptAnswer&)> handler) {
  [[maybe_unused]] const bool added = answers_.emplace(type, std::move(handler)).second;
  assert(added && "two takers for one kind of prompt answer");
}

// kind_of(event) must give the same index that on_event filed the handler under, or the handlers
// of one event type would run for another.
void FeatureRoutes::dispatch(EngineEvent& event) const {
  for (const auto& handler : event_handlers_[static_cast<size_t>(kind_of(event))]) handler(event);
}

bool FeatureRoutes::run_command(CommandId id) const {
  auto found = commands_.find(id);
  if (found == commands_.end()) return false;
  found->second();
  return true;
}

bool FeatureRoutes::run_key(const KeyAction& action) const {
  auto found = keys_.find(action.kind);
  if (found == keys_.end()) return false;
  found->second(action);
  return true;
}

bool FeatureRoutes::take_answer(PromptAnswer& answer) const {
  auto found = answers_.find(answer.type());
  if (found == answers_.end()) return false;
  found->second(answer);
  return true;
}

}  // namespace brisvel
