/*
 * Builds Failure values that pair a message passed through tr with a cause, and turns errno codes,
 * PDFium error codes and exceptions into cause text. print_cause writes a cause to standard error
 * only when it is non-empty and BRISVEL_DEBUG is exactly "1". The EngineEvent overload picks the
 * text and the cause out of each event kind that carries them.
 */
#include "engine/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "i18n/tr.h"

namespace brisvel {

Failure could_not_change(Cause cause) {
  return {std::string(tr("문서를 고치지 못했습니다", "Could not change the document")),
          std::move(cause)};
}

Failure restricted_by_password(Cause cause) {
  return {std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                         "This document is restricted from this action by a password")),
          std::move(cause)};
}

Failure password_protected(Cause cause) {
  return {std::string(tr(
              "암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
              "This document is password-protected. First make a copy without the password "
              "using Remove password.")),
          std::move(cause)};
}

Cause errno_cause(int error) {
  return std::system_category().message(error) + " (errno " + std::to_string(error) + ")";
}

Cause pdfium_cause(unsigned long code) {
  // The codes of fpdfview.h's FPDF_ERR_* constants.
  static constexpr const char* kNames[] = {"success", "unknown", "file", "format",
                                           "password", "security", "page"};
  // Codes past the table, for example 7, are named "unlisted".
  const char* name = code < std::size(kNames) ? kNames[code] : "unlisted";
  return "PDFium error " + std::to_string(code) + " (" + name + ")";
}

Cause exception_cause(const std::exception_ptr& error) {
  // A null pointer gives an empty cause, which print_cause skips.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception not derived from std::exception";
  }
}

bool debugging() {
  const char* value = std::getenv("BRISVEL_DEBUG");
  // Only the exact value "1" counts. "true" or "01" does not.
  return value && std::strcmp(value, "1") == 0;
}

void print_cause(std::string_view what, std::string_view cause) {
  // The empty check comes first, so the environment is read only when there is something to print.
  if (cause.empty() || !debugging()) return;
  // %.*s is used because a string_view need not end in a NUL.
  std::fprintf(stderr, "brisvel: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(cause.size()), cause.data());
}

void print_cause(const EngineEvent& event) {
  if (const auto* notice = std::get_if<Notice>(&event))
    return print_cause(notice->text, notice->cause);
  if (const auto* failed = std::get_if<OpenFailed>(&event))
    return print_cause(failed->message, failed->cause);
  if (const auto* finished = std::get_if<ToolFinished>(&event)) {
    // A ToolFinished cause is printed only when its result holds a Message.
    if (const auto* message = std::get_if<Message>(&finished->result))
      print_cause(*message, finished->cause);
    return;
  }
  if (const auto* engine = std::get_if<EngineFailed>(&event))
    return print_cause(engine->message, engine->cause);
}

}  // namespace brisvel
