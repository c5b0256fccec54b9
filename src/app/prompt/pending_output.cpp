/*
 * Fills in and describes the output step of a tool job. Each function visits the job variant and
 * decides by the members the alternative has. A folder member makes it a folder job, SaveAs takes
 * a path, others take an output, and PrintDocument is the only alternative allowed none, which is
 * checked at compile time. output_dialog_setup turns a PendingOutput into folder or save dialog
 * settings, while name_stem and output_path propose a file next to the document.
 */
#include "app/prompt/pending_output.h"

#include <type_traits>
#include <variant>

#include "i18n/tr.h"

namespace brisvel {
namespace {

template <typename Job>
concept WritesToFolder = requires(Job job) { job.folder; };

}  // namespace

bool output_is_folder(const ToolJob& job) {
  return std::visit([](const auto& kind) { return WritesToFolder<std::decay_t<decltype(kind)>>; },
                    job);
}

ToolJob with_output_path(ToolJob job, const std::filesystem::path& chosen) {
  std::visit(
      [&chosen](auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, SaveAs>) {
          kind.path = chosen;
        } else if constexpr (WritesToFolder<Kind>) {
          kind.folder = chosen;
        } else if constexpr (requires { kind.output; }) {
          kind.output = chosen;
        } else {
          // Printing goes to the printer, never through the output step.
          static_assert(std::is_same_v<Kind, PrintDocument>);
        }
      },
      job);
  return job;
}

OutputDialogSetup output_dialog_setup(const PendingOutput& output) {
  OutputDialogSetup setup;
  if (output_is_folder(output.job)) {
    setup.folder = true;
    setup.title = std::string(tr("저장할 폴더", "Folder to save in"));
    setup.directory = output.proposed;
    return setup;
  }
  // Only "txt" gets the text filter; an empty extension falls back to the pdf suffix.
  setup.filter = output.extension == "txt" ? text_filter() : pdf_filter();
  setup.suffix = output.extension.empty() ? "pdf" : output.extension;
  setup.directory = output.proposed.parent_path();
  setup.file_name = output.proposed.filename().string();
  return setup;
}

std::string name_stem(const std::filesystem::path& path) {
  // Only "/" separates components here; a backslash is part of a name.
  const std::string text = path.string();
  const size_t slash = text.rfind('/');
  const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (last.empty()) return "document";
  if (last == "..") return last;
  const size_t dot = last.rfind('.');
  // A leading dot keeps ".notes" whole, while "a.b.pdf" loses only its last part and gives "a.b".
  if (dot == std::string::npos || dot == 0) return last;
  return last.substr(0, dot);
}

std::filesystem::path output_path(const std::filesystem::path& document, std::string_view suffix) {
  std::string name = name_stem(document);
  name += " (";
  name += suffix;
  name += ").pdf";
  return document.parent_path() / name;
}

}  // namespace brisvel
