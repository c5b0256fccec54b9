// What a tool job produced, before it becomes the ToolFinished the UI waits for.
#pragma once

#include <filesystem>
#include <utility>
#include <variant>
#include <vector>

#include "engine/diagnostics.h"

namespace brisvel {

// The files the job wrote (none for a print job), or why it failed.
using ToolOutcome = std::variant<std::vector<std::filesystem::path>, Failure>;

// The event that ends tool job `job_id`: the failure's message goes where the
// UI reads it, its cause beside it.
inline ToolFinished tool_finished(JobId job_id, ToolOutcome outcome) {
  if (auto* failure = std::get_if<Failure>(&outcome))
    return ToolFinished{job_id, std::move(failure->message), std::move(failure->cause)};
  return ToolFinished{job_id, std::get<std::vector<std::filesystem::path>>(std::move(outcome))};
}

}  // namespace brisvel
