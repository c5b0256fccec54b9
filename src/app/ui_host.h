// What App needs from the window. The main widget implements it; tests use a fake.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/features/print/print_pages.h"
#include "app/menu_model.h"
#include "app/prompt/pending_output.h"

namespace brisvel {

class UiHost {
 public:
  virtual ~UiHost() = default;
  // Repaint the whole window (never a part of it).
  virtual void invalidate() = 0;
  virtual void set_title(const std::string& title) = 0;
  // (Re)starts the single toast timer.
  virtual void start_toast_timer(int milliseconds) = 0;

  // ---- dialogs; each runs a nested event loop, so callers keep DocIds, not tabs ----
  // The chosen files, none when cancelled.
  virtual std::vector<std::filesystem::path> ask_open_files(const OpenDialogSetup& setup) = 0;
  // The output path (or folder), none when cancelled.
  virtual std::optional<std::filesystem::path> ask_output_path(const OutputDialogSetup& setup) = 0;
  // The system print dialog for pages 1..page_count; none when cancelled.
  virtual std::optional<PrintAnswer> ask_print(const PrintDialogSetup& setup) = 0;
  // A warning with Yes and No, No the default; true only for Yes.
  virtual bool ask_yes_no(const std::string& text) = 0;
  virtual void show_information(const std::string& caption, const std::string& text) = 0;
  // The command chosen from the menu at client point (x, y), none when dismissed.
  virtual std::optional<CommandId> show_menu(const MenuModel& menu, double x, double y) = 0;
  // Text input (and the input method) only while something takes text.
  virtual void set_text_input(bool enabled) = 0;
  // A colour chosen in the system's colour dialog; none when cancelled.
  virtual std::optional<Rgb> ask_colour(Rgb initial) = 0;
  virtual std::u16string clipboard_text() = 0;
  virtual void set_clipboard_text(const std::string& utf8) = 0;
  virtual void bring_to_front() = 0;
  // On: the window covers its screen without a frame, remembering how it was.
  // Off: it comes back exactly as it was, maximised or at its old geometry.
  virtual void set_full_screen(bool /*on*/) {}
};

}  // namespace brisvel
