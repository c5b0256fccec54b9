/*
 * Turns the password entered for a certificate into the save step of a signing job. Enter either
 * imports the chosen file into the store with that password, or checks the password against a
 * stored file. On success it fills in the job's certificate file, thumbprint and password, and
 * hands the job to the shared copy-output step under the signed label.
 */
#include "app/features/sign/sign_prompt.h"

#include <ctime>

#include "app/features/sign/sign_choices.h"
#include "app/prompt.h"
#include "i18n/tr.h"
#include "files/read_file.h"
#include "platform/signing_store.h"

namespace brisvel {

PromptOutput signed_copy_output(const PromptDocument& document, SignDocument job) {
  // The id is read before the call because job is moved in the same call, and the order in which
  // arguments are evaluated is unspecified.
  const DocId doc = job.doc;
  return pdf_copy_output(doc, document, tr("서명", "signed"), std::move(job));
}

ToolPromptResult SignPasswordPrompt::enter(const PromptBase& prompt,
                                           const PromptDocument& document) const {
  SignDocument signing = job;
  signing.certificate_file = certificate_file;
  if (import) {
    // A file that cannot be read gives no bytes instead of stopping here, so the store's import
    // decides the answer.
    const std::vector<uint8_t> bytes =
        files::read_whole_file(certificate_file).value_or(std::vector<uint8_t>{});
    std::string password = prompt.input_utf8();
    SigningStore store(store_folder);
    auto imported = store.import(bytes, password, std::time(nullptr));
    if (auto* error = std::get_if<ImportError>(&imported))
      return PromptRefused{import_error_text(*error)};
    const StoredCertificate& stored = std::get<StoredCertificate>(imported);
    // After an import, the job uses the store's copy of the file and its thumbprint, not the file
    // the user picked.
    signing.certificate_file = stored.file;
    signing.thumbprint = stored.summary.thumbprint;
  } else if (!SigningStore::password_opens(certificate_file, prompt.input_utf8())) {
    return PromptRefused{wrong_certificate_password_text()};
  }
  // The password travels with the job for the signing itself.
  signing.password = prompt.input_utf8();
  return signed_copy_output(document, std::move(signing));
}

Prompt make_sign_password_prompt(DocId doc, SignPasswordPrompt kind) {
  Prompt p = make_prompt(std::move(kind), doc, tr("인증서 암호", "Certificate password"),
                         tr("인증서 파일의 암호. 이번 서명에만 씁니다.",
                            "The password of the certificate file, used for this signature only."));
  p.masked = true;
  return p;
}

}  // namespace brisvel
