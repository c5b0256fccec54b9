// Document paths are byte strings: Linux file names need not be valid text,
// so nothing here converts them. "/" is the only separator; a backslash is an
// ordinary character of a name.
#pragma once

#include <string>
#include <string_view>

namespace brisvel {

// `path` resolved against `cwd` (an absolute folder) when relative, then made
// lexically normal: repeated "/" and "." dropped, ".." removing the name
// before it (never going above "/"), no trailing "/". Symbolic links are not
// followed. An empty path stays empty: it names no file.
std::string make_absolute(std::string_view path, std::string_view cwd);

// The same text after the lexical clean-up of make_absolute, without
// resolving against a folder (a relative path stays relative).
std::string lexically_normal(std::string_view path);

// Whether two paths name the same file as far as their text can tell: the
// names are compared one by one, exactly (case matters), after the clean-up.
bool same_document_path(std::string_view a, std::string_view b);

}  // namespace brisvel
