/*
 * Manages a folder of PKCS#12 files with PEM sidecars named by thumbprint. import checks a PKCS#12
 * blob through the crypto layer and then writes both files. Listing parses only the PEM sidecars
 * and keeps those whose .p12 partner exists. Unreadable files read as empty bytes, leaving the
 * crypto functions to reject them.
 */
#include "platform/signing_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "platform/atomic_file.h"
#include "files/read_file.h"
#include "platform/xdg_dirs.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Empty when unreadable: the crypto layer then refuses it as any bad file.
std::vector<uint8_t> read_bytes(const fs::path& path) {
  return files::read_whole_file(path).value_or(std::vector<uint8_t>{});
}

std::string read_text(const fs::path& path) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

SigningStore::SigningStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path SigningStore::default_folder() {
  return fs::path(data_home()) / "brisvel" / "certificates";
}

std::vector<StoredCertificate> SigningStore::signing_certificates(std::time_t now) const {
  std::vector<StoredCertificate> found;
  std::error_code error;
  // With the error_code overload, a missing or unreadable folder gives an empty list instead of
  // throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
    if (entry.path().extension() != ".pem") continue;
    fs::path p12 = entry.path();
    p12.replace_extension(".p12");
    // Only a certificate whose key is kept beside it can sign.
    if (!fs::is_regular_file(p12, error)) continue;
    // Every .pem is parsed again on each call with the given time, so validity reflects `now` and
    // not the moment of import.
    auto summary = crypto::summarize_pem_certificate(read_text(entry.path()), now);
    if (!summary || !summary->can_sign) continue;
    found.push_back({p12, std::move(*summary)});
  }
  // Sorting by thumbprint makes the order independent of the order in which the folder is listed.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.summary.thumbprint < b.summary.thumbprint;
  });
  return found;
}

bool SigningStore::make_folder() const {
  std::error_code error;
  fs::create_directories(folder_, error);
  // is_directory confirms that the path is a folder, whatever create_directories reported.
  if (error || !fs::is_directory(folder_)) return false;
  // Keys live here: only their owner may list the folder.
  return chmod(folder_.c_str(), 0700) == 0;
}

std::variant<StoredCertificate, ImportError> SigningStore::import(std::span<const uint8_t> p12,
                                                                  std::string& password,
                                                                  std::time_t now) {
  auto opened = crypto::open_pkcs12(p12, password);
  // Unreadable, and any error not listed in the switch, ends as ImportError::Unreadable.
  if (auto* error = std::get_if<crypto::OpenIdentityError>(&opened)) {
    switch (*error) {
      case crypto::OpenIdentityError::WrongPassword: return ImportError::WrongPassword;
      case crypto::OpenIdentityError::NoKey: return ImportError::NoKey;
      case crypto::OpenIdentityError::Unreadable: break;
    }
    return ImportError::Unreadable;
  }
  const auto& identity = std::get<crypto::SigningIdentity>(opened);
  crypto::CertificateSummary summary = identity.summary(now);
  if (!summary.can_sign) return ImportError::NotForSigning;
  if (!make_folder()) return ImportError::CannotWrite;
  // Both names come from the thumbprint, so importing the same certificate again overwrites its
  // files. Listing later pairs the two files by their shared stem.
  const fs::path file = folder_ / (summary.thumbprint + ".p12");
  const fs::path sidecar = folder_ / (summary.thumbprint + ".pem");
  const std::string_view bytes(reinterpret_cast<const char*>(p12.data()), p12.size());
  // Both files are written with write_file_atomically and mode 0600, the .p12 byte for byte as
  // received.
  if (!write_file_atomically(file.string(), bytes, 0600) ||
      !write_file_atomically(sidecar.string(), identity.certificates_pem(), 0600))
    return ImportError::CannotWrite;
  return StoredCertificate{file, std::move(summary)};
}

bool SigningStore::opens_without_password(const fs::path& p12) {
  return crypto::pkcs12_without_password(read_bytes(p12));
}

bool SigningStore::password_opens(const fs::path& p12, std::string password) {
  return std::holds_alternative<crypto::SigningIdentity>(
      crypto::open_pkcs12(read_bytes(p12), password));
}

}  // namespace brisvel
