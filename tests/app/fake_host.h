#pragma once

#include <string>

#include "app/ui_host.h"

namespace brisvel::testing {

struct FakeHost : UiHost {
  int invalidations = 0;
  std::string title;
  int toast_timer_ms = 0;
  void invalidate() override { ++invalidations; }
  void set_title(const std::string& t) override { title = t; }
  void start_toast_timer(int ms) override { toast_timer_ms = ms; }
};

}  // namespace brisvel::testing
