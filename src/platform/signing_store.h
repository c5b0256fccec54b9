// The user's signing certificates: PKCS#12 files kept in a folder of their
// own under the XDG data folder (0700, files 0600), each with the public part
// beside it as PEM, so the list shows without asking for any password.
#pragma once

#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "crypto/certificate.h"

namespace brisvel {

struct StoredCertificate {
  std::filesystem::path file;  // the PKCS#12 file
  crypto::CertificateSummary summary;
};

enum class ImportError {
  Unreadable,     // not a PKCS#12 file
  WrongPassword,
  NoKey,          // no private key that goes with its certificate
  NotForSigning,  // expired, not yet valid, or its usages forbid signing
  CannotWrite,    // the folder or a file could not be written
};

class SigningStore {
 public:
  explicit SigningStore(std::filesystem::path folder);
  // "$XDG_DATA_HOME/brisvel/certificates".
  static std::filesystem::path default_folder();

  const std::filesystem::path& folder() const { return folder_; }

  // The certificates that may sign at `now`, in thumbprint order.
  std::vector<StoredCertificate> signing_certificates(std::time_t now) const;

  // Copies `p12` into the folder once the password opens it and its
  // certificate may sign. The password is wiped whatever the outcome.
  std::variant<StoredCertificate, ImportError> import(std::span<const uint8_t> p12,
                                                      std::string& password, std::time_t now);

  // Whether the file opens without a password, and whether `password` opens
  // it (the password is wiped after the check).
  static bool opens_without_password(const std::filesystem::path& p12);
  static bool password_opens(const std::filesystem::path& p12, std::string password);

 private:
  bool make_folder() const;

  std::filesystem::path folder_;
};

}  // namespace brisvel
