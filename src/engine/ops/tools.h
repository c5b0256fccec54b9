// RunTool: a whole-document job, answered by one ToolFinished.
#pragma once

#include "protocol/protocol.h"

namespace brisvel {

class OpContext;

// Runs the job with its operation's handler, sends ToolFinished, then the
// notice the job left for after it, if any. A password the job carries is
// wiped once it is done.
void handle(OpContext& context, RunTool& request);

}  // namespace brisvel
