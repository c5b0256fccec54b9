// The document permission word as FPDF_GetDocPermissions returns it, and the
// tests every Part makes of it. The UI checks before sending and the engine
// checks again, so both read the same names.
#pragma once

#include <cstdint>

namespace brisvel {

using Permissions = uint32_t;

namespace permission {
inline constexpr Permissions kPrint = 0x04;     // bit 3
inline constexpr Permissions kModify = 0x08;    // bit 4: modify contents
inline constexpr Permissions kCopy = 0x10;      // bit 5: copy or extract text
inline constexpr Permissions kAnnotate = 0x20;  // bit 6: add and change annotations, fill forms
inline constexpr Permissions kAssemble = 0x400;  // bit 11: insert, rotate and delete pages
}  // namespace permission

// Tools and text markup: modify contents, or add and change annotations.
constexpr bool may_annotate(Permissions p) {
  return (p & (permission::kModify | permission::kAnnotate)) != 0;
}
constexpr bool may_copy(Permissions p) { return (p & permission::kCopy) != 0; }
constexpr bool may_modify(Permissions p) { return (p & permission::kModify) != 0; }
// Page organisation: assembling the document, or modifying it at all.
constexpr bool may_assemble(Permissions p) {
  return (p & (permission::kModify | permission::kAssemble)) != 0;
}
// Adding or removing a password needs print, modify, copy and annotate alike.
constexpr bool may_change_password(Permissions p) {
  constexpr Permissions all =
      permission::kPrint | permission::kModify | permission::kCopy | permission::kAnnotate;
  return (p & all) == all;
}

}  // namespace brisvel
