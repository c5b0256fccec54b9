#include "engine/ops/tools.h"

#include <utility>

#include "engine/ops/context.h"
#include "engine/ops/export.h"
#include "engine/ops/make_smaller.h"
#include "engine/ops/pages_copy.h"
#include "engine/ops/passwords.h"
#include "engine/ops/print.h"
#include "engine/ops/recognize.h"
#include "engine/ops/save.h"
#include "engine/ops/sign.h"
#include "engine/ops/tool_outcome.h"

namespace brisvel {

void handle(OpContext& context, RunTool& request) {
  // Left over from an earlier job that failed before it could be sent.
  context.take_deferred_notice();
  // Unqualified, so every job's handler is found in its operation's header;
  // a job without one does not compile.
  ToolOutcome outcome = std::visit(
      [&context](auto& job) -> ToolOutcome {
        ToolOutcome done = handle(context, job);
        // The password lives in this request only; it goes once the job is done.
        if constexpr (requires { job.password; }) wipe_secret(job.password);
        return done;
      },
      request.job);
  context.send(tool_finished(request.job_id, std::move(outcome)));
  if (auto notice = context.take_deferred_notice()) context.send(std::move(*notice));
}

}  // namespace brisvel
