// Registering brisvel as a program that opens PDF files, for this user only.
#pragma once

#include <string>
#include <string_view>

namespace brisvel {

inline constexpr std::string_view kDesktopEntryFile = "RadovaDUV.Document.desktop";

// $XDG_DATA_HOME/applications (or ~/.local/share/applications).
std::string applications_folder();

enum class Registration {
  Unchanged,         // the entry already starts this program
  Written,           // the entry was (re)written
  NotRepresentable,  // the program path cannot be written as a command line
  Failed,            // the folder or the file could not be written
};

// Writes the entry in `folder` unless its Exec= line already names this
// program; only that line is compared, so the user's other edits survive.
Registration register_desktop_entry(const std::string& folder, std::string_view program_path,
                                    std::string_view comment);

// Removes the entry; true when none is left (also when there was none).
bool unregister_desktop_entry(const std::string& folder);

// Lets the desktop's MIME cache notice a change: update-desktop-database when
// it is installed, started without a shell. Its absence or failure is ignored.
void refresh_desktop_database(const std::string& folder);

// Start-up's registration: this program, the description in the UI language,
// the refresh when something changed.
Registration register_file_association();

// "--unregister": the entry goes; settings, recent files and session stay.
void unregister_file_association();

}  // namespace brisvel
