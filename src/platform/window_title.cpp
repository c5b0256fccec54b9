/*
 * Builds the window title from the active tab's file name and change mark, for example "a.pdf* -
 * brisvel".
 */
#include "platform/window_title.h"

namespace brisvel {

std::string window_title(std::optional<std::string_view> file_name, bool changed) {
  constexpr std::string_view kProgram = "brisvel";
  if (!file_name) return std::string(kProgram);
  std::string title(*file_name);
  if (changed) title += '*';
  title += " - ";
  title += kProgram;
  return title;
}

}  // namespace brisvel
