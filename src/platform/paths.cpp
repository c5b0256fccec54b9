/*
 * Normalises paths purely as text by splitting on "/", folding "." and "..", and joining the names
 * again. make_absolute and same_document_path both go through lexically_normal.
 */
#include "platform/paths.h"

#include <vector>

namespace brisvel {

std::string lexically_normal(std::string_view path) {
  if (path.empty()) return {};
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> names;
  std::size_t start = 0;
  // The <= lets the loop visit the last name after the final "/". A trailing "/" yields an empty
  // name, which adds nothing.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == ".") {
      // adds nothing
    } else if (name == "..") {
      // Example: "a/../../b" gives "../b". "/../b" gives "/b", because an absolute path drops ".."
      // at the root.
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
      } else if (!absolute) {
        names.push_back(name);  // a relative path may climb above its start
      }
    } else {
      names.push_back(name);
    }
    start = end + 1;
  }
  if (names.empty()) return absolute ? "/" : ".";
  std::string out;
  for (std::string_view name : names) {
    if (absolute || !out.empty()) out += '/';
    out += name;
  }
  return out;
}

std::string make_absolute(std::string_view path, std::string_view cwd) {
  if (path.empty()) return {};
  if (path.front() == '/') return lexically_normal(path);
  std::string joined(cwd);
  joined += '/';
  joined += path;
  return lexically_normal(joined);
}

bool same_document_path(std::string_view a, std::string_view b) {
  return lexically_normal(a) == lexically_normal(b);
}

}  // namespace brisvel
