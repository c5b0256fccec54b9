/*
 * Computes SHA-256 digests and checks a detached CMS signature over an installer held in memory,
 * against one anchor certificate, using OpenSSL. verify_installer_signature guards the buffer
 * sizes, calls verify, then clears the thread's OpenSSL error queue. verify builds a store holding
 * only the anchor and runs CMS_verify over the content. It then demands exactly one signer, with
 * the code-signing extended key usage and a single common name equal to the publisher's name.
 * shipped_update_anchor reads the anchor's PEM text from beside the program.
 */
#include "platform/update_signature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/program_path.h"

namespace brisvel {
namespace {

// Lets unique_ptr release an OpenSSL object through that object's own free function, given as a
// template argument so the deleter holds no state.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

void free_bio(BIO* bio) { BIO_free(bio); }
// CMS_get0_signers hands back a new stack whose certificates stay owned by the CMS structure, so
// only the stack itself is freed.
void free_signers(STACK_OF(X509)* signers) { sk_X509_free(signers); }
using BioPtr = Owned<BIO, free_bio>;
using CmsPtr = Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using X509Ptr = Owned<X509, X509_free>;
using StorePtr = Owned<X509_STORE, X509_STORE_free>;
using SignersPtr = Owned<STACK_OF(X509), free_signers>;

// Returns none when the subject has no common name or has two of them, or when the value cannot be
// converted to UTF-8. The buffer OpenSSL allocates is freed after it is copied.
std::optional<std::string> common_name(X509* certificate) {
  X509_NAME* subject = X509_get_subject_name(certificate);
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (index < 0) return std::nullopt;
  // A second common name makes the name ambiguous.
  if (X509_NAME_get_index_by_NID(subject, NID_commonName, index) >= 0) return std::nullopt;
  ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return std::nullopt;
  std::string name(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
  OPENSSL_free(utf8);
  return name;
}

bool verify(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature_der,
            const UpdateTrust& trust) {
  // Only the first certificate in the PEM text is read; text holding none leaves no anchor, and
  // the check fails.
  BioPtr anchor_bio(BIO_new_mem_buf(trust.anchor_pem.data(), int(trust.anchor_pem.size())));
  X509Ptr anchor(anchor_bio ? PEM_read_bio_X509(anchor_bio.get(), nullptr, nullptr, nullptr)
                            : nullptr);
  if (!anchor) return false;
  StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_add_cert(store.get(), anchor.get()) != 1) return false;
  X509_VERIFY_PARAM* param = X509_STORE_get0_param(store.get());
  // The anchor may be the signing certificate itself rather than a root.
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
  // The default purpose is S/MIME, which a code-signing certificate does not
  // carry; the key usage is checked below instead.
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_ANY);
  // With no time set, validity is checked against the current time.
  if (trust.at) X509_VERIFY_PARAM_set_time(param, *trust.at);

  BioPtr signature_bio(BIO_new_mem_buf(signature_der.data(), int(signature_der.size())));
  CmsPtr cms(signature_bio ? d2i_CMS_bio(signature_bio.get(), nullptr) : nullptr);
  if (!cms) return false;
  BioPtr content(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
  if (!content) return false;
  // With no extra certificates passed, the signer's certificate must travel inside the signature.
  // CMS_BINARY keeps the content from line-ending translation, so the digest covers the
  // installer's exact bytes.
  if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1)
    return false;
  SignersPtr signers(CMS_get0_signers(cms.get()));
  // More than one signer is refused even when every one of them verified.
  if (!signers || sk_X509_num(signers.get()) != 1) return false;
  X509* signer = sk_X509_value(signers.get(), 0);
  // A certificate with no extended key usage extension fails here; it does not count as allowed
  // for every use.
  if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) == 0 ||
      (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) == 0)
    return false;
  const std::optional<std::string> name = common_name(signer);
  return name && *name == trust.publisher_name;
}

}  // namespace

// Returns an empty string when the digest call fails. Otherwise each byte becomes two lower-case
// hex digits, high nibble first, so byte 0x3a gives "3a".
std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

bool verify_installer_signature(std::span<const std::uint8_t> content,
                                std::span<const std::uint8_t> signature_der,
                                const UpdateTrust& trust) {
  // A memory buffer's length is an int.
  if (content.size() > 0x7FFFFFFF || signature_der.size() > 0x7FFFFFFF) return false;
  const bool ok = verify(content, signature_der, trust);
  // OpenSSL's error queue is per thread; leave nothing behind for the next user.
  ERR_clear_error();
  return ok;
}

// Returns none when the program's own path is unknown or update-publisher.pem beside it cannot be
// opened. The file is returned whole and unparsed.
std::optional<std::string> shipped_update_anchor() {
  const std::optional<std::string> program = current_program_path();
  if (!program) return std::nullopt;
  std::ifstream in(std::filesystem::path(*program).parent_path() / "update-publisher.pem",
                   std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace brisvel
