// What App needs from the window. The main widget implements it; tests use a fake.
#pragma once

#include <string>

#include "engine/protocol.h"

namespace brisvel {

class UiHost {
 public:
  virtual ~UiHost() = default;
  // Repaint the whole window (never a part of it).
  virtual void invalidate() = 0;
  virtual void set_title(const std::string& title) = 0;
  // (Re)starts the single toast timer.
  virtual void start_toast_timer(int milliseconds) = 0;
};

}  // namespace brisvel
