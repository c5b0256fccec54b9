/*
 * Builds a throwaway certificate chain with OpenSSL for the signature tests. Each TestPublisher
 * creates a self-signed CA root once, and `issue` adds end certificates signed by that root, each
 * with a fresh P-256 key. `sign` gives a detached CMS signature in DER over given bytes, with the
 * signer's certificate inside. The shared State owns every key and certificate and frees them with
 * the publisher. OpenSSL failures surface as std::runtime_error through check.
 */
#include "platform/test_publisher.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace brisvel::testing {
namespace {

// Turns a failed OpenSSL step into an exception whose text names the step, so a test fails with a
// readable reason.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// A key and its certificate as raw OpenSSL pointers, freed only by the destructor of
// TestPublisher::State.
struct Signer {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
};

// Adds one X.509 v3 extension given in OpenSSL's text form. The context names both issuer and
// subject for extensions that refer to them. X509_add_ext adds a copy, so the local extension is
// freed afterwards.
void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// Creates a key and a certificate for it, signed by issuer or self-signed when issuer is null; ca
// chooses CA extensions over end-entity ones.
Signer make(const TestCertificateSpec& spec, const Signer* issuer, long serial, bool ca) {
  Signer made;
  made.key = EVP_EC_gen("P-256");
  check(made.key != nullptr, "key");
  made.certificate = X509_new();
  X509* c = made.certificate;
  // The version value 2 means X.509 v3, which the extensions need.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  // Validity bounds are offsets in seconds from now, so a negative not_before lies in the past.
  X509_gmtime_adj(X509_getm_notBefore(c), spec.not_before);
  X509_gmtime_adj(X509_getm_notAfter(c), spec.not_after);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(spec.common_name.c_str()), -1,
                             -1, 0);
  // A self-signed certificate is its own issuer, both in name and in the key that signs it below.
  X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer->certificate) : name);
  X509_set_pubkey(c, made.key);
  X509* issuer_certificate = issuer ? issuer->certificate : c;
  if (ca) {
    add_extension(c, issuer_certificate, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(c, issuer_certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(c, issuer_certificate, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(c, issuer_certificate, NID_key_usage, "critical,digitalSignature");
    // The extended key usage is either code signing or e-mail protection, so a test can offer a
    // certificate meant for another purpose.
    add_extension(c, issuer_certificate, NID_ext_key_usage,
                  spec.code_signing ? "codeSigning" : "emailProtection");
  }
  check(X509_sign(c, issuer ? issuer->key : made.key, EVP_sha256()) > 0, "sign");
  return made;
}

// Writes the certificate as PEM into a memory BIO. The text is copied out before the BIO is freed,
// because data points into the BIO's buffer.
std::string pem_of(X509* certificate) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, certificate);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(length));
  BIO_free(bio);
  return text;
}

}  // namespace

// The vector index of signers is the number that issue hands out.
struct TestPublisher::State {
  Signer root;
  std::vector<Signer> signers;
  ~State() {
    for (Signer* s : {&root}) {
      EVP_PKEY_free(s->key);
      X509_free(s->certificate);
    }
    for (Signer& s : signers) {
      EVP_PKEY_free(s.key);
      X509_free(s.certificate);
    }
  }
};

TestPublisher::TestPublisher(const std::string& root_name) : state_(std::make_unique<State>()) {
  // The root is valid from two hours ago for ten days (10 * 86400 seconds), and serial 1 is kept
  // for it.
  state_->root = make({root_name, -7200, 10 * 86400, true}, nullptr, 1, true);
}

TestPublisher::~TestPublisher() = default;

std::string TestPublisher::root_pem() const { return pem_of(state_->root.certificate); }

size_t TestPublisher::issue(const TestCertificateSpec& spec) {
  // Serials of issued certificates start at 2, so none repeats the root's serial; the index
  // returned is the new last slot.
  state_->signers.push_back(make(spec, &state_->root, long(state_->signers.size() + 2), false));
  return state_->signers.size() - 1;
}

std::string TestPublisher::certificate_pem(size_t signer) const {
  return pem_of(state_->signers.at(signer).certificate);
}

std::vector<std::uint8_t> TestPublisher::sign(size_t signer,
                                              std::span<const std::uint8_t> content) const {
  const Signer& s = state_->signers.at(signer);
  BIO* data = BIO_new_mem_buf(content.data(), int(content.size()));
  // CMS_DETACHED leaves the content out of the signature, so a verifier needs the bytes
  // separately. CMS_BINARY signs them as given, with no line-ending conversion.
  CMS_ContentInfo* cms =
      CMS_sign(s.certificate, s.key, nullptr, data, CMS_BINARY | CMS_DETACHED);
  check(cms != nullptr, "cms");
  unsigned char* der = nullptr;
  // i2d allocates the DER buffer; it is copied into the vector and then released with
  // OPENSSL_free.
  const int length = i2d_CMS_ContentInfo(cms, &der);
  check(length > 0, "der");
  std::vector<std::uint8_t> out(der, der + length);
  OPENSSL_free(der);
  CMS_ContentInfo_free(cms);
  BIO_free(data);
  return out;
}

// Copies the bytes of the text unchanged, with no terminator added.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace brisvel::testing
