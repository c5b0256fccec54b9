// The "Create form fields" tool's engine side: the field is written into the
// document's bytes at object level, the document is read again from them, and
// the step is undone by going back to the bytes from before.
#pragma once

#include "protocol/forms.h"

namespace brisvel {

class OpContext;

// DocumentFlag and DocumentChanged with new page metrics on success; a
// Notice with the document unchanged otherwise.
void handle(OpContext& context, const CreateFormField& request);

}  // namespace brisvel
