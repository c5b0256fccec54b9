// Certificates and the keys that sign with them. Everything that reads
// certificates or PKCS#12 files goes through here; OpenSSL's headers stay in
// this folder's sources.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisvel::crypto {

using Der = std::vector<uint8_t>;

// What the certificate list shows about one certificate, read without any
// password from its public part.
struct CertificateSummary {
  std::string thumbprint;   // SHA-1 of the DER, 40 lower-case hexadecimal digits
  std::string subject;      // the subject's display name
  std::string issuer;       // the issuer's display name
  std::string valid_until;  // "YYYY-MM-DD" (UTC)
  std::string purposes;     // extended key usages as dotted numbers, "" when unrestricted
  // Valid at the time asked, and its key usage and purposes allow signing.
  bool can_sign = false;
  friend bool operator==(const CertificateSummary&, const CertificateSummary&) = default;
};

// The first certificate of `pem` (PEM text), as of `now`; none when the text
// holds no readable certificate.
std::optional<CertificateSummary> summarize_pem_certificate(std::string_view pem, std::time_t now);

// Only hexadecimal digits of `text` count, in pairs; a last unpaired digit is
// dropped. Lower-case, so thumbprints compare as text.
std::string normalize_thumbprint(std::string_view text);

enum class OpenIdentityError {
  WrongPassword,  // the file's integrity check fails with this password
  Unreadable,     // not a PKCS#12 file, or damaged
  NoKey,          // no private key, or no certificate that goes with it
};

// A certificate with its private key and the certificates that vouch for it,
// opened from a PKCS#12 file for one signing job.
class SigningIdentity {
 public:
  struct Parts;
  explicit SigningIdentity(std::unique_ptr<Parts> parts);
  SigningIdentity(SigningIdentity&&) noexcept;
  SigningIdentity& operator=(SigningIdentity&&) noexcept;
  ~SigningIdentity();

  const std::string& thumbprint() const;
  // The signer's display name: at most 255 UTF-16 units.
  const std::string& display_name() const;
  // The certificates that go into a signature, signer first, as DER.
  std::vector<Der> embedded_certificates() const;
  // The same as PEM text: what may be kept on disk beside the protected file.
  std::string certificates_pem() const;
  CertificateSummary summary(std::time_t now) const;

  const Parts& parts() const { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// Opens a PKCS#12 file. The password's bytes are overwritten and cleared
// before this returns, whatever the outcome.
std::variant<SigningIdentity, OpenIdentityError> open_pkcs12(std::span<const uint8_t> file,
                                                             std::string& password);

// Whether the file needs a password at all: its integrity check passes with
// none (empty or absent).
bool pkcs12_without_password(std::span<const uint8_t> file);

}  // namespace brisvel::crypto
