// brisvel-snapshot: the real main window under Qt's offscreen platform, with the
// given files opened as the program opens them, written to a PNG once every
// wanted page bitmap has arrived.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPixmap>
#include <QTimer>
#include <deque>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/program.h"
#include "snapshot_state.h"
#include "i18n/language.h"
#include "platform/settings_store.h"

using namespace brisvel;

namespace {

// The command line as parsed. out is the PNG path, and scale is passed on as text to
// QT_SCALE_FACTOR. view, zoom, zoom_factor and page stay unset unless given. actions and answers
// are queues used front first.
struct Options {
  std::string out;
  int width = 1200, height = 900;
  std::string scale;
  bool dark = false;
  UiLanguage language = UiLanguage::En;
  std::optional<ViewMode> view;
  std::optional<ZoomChoice> zoom;
  std::optional<float> zoom_factor;
  std::optional<uint32_t> page;
  std::vector<std::string> files;
  std::deque<std::string> actions;
  std::deque<std::string> answers;
  bool print_state = false;
};

// Splits on ';' and drops empty pieces, so "a;;b;" gives {"a", "b"}. When no ';' remains, find
// returns npos and min turns it into size, so the last piece is still taken and the loop ends past
// size.
std::deque<std::string> split_actions(const std::string& list) {
  std::deque<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(';', start), list.size());
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Exit code 2 marks usage and setup errors. std::exit runs the atexit handler, so the private
// folder is removed here too.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "brisvel-snapshot: %s\n", message.c_str());
  std::exit(2);
}

// The first argument that is not an option is the output picture, and the rest are files to open.
// value() takes the next argument and fails when none is left.
Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) fail(a + " needs a value");
      return args[++i];
    };
    if (a == "--size") {
      // Both numbers must be read and each must be at least 1, so "800x" or "0x600" fail.
      if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 1 ||
          o.height < 1)
        fail("--size takes WIDTHxHEIGHT");
    } else if (a == "--scale") {
      o.scale = value();
    } else if (a == "--theme") {
      const std::string t = value();
      if (t != "light" && t != "dark") fail("--theme takes light or dark");
      o.dark = t == "dark";
    } else if (a == "--lang") {
      auto language = language_from_code(value());
      if (!language) fail("--lang takes one of en ko ja zh-Hans zh-Hant es fr de pt ru");
      o.language = *language;
    } else if (a == "--view") {
      const std::string v = value();
      if (v == "continuous") o.view = ViewMode::Continuous;
      else if (v == "two") o.view = ViewMode::TwoPages;
      else if (v == "single") o.view = ViewMode::SinglePage;
      else fail("--view takes continuous, two or single");
    } else if (a == "--zoom") {
      const std::string z = value();
      if (z == "fit-width") o.zoom = ZoomChoice::FitWidth;
      else if (z == "fit-page") o.zoom = ZoomChoice::FitPage;
      else if (int pct = std::atoi(z.c_str()); pct > 0) o.zoom_factor = pct / 100.0f;
      else fail("--zoom takes fit-width, fit-page or a percentage");
    } else if (a == "--page") {
      // Pages count from 1 on the command line but are stored from 0: "--page 3" gives 2.
      const int page = std::atoi(value().c_str());
      if (page < 1) fail("--page counts from 1");
      o.page = uint32_t(page - 1);
    } else if (a == "--do") {
      // --do may be repeated; each use appends its ';'-separated actions in order.
      for (auto& action : split_actions(value())) o.actions.push_back(action);
    } else if (a == "--answer") {
      // Each --answer queues one answer for the window's scripted prompts.
      o.answers.push_back(value());
    } else if (a == "--print-state") {
      o.print_state = true;
    } else if (a.rfind("--", 0) == 0) {
      fail("unknown option " + a);
    } else if (o.out.empty()) {
      o.out = a;
    } else {
      o.files.push_back(a);
    }
  }
  if (o.out.empty()) fail("usage: brisvel-snapshot OUT.png [options] [FILE ...]");
  // A document named first by mistake would be overwritten by the picture.
  std::string ending = o.out.size() >= 4 ? o.out.substr(o.out.size() - 4) : "";
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".pdf") fail("the picture goes first: " + o.out + " looks like a document");
  return o;
}

// The private folder of this run. It is removed at exit, after main's locals (the
// window, the engine, the hand-over socket) are gone, or at a std::exit on failure.
std::string private_folder;

// Runs at exit. The error_code form keeps a failed removal from throwing while the program ends.
void remove_private_folder() {
  if (private_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(private_folder, ignored);
}

// Settings and desktop folders of our own, so a snapshot never touches the user's.
void use_private_folders() {
  // mkdtemp fills in the X's in place, so the pattern must be a writable array; dir points into it
  // and is copied into base.
  char pattern[] = "/tmp/brisvel-snapshot-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) fail("cannot make a temporary folder");
  const std::string base = dir;
  private_folder = base;
  // Registered as soon as the folder exists, so every later exit, std::exit included, removes it.
  std::atexit(remove_private_folder);
  // All three XDG folders point at the one private folder, overwriting any values the caller set.
  setenv("XDG_CONFIG_HOME", (base).c_str(), 1);
  setenv("XDG_DATA_HOME", (base).c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base).c_str(), 1);
}

// A key chord as Qt names it ("Ctrl+S", "F4", "Escape"), delivered as the
// window would receive it.
void press(QWidget& window, const std::string& chord) {
  // Only the first chord of the sequence is sent: "Ctrl+S, Ctrl+Q" delivers Ctrl+S alone.
  const QKeySequence sequence(QString::fromStdString(chord));
  if (sequence.isEmpty()) fail("cannot read the key " + chord);
  const QKeyCombination combination = sequence[0];
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  QString text;
  const int code = int(combination.key());
  // A printable ASCII key without Ctrl or Alt carries its character as text, lowercased unless
  // Shift is held: "A" gives "a" and "Shift+A" gives "A". Return and Enter carry "\r".
  if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && code >= 0x20 && code < 0x7f)
    text = (modifiers & Qt::ShiftModifier) ? QString(QChar(code)) : QString(QChar(code)).toLower();
  if (code == Qt::Key_Return || code == Qt::Key_Enter) text = "\r";
  QKeyEvent down(QEvent::KeyPress, code, modifiers, text);
  QCoreApplication::sendEvent(&window, &down);
  QKeyEvent up(QEvent::KeyRelease, code, modifiers, text);
  QCoreApplication::sendEvent(&window, &up);
}

// Text as a user types it: through the input method where text is taken.
void type(QWidget& window, const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  // A widget that takes an input method gets one commit holding the whole string. Otherwise it
  // gets one KeyPress per UTF-16 unit, keyed by the uppercased character, with no releases.
  if (window.testAttribute(Qt::WA_InputMethodEnabled)) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&window, &event);
    return;
  }
  for (const QChar c : text) {
    QKeyEvent down(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&window, &down);
  }
}

// An input method's composition in progress (pre-edit), which `type:` alone
// cannot show: it ends only with the next commit.
void compose(QWidget& window, const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  // A pre-edit string with the cursor placed after its last character and nothing committed.
  QInputMethodEvent event(text, {QInputMethodEvent::Attribute(
                                    QInputMethodEvent::Cursor, int(text.size()), 1, QVariant())});
  QCoreApplication::sendEvent(&window, &event);
}

// Mouse actions at logical window coordinates, delivered as the window gets them.
void mouse(QWidget& window, QEvent::Type type, QPointF at, Qt::MouseButton button,
           Qt::MouseButtons held) {
  // The global position comes from mapToGlobal; no modifiers are held.
  QMouseEvent event(type, at, window.mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

// Comma-separated numbers. Empty or unreadable pieces become 0 through atof, so "10,,20" gives
// {10, 0, 20}. The result always has at least one element.
std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    out.push_back(std::atof(text.substr(start, end - start).c_str()));
    start = end + 1;
  }
  return out;
}

void pointer_action(QWidget& window, const std::string& action) {
  const size_t colon = action.find(':');
  const std::string kind = action.substr(0, colon);
  const auto v = numbers(action.substr(colon + 1));
  auto need = [&](size_t n) {
    if (v.size() != n) fail(action + ": expected " + std::to_string(n) + " numbers");
  };
  // A click is a move, a press and a release. dclick adds a DblClick and a second release, and
  // rclick uses the right button.
  if (kind == "click" || kind == "rclick" || kind == "dclick") {
    need(2);
    const Qt::MouseButton button = kind == "rclick" ? Qt::RightButton : Qt::LeftButton;
    const QPointF at(v[0], v[1]);
    mouse(window, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    mouse(window, QEvent::MouseButtonPress, at, button, button);
    mouse(window, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    if (kind == "dclick") {
      mouse(window, QEvent::MouseButtonDblClick, at, button, button);
      mouse(window, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
  } else if (kind == "drag") {
    need(4);
    const QPointF from(v[0], v[1]), to(v[2], v[3]);
    mouse(window, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The drag moves in 12 equal steps with the left button held: from (0, 0) to (120, 0), each
    // step is 10 pixels.
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i)
      mouse(window, QEvent::MouseMove, from + (to - from) * (double(i) / kSteps), Qt::NoButton,
            Qt::LeftButton);
    mouse(window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  } else if (kind == "wheel" || kind == "ctrl-wheel") {
    need(3);
    const QPointF at(v[0], v[1]);
    // The third number counts wheel notches at 120 angle units each; ctrl-wheel adds the Control
    // modifier.
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, int(v[2] * 120)),
                      Qt::NoButton, kind == "ctrl-wheel" ? Qt::ControlModifier : Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
  } else {
    fail("unknown action " + action);
  }
}

// As choosing the command in the context menu does: it runs when enabled.
void run_command_action(App& app, const std::string& action) {
  // Accepts only "cmd:N" with N inside the command range; the message names that range.
  const auto id = command_of_action(action);
  if (!id) fail(action + ": expected cmd:ID with ID from " + std::to_string(kFirstCommand) +
                " to " + std::to_string(kLastCommand));
  app.run_command(*id);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  // Done before QApplication and Program exist, so both see the private XDG folders.
  use_private_folders();
  // A platform the caller already set is kept (overwrite 0), while --scale always replaces the
  // scale factor.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!options.scale.empty()) setenv("QT_SCALE_FACTOR", options.scale.c_str(), 1);

  QApplication qt(argc, argv);
  set_ui_language(options.language);
  MemorySettingsStore settings;
  Program program(settings);
  MainWidget& window = program.window();
  App& app = program.app();
  app.set_dark(options.dark);
  window.resize(options.width, options.height);
  window.show();
  window.update_client_size();
  std::string unanswered;
  if (!options.answers.empty() || !options.actions.empty())
    window.script_answers(options.answers, [&](const char* what) {
      if (unanswered.empty()) unanswered = what;
    });
  // Files open in command-line order, through the same call the program uses.
  for (const auto& file : options.files) app.open_file(file);

  bool view_applied = false;
  qint64 wait_until = 0;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  int exit_code = 0;
  // Each tick takes one step and returns. The steps are: give up after 60 s with 3, or after an
  // unanswered prompt with 4; wait for the engine; apply the view options once; wait for renders
  // and any wait: deadline; run one action. Only when no actions remain is the picture written.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clock.elapsed() > 60000) {
      std::fprintf(stderr, "brisvel-snapshot: %s after 60 s\n",
                   view_applied ? "page bitmaps still missing" : "documents still opening");
      exit_code = 3;
      poll.stop();
      QCoreApplication::exit(exit_code);
      return;
    }
    if (!unanswered.empty()) {
      std::fprintf(stderr, "brisvel-snapshot: %s asked for an answer and none was left\n",
                   unanswered.c_str());
      exit_code = 4;
      poll.stop();
      QCoreApplication::exit(exit_code);
      return;
    }
    if (app.waiting_for_engine()) return;
    if (!view_applied) {
      view_applied = true;
      if (options.view) app.set_view_mode(*options.view);
      if (options.zoom) app.set_zoom(*options.zoom);
      if (options.zoom_factor) app.set_zoom_factor(*options.zoom_factor);
      if (options.page) app.go_to_page(*options.page);
      // Returning here lets the new view, zoom and page requests reach the engine before renders
      // are checked.
      return;  // let the new wishes reach the engine first
    }
    // Each action, and the final picture, waits until the results of the previous step have
    // rendered.
    if (!app.renders_settled()) return;
    if (wait_until > clock.elapsed()) return;
    if (!options.actions.empty()) {
      const std::string action = options.actions.front();
      options.actions.pop_front();
      if (action.rfind("key:", 0) == 0) press(window, action.substr(4));
      else if (action.rfind("type:", 0) == 0) type(window, action.substr(5));
      else if (action.rfind("compose:", 0) == 0) compose(window, action.substr(8));
      else if (action.rfind("wait:", 0) == 0) wait_until = clock.elapsed() + std::atoi(action.c_str() + 5);
      else if (action.rfind("cmd:", 0) == 0) run_command_action(app, action);
      else pointer_action(window, action);
      return;
    }
    // A tab that did not load is reported and sets exit code 1, but the picture is still written.
    for (const auto& tab : app.tabs()) {
      if (tab->load_state != LoadState::Ready) {
        std::fprintf(stderr, "brisvel-snapshot: %s: %s\n", tab->path.c_str(),
                     tab->load_state == LoadState::NeedsPassword ? "needs a password"
                                                                 : tab->failure.c_str());
        exit_code = 1;
      }
    }
    const QImage image = window.grab().toImage();
    if (!image.save(QString::fromStdString(options.out), "PNG")) {
      std::fprintf(stderr, "brisvel-snapshot: cannot write %s\n", options.out.c_str());
      // A failed write sets 2, which replaces an earlier 1.
      exit_code = 2;
    }
    if (options.print_state) std::fputs(snapshot_state(app).c_str(), stdout);
    QCoreApplication::exit(exit_code);
  });
  // Polls every 20 ms until a tick calls exit.
  poll.start(20);
  qt.exec();
  // The engine is stopped after the event loop returns and before main's locals are destroyed.
  program.stop_engine();
  return exit_code;
}
