// Failures as values that keep their cause. The user sees `message`, chosen by
// the program; `cause` says what really went wrong (errno text, qpdf's message,
// PDFium's error code, an exception's what()) and is only ever printed for a
// developer, on standard error, when BRISVEL_DEBUG=1.
#pragma once

#include <exception>
#include <string_view>

#include "protocol/protocol.h"

namespace brisvel {

struct Failure {
  Message message;
  Cause cause = {};
  friend bool operator==(const Failure&, const Failure&) = default;
};

// "Could not change the document": the answer of an in-place change that
// failed for a reason the user cannot act on.
Failure could_not_change(Cause cause = {});
// "This document is restricted from this action by a password": the answer of
// every operation the document's permission bits forbid.
Failure restricted_by_password(Cause cause = {});
// "This document is password-protected. First make a copy without the password
// using Remove password.": the answer of work that cannot be done on an
// encrypted document at all.
Failure password_protected(Cause cause = "the document is encrypted");

// "No such file or directory (errno 2)".
Cause errno_cause(int error);
// "PDFium error 3 (format)": the code of FPDF_GetLastError with its name.
Cause pdfium_cause(unsigned long code);
// The exception's what(), or a fixed text for anything not derived from std::exception.
Cause exception_cause(const std::exception_ptr& error);

// Whether BRISVEL_DEBUG=1 is set; read on every call, as failures are rare.
bool debugging();
// Prints one line "brisvel: <what>: <cause>" to standard error when debugging
// and the cause is not empty. Nothing else in the engine prints.
void print_cause(std::string_view what, std::string_view cause);
// The same for the cause an event carries (Notice, OpenFailed, ToolFinished,
// EngineFailed); other events have none.
void print_cause(const EngineEvent& event);

}  // namespace brisvel
