/*
 * Reads X.509 certificates and PKCS#12 files through OpenSSL and turns them into display names,
 * thumbprints, summaries and signing identities. A summary needs only the public certificate. Its
 * fitness for signing is judged by validity time, key usage and extended key usage. open_pkcs12
 * first checks the password against the file's MAC, then parses it. It keeps the key, the
 * certificate and a chain built from the system store plus the file's extra certificates. The
 * paths that open files or build chains empty OpenSSL's error queue before returning.
 */
#include "crypto/certificate.h"

#include <openssl/crypto.h>
#include <openssl/pem.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "crypto/openssl_handles.h"
#include "unicode/unicode.h"

namespace brisvel::crypto {
namespace {

constexpr size_t kMaxNameUnits = 255;

// Purposes that make a certificate fit for document signatures.
constexpr std::array<std::string_view, 5> kSigningPurposes = {
    "2.5.29.37.0",              // any purpose
    "1.3.6.1.5.5.7.3.4",        // e-mail protection
    "1.3.6.1.5.5.7.3.3",        // code signing
    "1.2.840.113583.1.1.5",     // authentic documents
    "1.3.6.1.4.1.311.10.3.12",  // document signing
};

std::string hex_lower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) out += kDigits[b >> 4], out += kDigits[b & 15];
  return out;
}

// SHA-1 gives 20 bytes, so 40 hexadecimal digits; an empty string means the digest failed.
std::string thumbprint_of(X509* certificate) {
  std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!X509_digest(certificate, EVP_sha1(), digest.data(), &length)) return {};
  return hex_lower(std::span(digest.data(), length));
}

// ASN1_STRING_to_UTF8 converts from the entry's own string type into a buffer it allocates, which
// is copied out and then released; null input or a failed conversion gives "".
std::string utf8_of(const ASN1_STRING* text) {
  if (!text) return {};
  unsigned char* out = nullptr;
  const int length = ASN1_STRING_to_UTF8(&out, text);
  if (length < 0) return {};
  std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(length));
  OPENSSL_free(out);
  return result;
}

// At most kMaxNameUnits UTF-16 units, cut between characters.
std::string limited_name(const std::string& name) {
  std::u32string kept;
  size_t units = 0;
  for (char32_t c : from_utf8(name)) {
    // A character above U+FFFF is a surrogate pair in UTF-16 and counts as two. Example: 254
    // ordinary characters followed by an emoji reach 256 units, so the emoji is dropped whole
    // rather than split, and nothing after it is kept.
    units += c > 0xFFFF ? 2 : 1;
    if (units > kMaxNameUnits) break;
    kept += c;
  }
  return to_utf8(kept);
}

// Searching from position -1 finds the first entry with this NID; later ones are ignored.
std::string name_entry(const X509_NAME* name, int nid) {
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return {};
  return utf8_of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
}

// X509_get_ext_d2i returns a decoded copy that is freed here. The loop ends at the first e-mail
// entry whose text converts to something non-empty; other name types are skipped.
std::string alternative_email(X509* certificate) {
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return {};
  std::string email;
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && email.empty(); ++i) {
    const GENERAL_NAME* entry = sk_GENERAL_NAME_value(names, i);
    if (entry->type == GEN_EMAIL) email = utf8_of(entry->d.rfc822Name);
  }
  GENERAL_NAMES_free(names);
  return email;
}

// Example: a subject with only a country entry and no alternative e-mail falls through to the last
// step and shows the country's text.
std::string display_name_of(const X509_NAME* name, X509* for_alternative) {
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName,
                  NID_pkcs9_emailAddress}) {
    std::string text = name_entry(name, nid);
    if (!text.empty()) return limited_name(text);
  }
  if (for_alternative) {
    std::string email = alternative_email(for_alternative);
    if (!email.empty()) return limited_name(email);
  }
  if (X509_NAME_entry_count(name) > 0)
    return limited_name(utf8_of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, 0))));
  return {};
}

// An unparsable time compares as 0, so it fails either test.
bool valid_at(X509* certificate, std::time_t now) {
  // X509_cmp_time: -1 when the certificate's time is earlier, 0 on an error.
  return X509_cmp_time(X509_get0_notBefore(certificate), &now) == -1 &&
         X509_cmp_time(X509_get0_notAfter(certificate), &now) == 1;
}

// The final 1 forces dotted numbers even for known OIDs, the form kSigningPurposes holds.
std::string oid_text(const ASN1_OBJECT* object) {
  std::array<char, 128> text{};
  const int length = OBJ_obj2txt(text.data(), static_cast<int>(text.size()), object, 1);
  return length > 0 ? std::string(text.data(), static_cast<size_t>(length)) : std::string();
}

// The extended key usages: none when the extension is absent, an error when
// it cannot be read (which rejects the certificate).
struct Purposes {
  bool readable = true;
  bool present = false;
  std::vector<std::string> oids;
};

Purposes purposes_of(X509* certificate) {
  int critical = 0;
  auto* usages = static_cast<EXTENDED_KEY_USAGE*>(
      X509_get_ext_d2i(certificate, NID_ext_key_usage, &critical, nullptr));
  // OpenSSL sets `critical` to -1 only when the extension is absent. A null result with any other
  // value means the extension is repeated or undecodable, so `readable` is false.
  if (!usages) return {critical == -1, false, {}};
  Purposes purposes{true, true, {}};
  for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i)
    purposes.oids.push_back(oid_text(sk_ASN1_OBJECT_value(usages, i)));
  sk_ASN1_OBJECT_pop_free(usages, ASN1_OBJECT_free);
  return purposes;
}

// Three tests in order: time, key usage, then extended key usage. Example: key usage of key
// encipherment alone fails the second test. A purpose list holding only server authentication
// fails the third.
bool is_signing_certificate(X509* certificate, std::time_t now) {
  if (!valid_at(certificate, now)) return false;
  const uint32_t usage = X509_get_key_usage(certificate);  // UINT32_MAX: no extension
  if (usage != UINT32_MAX && (usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) == 0)
    return false;
  const Purposes purposes = purposes_of(certificate);
  if (!purposes.readable) return false;
  if (!purposes.present) return true;
  return std::any_of(purposes.oids.begin(), purposes.oids.end(), [](const std::string& oid) {
    return std::find(kSigningPurposes.begin(), kSigningPurposes.end(), oid) !=
           kSigningPurposes.end();
  });
}

// tm counts years from 1900 and months from 0, hence the offsets; an unparsable time gives "".
std::string date_text(const ASN1_TIME* time) {
  std::tm tm{};
  if (!ASN1_TIME_to_tm(time, &tm)) return {};
  std::array<char, 40> text{};  // room for any int the fields could hold
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday);
  return text.data();
}

// The purpose text stays empty when the extension is absent or unreadable; can_sign reads it again
// on its own.
CertificateSummary summary_of(X509* certificate, std::time_t now) {
  CertificateSummary summary;
  summary.thumbprint = thumbprint_of(certificate);
  summary.subject = simple_display_name(certificate);
  summary.issuer = issuer_display_name(certificate);
  summary.valid_until = date_text(X509_get0_notAfter(certificate));
  const Purposes purposes = purposes_of(certificate);
  for (const std::string& oid : purposes.oids)
    summary.purposes += (summary.purposes.empty() ? "" : ", ") + oid;
  summary.can_sign = is_signing_certificate(certificate, now);
  return summary;
}

// The chain as far as the store and the file's own certificates reach, signer
// left out; empty when no chain can be built.
CertStack chain_of(X509* certificate, STACK_OF(X509) * extra) {
  Store store(X509_STORE_new());
  if (store) X509_STORE_set_default_paths(store.get());
  STACK_OF(X509)* built = X509_build_chain(certificate, extra, store.get(), 1, nullptr, nullptr);
  // Without a trusted root the system store refuses; the file's certificates
  // alone still give the chain as far as they go.
  if (!built) built = X509_build_chain(certificate, extra, nullptr, 1, nullptr, nullptr);
  ERR_clear_error();
  CertStack chain(sk_X509_new_null());
  if (!built) return chain;
  // Index 0 is the signer itself, kept apart in the identity. Each certificate copied from index 1
  // gets its own reference, because `built` and its references are freed just below.
  for (int i = 1; i < sk_X509_num(built); ++i) {
    X509* link = sk_X509_value(built, i);
    X509_up_ref(link);
    sk_X509_push(chain.get(), link);
  }
  sk_X509_pop_free(built, X509_free);
  return chain;
}

Pkcs12 read_pkcs12(std::span<const uint8_t> file) {
  Bio in = memory_bio(file);
  return Pkcs12(in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
}

// The password to hand OpenSSL (a file made with no password checks with
// either an empty one or none at all); nothing when the check fails.
std::optional<const char*> password_that_checks(PKCS12* p12, const std::string& password) {
  if (!PKCS12_mac_present(p12)) return password.c_str();
  if (PKCS12_verify_mac(p12, password.c_str(), static_cast<int>(password.size())))
    return password.c_str();
  // A MAC made with no password at all only checks with a null pointer, which the optional carries
  // as a present value, unlike nullopt. A returned non-null pointer points into `password`, which
  // must outlive the parse.
  if (password.empty() && PKCS12_verify_mac(p12, nullptr, 0)) return nullptr;
  return std::nullopt;
}

}  // namespace

std::string simple_display_name(X509* certificate) {
  return display_name_of(X509_get_subject_name(certificate), certificate);
}

std::string issuer_display_name(X509* certificate) {
  return display_name_of(X509_get_issuer_name(certificate), nullptr);
}

uint32_t take_openssl_error() {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  return static_cast<uint32_t>(code);
}

std::optional<CertificateSummary> summarize_pem_certificate(std::string_view pem,
                                                            std::time_t now) {
  Bio in = memory_bio(std::span(reinterpret_cast<const uint8_t*>(pem.data()), pem.size()));
  Cert certificate(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
  ERR_clear_error();
  if (!certificate) return std::nullopt;
  return summary_of(certificate.get(), now);
}

// Example: "AB:cd:E" keeps A, B, c, d, E and lower-cases them to "abcde". The odd fifth digit is
// then dropped, giving "abcd".
std::string normalize_thumbprint(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (digits.size() % 2) digits.pop_back();
  return digits;
}

SigningIdentity::SigningIdentity(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Defined here because moving or destroying a unique_ptr<Parts> needs Parts to be complete.
SigningIdentity::SigningIdentity(SigningIdentity&&) noexcept = default;
SigningIdentity& SigningIdentity::operator=(SigningIdentity&&) noexcept = default;
SigningIdentity::~SigningIdentity() = default;

const std::string& SigningIdentity::thumbprint() const { return parts_->thumbprint; }
const std::string& SigningIdentity::display_name() const { return parts_->display_name; }

std::vector<Der> SigningIdentity::embedded_certificates() const {
  std::vector<Der> ders{der_of(parts_->certificate.get())};
  for (int i = 0; i < sk_X509_num(parts_->chain.get()); ++i)
    ders.push_back(der_of(sk_X509_value(parts_->chain.get(), i)));
  return ders;
}

std::string SigningIdentity::certificates_pem() const {
  Bio out(BIO_new(BIO_s_mem()));
  if (!out) return {};
  PEM_write_bio_X509(out.get(), parts_->certificate.get());
  for (int i = 0; i < sk_X509_num(parts_->chain.get()); ++i)
    PEM_write_bio_X509(out.get(), sk_X509_value(parts_->chain.get(), i));
  char* data = nullptr;
  const long length = BIO_get_mem_data(out.get(), &data);
  return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

CertificateSummary SigningIdentity::summary(std::time_t now) const {
  return summary_of(parts_->certificate.get(), now);
}

std::variant<SigningIdentity, OpenIdentityError> open_pkcs12(std::span<const uint8_t> file,
                                                             std::string& password) {
  // The destructor runs on every return, success included, so the caller's password is overwritten
  // and emptied whatever happens.
  struct Wipe {
    std::string& secret;
    ~Wipe() {
      if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
      secret.clear();
    }
  } wipe{password};
  Pkcs12 p12 = read_pkcs12(file);
  if (!p12) {
    ERR_clear_error();
    return OpenIdentityError::Unreadable;
  }
  // `checked` may point into `password`, which stays intact until the guard runs, after
  // PKCS12_parse.
  const std::optional<const char*> checked = password_that_checks(p12.get(), password);
  if (!checked) {
    ERR_clear_error();
    return OpenIdentityError::WrongPassword;
  }
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* extra = nullptr;
  const int parsed = PKCS12_parse(p12.get(), *checked, &key, &certificate, &extra);
  // The parse outputs get owners before `parsed` is checked, so key, certificate and extra
  // certificates are freed on every early return.
  auto parts = std::make_unique<SigningIdentity::Parts>();
  parts->key.reset(key);
  parts->certificate.reset(certificate);
  CertStack extra_owned(extra);
  if (!parsed) {
    ERR_clear_error();
    return OpenIdentityError::Unreadable;
  }
  // X509_check_private_key requires the key to match the certificate's public key; a file with
  // only certificates, or a mismatched key, ends here.
  if (!key || !certificate || !X509_check_private_key(certificate, key)) {
    ERR_clear_error();
    return OpenIdentityError::NoKey;
  }
  parts->chain = chain_of(certificate, extra_owned.get());
  parts->thumbprint = thumbprint_of(certificate);
  parts->display_name = simple_display_name(certificate);
  return SigningIdentity(std::move(parts));
}

bool pkcs12_without_password(std::span<const uint8_t> file) {
  Pkcs12 p12 = read_pkcs12(file);
  // An empty password and an absent one give different MACs, so both are tried; a file without a
  // MAC needs none.
  const bool open = p12 && (!PKCS12_mac_present(p12.get()) ||
                            PKCS12_verify_mac(p12.get(), "", 0) ||
                            PKCS12_verify_mac(p12.get(), nullptr, 0));
  ERR_clear_error();
  return open;
}

}  // namespace brisvel::crypto
