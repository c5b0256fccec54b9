// What the engine does before a request runs, and whether it touches its
// document: stated by each request struct next to its fields. The constructor
// takes every column and each column has its own type, so a request that leaves
// one out, or swaps two, does not compile.
#pragma once

#include <cstdint>

namespace brisvel {

// An open live text edit ends, keeping its text, before the request runs.
enum class LiveEditFirst : uint8_t { Leave, Commit };
// A focused form field loses the focus (its value is kept) before the request runs.
enum class FormFocusFirst : uint8_t { Leave, Kill };
// The request may change its document's content, which is marked modified first.
enum class Changes : uint8_t { Nothing, Document };

struct RequestColumns {
  consteval RequestColumns(LiveEditFirst live_edit, FormFocusFirst form_focus, Changes changes)
      : live_edit(live_edit), form_focus(form_focus), changes(changes) {}

  LiveEditFirst live_edit;
  FormFocusFirst form_focus;
  Changes changes;
};

}  // namespace brisvel
