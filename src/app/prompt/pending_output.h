// The output step a tool prompt leaves: the engine job it built, still
// without its output, and what the save or folder dialog offers for it. App
// keeps at most one PendingOutput; a new one replaces the old, whose job is
// dropped unsent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "protocol/tools.h"

namespace brisvel {

struct PendingOutput {
  DocId doc = 0;
  std::filesystem::path proposed;
  std::string extension;  // "pdf" or "txt"; empty when a folder is chosen
  // The job context: open the produced file, in place of the tab of `doc`.
  // The tool prompts leave both off; Save as turns both on.
  bool open_result = false, replace_tab = false;
  ToolJob job;  // its output path left empty until the dialog answers
};

// A job that writes several files asks for a folder (SplitDocument,
// ExportImages); every other one for a file.
bool output_is_folder(const ToolJob& job);
// The job with the chosen file or folder as its output. A print job has no
// output and comes back unchanged.
ToolJob with_output_path(ToolJob job, const std::filesystem::path& chosen);

struct OutputDialogSetup {
  bool folder = false;
  std::string title;        // folder dialog only
  FileFilter filter;        // save dialog only
  std::string suffix;       // default suffix, save dialog only
  std::filesystem::path directory;
  std::string file_name;    // save dialog only
};
OutputDialogSetup output_dialog_setup(const PendingOutput& output);

// The last path component without the text from its last "." on; ".." and a
// name whose only "." leads stay whole; no last component gives "document".
std::string name_stem(const std::filesystem::path& path);
// "/d/report.pdf" with "extract" gives "/d/report (extract).pdf". The suffix
// is passed translated.
std::filesystem::path output_path(const std::filesystem::path& document, std::string_view suffix);

}  // namespace brisvel
