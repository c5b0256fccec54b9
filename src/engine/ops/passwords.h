// Adding and removing a password: both write a copy, the open document keeps
// its own protection, permissions and unsaved changes.
#pragma once

#include <string>
#include <string_view>

#include "engine/ops/tool_outcome.h"
#include "protocol/tools.h"

namespace brisvel {

class OpContext;

// Whether `password` (UTF-8) can be a password as typed: valid UTF-8 with no
// control character. A pasted tab or NUL would make the copy's real password
// differ from what the user believes they typed.
bool password_text_acceptable(std::string_view password);

// Overwrites the text's bytes before it is let go; best effort, as copies the
// libraries made on the way are out of reach.
void wipe_secret(std::string& secret);

// An AES-256 protected copy that opens with `job.password`. Every copy is
// opened again before it is written: it must refuse to open without the
// password and open with it.
ToolOutcome handle(OpContext& context, const AddPassword& job);
// A copy with no security handler of a document opened with its password.
ToolOutcome handle(OpContext& context, const RemovePassword& job);

}  // namespace brisvel
