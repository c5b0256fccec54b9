// The real engine driven directly on the test thread: requests are handled one
// by one and the events they send are read back in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"

namespace brisvel::testing {

inline std::shared_ptr<const pdfium::PdfiumLibrary> pdfium_for_tests() {
  static auto loaded = pdfium::load_pdfium(pdfium::program_dir());
  if (auto* message = std::get_if<std::string>(&loaded)) {
    ADD_FAILURE() << *message;
    return nullptr;
  }
  return std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(loaded);
}

// The events of one type among those sent, in order.
template <typename Event>
std::vector<Event> only_of(const std::vector<EngineEvent>& events) {
  std::vector<Event> out;
  for (const auto& event : events)
    if (const auto* e = std::get_if<Event>(&event)) out.push_back(*e);
  return out;
}

struct DirectEngine {
  std::shared_ptr<EventChannel> channel = std::make_shared<EventChannel>();
  EventSink sink{channel, [] {}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(pdfium_for_tests(), sink);

  std::vector<EngineEvent> events() { return channel->drain(); }

  // Handles the request and returns the single event it sent.
  template <typename Event>
  Event only(EngineRequest request) {
    engine->handle(std::move(request));
    auto sent = events();
    EXPECT_EQ(sent.size(), 1u);
    if (sent.size() != 1 || !std::holds_alternative<Event>(sent[0])) {
      ADD_FAILURE() << "unexpected event";
      return Event{};
    }
    return std::get<Event>(std::move(sent[0]));
  }
};

}  // namespace brisvel::testing
