#pragma once

#include <deque>
#include <functional>
#include <type_traits>
#include <string>

#include "app/app.h"
#include "app/ui_host.h"
#include "engine/queue.h"
#include "platform/settings_store.h"
#include "view/page_mapping.h"

namespace brisvel::testing {

// The requests the UI pushed so far, in order (the test plays the engine).
// Page texts follow whatever is in view, so they are left out.
inline std::vector<EngineRequest> pushed_requests(EngineQueue& queue) {
  constexpr DocId kMarker = 0xFFFFFFFF;
  std::vector<EngineRequest> out;
  queue.push(LoadOutline{kMarker});
  for (;;) {
    auto work = queue.take({});
    auto& request = std::get<EngineRequest>(work);
    if (auto* marker = std::get_if<LoadOutline>(&request); marker && marker->doc == kMarker)
      return out;
    if (!std::holds_alternative<LoadPageText>(request)) out.push_back(std::move(request));
  }
}

// A key press as the window passes it on.
inline KeyInput chord(int key, uint32_t modifiers = 0, std::u16string text = {}) {
  KeyInput input;
  input.key = key;
  input.modifiers = modifiers;
  input.text = std::move(text);
  return input;
}

struct FakeHost : UiHost {
  int invalidations = 0;
  std::string title;
  int toast_timer_ms = 0;
  void invalidate() override { ++invalidations; }
  void set_title(const std::string& t) override { title = t; }
  void start_toast_timer(int ms) override { toast_timer_ms = ms; }

  // Dialog answers, in order; what each dialog was asked is recorded.
  std::deque<std::vector<std::filesystem::path>> open_answers;
  std::deque<std::optional<std::filesystem::path>> output_answers;
  std::deque<bool> yes_no_answers;
  std::deque<std::optional<PrintAnswer>> print_answers;
  std::vector<PrintDialogSetup> print_dialogs;
  std::deque<std::optional<CommandId>> menu_answers;
  std::vector<std::string> questions;
  std::vector<OutputDialogSetup> output_dialogs;
  std::vector<MenuModel> menus;
  bool text_input = false;
  std::u16string clipboard;
  int brought_to_front = 0;

  std::vector<std::filesystem::path> ask_open_files(const OpenDialogSetup&) override {
    return take(open_answers, {});
  }
  std::optional<std::filesystem::path> ask_output_path(const OutputDialogSetup& setup) override {
    output_dialogs.push_back(setup);
    return take(output_answers, std::nullopt);
  }
  std::optional<PrintAnswer> ask_print(const PrintDialogSetup& setup) override {
    print_dialogs.push_back(setup);
    return take(print_answers, std::nullopt);
  }
  bool ask_yes_no(const std::string& text) override {
    questions.push_back(text);
    return take(yes_no_answers, false);
  }
  void show_information(const std::string& caption, const std::string& text) override {
    questions.push_back(caption + "|" + text);
  }
  std::optional<CommandId> show_menu(const MenuModel& menu, double, double) override {
    menus.push_back(menu);
    return take(menu_answers, std::nullopt);
  }
  void set_text_input(bool enabled) override { text_input = enabled; }
  std::deque<std::optional<Rgb>> colour_answers;
  std::optional<Rgb> ask_colour(Rgb) override { return take(colour_answers, std::nullopt); }
  std::u16string clipboard_text() override { return clipboard; }
  void set_clipboard_text(const std::string& utf8) override { copied = utf8; }
  std::string copied;
  void bring_to_front() override { ++brought_to_front; }
  // Every full-screen change asked of the window, in order.
  std::vector<bool> full_screen_changes;
  void set_full_screen(bool on) override { full_screen_changes.push_back(on); }

 private:
  template <typename T>
  static T take(std::deque<T>& answers, std::type_identity_t<T> fallback) {
    if (answers.empty()) return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

// An App with a fake window, settings in memory, and the test playing the engine:
// it reads what App pushed and delivers events as the engine would.
struct AppHarness {
  std::shared_ptr<EngineQueue> queue = std::make_shared<EngineQueue>();
  std::shared_ptr<EventChannel> channel = std::make_shared<EventChannel>();
  FakeHost host;
  MemorySettingsStore settings;
  App app;

  explicit AppHarness(SteadyClock clock = std::chrono::steady_clock::now)
      : app(queue, channel, host, settings, std::move(clock)) {}

  // Opens `path` in a new tab and lets the engine answer with `pages` pages.
  void open_ready(const std::string& path = "/d/a.pdf", uint32_t pages = 10,
                  Permissions permissions = 0xFFFFFFFF) {
    app.open_file(path);
    const DocId doc = app.tabs().back()->doc_id;
    deliver(DocumentOpened{std::vector<PageSize>(pages, PageSize{600, 800}), doc, permissions,
                           false});
    // As the engine does once the first page has had its turn.
    deliver(PageSizesChanged{{}, 0, doc,
                             std::vector<uint8_t>(std::min(pages, kReportedRotations), 0)});
  }

  std::vector<EngineRequest> pushed() { return pushed_requests(*queue); }
  // The pushed requests of one type; the others are dropped.
  template <typename Request>
  std::vector<Request> requests_of() {
    std::vector<Request> out;
    for (auto& r : pushed())
      if (auto* match = std::get_if<Request>(&r)) out.push_back(*match);
    return out;
  }
  void deliver(EngineEvent event) {
    channel->push(std::move(event));
    app.drain_engine_events();
  }

  // The render list as the engine would work through it. Taking with background
  // work pending never blocks: an empty list gives the size batch turn instead.
  std::vector<RenderItem> wished() {
    std::vector<RenderItem> items;
    for (;;) {
      Work work = queue->take(BackgroundWork{true, false});
      if (auto* item = std::get_if<RenderItem>(&work)) items.push_back(*item);
      if (std::holds_alternative<SizeBatchTurn>(work)) return items;
    }
  }
  // Renders the items as one batch of events; the engine answers the items
  // `failing` names with no pixels, as it does when it cannot render one.
  void render(const std::vector<RenderItem>& items,
              const std::function<bool(const RenderItem&)>& failing = {}) {
    for (const RenderItem& item : items) {
      Pixels pixels;
      if (!failing || !failing(item))
        pixels.assign(size_t(item.bitmap_width) * item.bitmap_height * 4, 0xFF);
      channel->push(PageRendered{std::move(pixels), item});
    }
    app.drain_engine_events();
  }
  void render_wished(const std::function<bool(const RenderItem&)>& failing = {}) {
    render(wished(), failing);
  }

  // The client point of display point (x, y) of a page of the first pane.
  PointD on_page(float x, float y, uint32_t page = 0) {
    const Pane pane = app.panes().front();
    auto r = page_rect_on_screen(app.tabs()[pane.tab]->view, page,
                                 PointD{pane.rect.x, pane.rect.y}, RectF{x, y, 0, 0});
    return r ? PointD{r->x, r->y} : PointD{};
  }
  // Press at the first point, move through the rest with the button held, release at the last.
  void drag(const std::vector<PointD>& path) {
    app.pointer_pressed(path.front().x, path.front().y);
    for (size_t i = 1; i < path.size(); ++i) app.pointer_moved(path[i].x, path[i].y);
    app.pointer_released(path.back().x, path.back().y);
  }
};

}  // namespace brisvel::testing
