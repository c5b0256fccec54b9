/*
 * Adds or removes a password by writing a protected or unprotected copy to a new path. Adding
 * checks the output path, the permissions and the password text. It then saves plain bytes,
 * dropping any old security, and has qpdf encrypt them. The result is reopened with PDFium both
 * without and with the password before anything is written. Removing requires an encrypted
 * document, saves with security removed and confirms that the copy opens without a password and
 * has no handler. Every failure, including any thrown exception, becomes a Failure, and nothing is
 * written to the output unless all checks pass.
 */
#include "engine/ops/passwords.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <span>
#include <utility>

#include "engine/ops/context.h"
#include "engine/ops/save.h"
#include "engine/pdfium/handles.h"
#include "engine/qpdf/encrypt.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

Message could_not_add_message() {
  return std::string(tr("암호를 걸지 못했습니다", "Could not add the password"));
}
Failure could_not_add(Cause cause) { return {could_not_add_message(), std::move(cause)}; }

Failure could_not_save(Cause cause) {
  return {std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")),
          std::move(cause)};
}

// PDFium reports revision -1 when there is no security handler, so any value from 0 up means
// encrypted.
bool encrypted(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document) {
  return lib.FPDF_GetSecurityHandlerRevision(document) >= 0;
}

// How PDFium takes a copy: opened or not, the error when not, and the
// security handler's revision when it opened (-1: none).
struct OpenCheck {
  bool opened = false;
  unsigned long error = 0;
  int revision = -1;
};

// The handle closes the document on return; only the open result, the error code and the revision
// survive.
OpenCheck open_check(const pdfium::PdfiumLibrary& lib, std::span<const uint8_t> bytes,
                     const char* password) {
  pdfium::DocumentHandle document(&lib,
                                  lib.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), password));
  // The last error is read straight after the failed load, before any other PDFium call can
  // replace it.
  if (!document) return {false, lib.FPDF_GetLastError(), -1};
  return {true, 0, lib.FPDF_GetSecurityHandlerRevision(document.get())};
}

// The protection really is there: a writer that quietly dropped the
// encryption must not be reported as success.
std::optional<Failure> check_protected(const pdfium::PdfiumLibrary& lib,
                                       std::span<const uint8_t> bytes,
                                       const std::string& password) {
  // Opening without a password must fail, and fail with the password error in particular; a copy
  // that opens, or one that fails for another reason, is refused.
  const OpenCheck without = open_check(lib, bytes, nullptr);
  if (without.opened || without.error != pdfium::kErrPassword)
    return could_not_add("the protected copy does not ask for its password");
  const OpenCheck with = open_check(lib, bytes, password.c_str());
  if (!with.opened) return could_not_add("the protected copy does not open with its password; " +
                                         pdfium_cause(with.error));
  // Revision 6 is the security handler revision of AES-256 encryption in the PDF 2.0 standard; any
  // other revision is reported with its number.
  if (with.revision != 6)
    return could_not_add("the protected copy has security revision " +
                         std::to_string(with.revision));
  return std::nullopt;
}

}  // namespace

bool password_text_acceptable(std::string_view password) {
  // Validity is checked first, so from_utf8 is only given well-formed text; an empty password
  // passes both checks.
  if (!is_valid_utf8(password)) return false;
  const std::u32string text = from_utf8(password);
  return std::none_of(text.begin(), text.end(), [](char32_t c) { return is_control(c); });
}

void wipe_secret(std::string& secret) {
  // OPENSSL_cleanse overwrites the bytes in a way the compiler may not optimise away; clear alone
  // would leave them in the buffer.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

ToolOutcome handle(OpContext& context, const AddPassword& job) {
  try {
    if (auto refused = guard_output_path(context, job.output))
      return Failure{std::move(*refused), "the target is an open document"};
    DocumentEntry* entry = context.document(job.doc);
    // A missing document and a missing permission both give the same restricted-by-password
    // failure.
    if (!entry || !may_change_password(entry->permissions()))
      return restricted_by_password("document " + std::to_string(job.doc) +
                                    " is not open or may not change its protection");
    if (!password_text_acceptable(job.password))
      return could_not_add("the password is not valid UTF-8 or holds a control character");
    const pdfium::PdfiumLibrary& lib = context.lib();
    // An encrypted document loses its old password on the way: the new one
    // replaces it, it is not added on top.
    const FPDF_DWORD flags = encrypted(lib, entry->document()) ? pdfium::kSaveRemoveSecurity
                                                               : pdfium::kSaveNoIncremental;
    BytesOrFailure plain = current_document_bytes(context, job.doc, {}, flags);
    if (auto* failure = std::get_if<Failure>(&plain)) return std::move(*failure);
    // The shared message is handed over so that a failure inside qpdf reads the same as the other
    // add failures.
    auto protected_copy =
        qpdf::encrypt_with_password(std::get<Bytes>(plain), job.password, could_not_add_message());
    if (auto* failure = std::get_if<Failure>(&protected_copy)) return std::move(*failure);
    const Bytes& bytes = std::get<Bytes>(protected_copy);
    // Verification comes before the write, so a copy that fails it never reaches job.output.
    if (auto failed = check_protected(lib, bytes, job.password)) return std::move(*failed);
    if (auto failed = write_bytes_to_path(job.output, bytes)) return std::move(*failed);
    return std::vector<fs::path>{job.output};
  } catch (...) {
    return could_not_add(exception_cause(std::current_exception()));
  }
}

ToolOutcome handle(OpContext& context, const RemovePassword& job) {
  try {
    if (auto refused = guard_output_path(context, job.output))
      return Failure{std::move(*refused), "the target is an open document"};
    DocumentEntry* entry = context.document(job.doc);
    if (!entry) return could_not_save("no open document " + std::to_string(job.doc));
    const pdfium::PdfiumLibrary& lib = context.lib();
    // The missing-password case is checked before the permissions, so it gets its own message.
    if (!encrypted(lib, entry->document()))
      return Failure{std::string(tr("이 문서에는 암호가 없습니다", "This document has no password")),
                     "the document has no security handler"};
    if (!may_change_password(entry->permissions()))
      return restricted_by_password("the document's permissions do not allow it");
    // The edits a save would apply reach this copy too: they work on the
    // bytes once the password is gone.
    BytesOrFailure plain =
        current_document_bytes(context, job.doc, {}, pdfium::kSaveRemoveSecurity);
    if (auto* failure = std::get_if<Failure>(&plain)) return std::move(*failure);
    const Bytes& bytes = std::get<Bytes>(plain);
    // A PDFium that ignored the removal would leave the copy encrypted while
    // the user is told it is not.
    const OpenCheck check = open_check(lib, bytes, nullptr);
    // The copy must open with no password and report revision -1; an open with any handler still
    // counts as failure.
    if (!check.opened || check.revision >= 0)
      return could_not_save("the copy still has a security handler");
    if (auto failed = write_bytes_to_path(job.output, bytes)) return std::move(*failed);
    return std::vector<fs::path>{job.output};
  } catch (...) {
    return could_not_save(exception_cause(std::current_exception()));
  }
}

}  // namespace brisvel
