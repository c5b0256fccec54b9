// The masked prompt for the password of a certificate file, on the way to a
// signed copy: Enter checks the password against the file (and, for a file
// just chosen, keeps it in the certificate store), then goes on to the save
// dialog with the signing job.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/prompt/tool_prompt.h"
#include "protocol/tools.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

struct SignPasswordPrompt {
  // The job so far: everything but the certificate's file, thumbprint and password.
  SignDocument job;
  // A file already in the store, or one to add to the store first.
  std::filesystem::path certificate_file;
  bool import = false;
  std::filesystem::path store_folder;

  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};

Prompt make_sign_password_prompt(DocId doc, SignPasswordPrompt kind);

// The save step of the job once its certificate is settled.
PromptOutput signed_copy_output(const PromptDocument& document, SignDocument job);

}  // namespace brisvel
