/*
 * Builds an in-memory OpenSSL certificate set for the signing tests. It makes a self-signed RSA
 * CA, leaf certificates signed by it with chosen validity and key usages, PKCS#12 bundles of a
 * leaf with the CA, and RFC 3161 timestamp responses. Each certificate is created by
 * new_certificate, extended by add_extension and signed. finish then turns it into PEM and DER
 * plus a shared key. Later calls re-parse the PEM with read_cert whenever they need an X509 object
 * again.
 */
#include "sign_fixture.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace brisvel::testing {

// Owns the EVP_PKEY. Copies of a TestCertificate share one TestKey, which frees the key once the
// last copy is gone.
struct TestKey {
  EVP_PKEY* key = nullptr;
  ~TestKey() { EVP_PKEY_free(key); }
};

namespace {

std::shared_ptr<TestKey> new_key() {
  auto key = std::make_shared<TestKey>();
  // A fresh 2048-bit RSA key per call, so every certificate has its own key.
  key->key = EVP_RSA_gen(2048);
  if (!key->key) throw std::runtime_error("no RSA key");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Setting issuer and subject lets values such as "hash" and authority identifiers be computed.
  // The nodb context means values cannot refer to config sections.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) throw std::runtime_error("bad extension " + value);
  // X509_add_ext keeps its own copy, so the local extension is freed.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Returns a new X509 that the caller must free, or null if the PEM does not parse.
X509* read_cert(const TestCertificate& certificate) {
  BIO* in = BIO_new_mem_buf(certificate.pem.data(), static_cast<int>(certificate.pem.size()));
  X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  return cert;
}

// Takes ownership of `cert` and frees it after writing it out as both PEM and DER.
TestCertificate finish(X509* cert, std::shared_ptr<TestKey> key) {
  TestCertificate made{std::move(key), {}, {}};
  BIO* out = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(out, cert);
  char* data = nullptr;
  const long length = BIO_get_mem_data(out, &data);
  made.pem.assign(data, static_cast<size_t>(length));
  BIO_free(out);
  unsigned char* der = nullptr;
  const int der_length = i2d_X509(cert, &der);
  made.der.assign(der, der + der_length);
  OPENSSL_free(der);
  X509_free(cert);
  return made;
}

X509* new_certificate(const std::string& name, long serial, EVP_PKEY* key, long from_days,
                      long to_days) {
  X509* cert = X509_new();
  // Version 2 is X.509 v3, since the field counts from zero.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Validity offsets are in days from now, converted to seconds. The caller sets the issuer and
  // signs.
  X509_gmtime_adj(X509_getm_notBefore(cert), from_days * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert), to_days * 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* subject = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  return cert;
}

}  // namespace

TestAuthority::TestAuthority() {
  auto key = new_key();
  // Valid from two days ago for 3650 days.
  X509* cert = new_certificate("Brisvel Test CA", 1, key->key, -2, 3650);
  X509_set_issuer_name(cert, X509_get_subject_name(cert));
  add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(cert, cert, NID_subject_key_identifier, "hash");
  X509_sign(cert, key->key, EVP_sha256());
  ca_ = finish(cert, key);
}

TestCertificate TestAuthority::issue(const SignerOptions& options) const {
  // This counter is shared by every authority and every call, so the first leaf gets serial 101
  // and each later leaf a new one.
  static long serial = 100;
  auto key = new_key();
  X509* cert =
      new_certificate(options.name, ++serial, key->key, options.valid_from_days, options.valid_to_days);
  X509* issuer = read_cert(ca_);
  X509_set_issuer_name(cert, X509_get_subject_name(issuer));
  add_extension(cert, issuer, NID_basic_constraints, "CA:FALSE");
  if (!options.key_usage.empty()) add_extension(cert, issuer, NID_key_usage, options.key_usage);
  // timestamping takes precedence over extended_key_usage.
  if (options.timestamping)
    add_extension(cert, issuer, NID_ext_key_usage, "critical,timeStamping");
  else if (!options.extended_key_usage.empty())
    add_extension(cert, issuer, NID_ext_key_usage, options.extended_key_usage);
  X509_sign(cert, ca_.key->key, EVP_sha256());
  X509_free(issuer);
  return finish(cert, key);
}

std::vector<uint8_t> TestAuthority::pkcs12(const TestCertificate& leaf,
                                           const std::string& password) const {
  X509* cert = read_cert(leaf);
  STACK_OF(X509)* extra = sk_X509_new_null();
  sk_X509_push(extra, read_cert(ca_));
  // Zeros select OpenSSL's default algorithms, iteration count and MAC. The CA certificate goes in
  // as an extra certificate.
  PKCS12* p12 = PKCS12_create(password.c_str(), "signer", leaf.key->key, cert, extra, 0, 0, 0,
                              0, 0);
  unsigned char* der = nullptr;
  const int length = i2d_PKCS12(p12, &der);
  std::vector<uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  PKCS12_free(p12);
  // Frees the CA copy that was pushed onto the stack.
  sk_X509_pop_free(extra, X509_free);
  X509_free(cert);
  return bytes;
}

namespace {

// Serial callback for responses, so the first response gets serial 2.
ASN1_INTEGER* next_serial(TS_RESP_CTX*, void*) {
  static long serial = 1;
  ASN1_INTEGER* value = ASN1_INTEGER_new();
  ASN1_INTEGER_set(value, ++serial);
  return value;
}

}  // namespace

std::vector<uint8_t> timestamp_response(const TestCertificate& tsa,
                                        const std::vector<uint8_t>& query) {
  TS_RESP_CTX* context = TS_RESP_CTX_new();
  X509* cert = read_cert(tsa);
  TS_RESP_CTX_set_signer_cert(context, cert);
  TS_RESP_CTX_set_signer_key(context, tsa.key->key);
  TS_RESP_CTX_set_signer_digest(context, EVP_sha256());
  // The responder signs with the TSA key using SHA-256 under this default policy. add_md makes it
  // accept only SHA-256 message imprints.
  ASN1_OBJECT* policy = OBJ_txt2obj("1.2.3.4.1", 1);
  TS_RESP_CTX_set_def_policy(context, policy);
  TS_RESP_CTX_add_md(context, EVP_sha256());
  TS_RESP_CTX_set_serial_cb(context, next_serial, nullptr);
  BIO* in = BIO_new_mem_buf(query.data(), static_cast<int>(query.size()));
  TS_RESP* response = TS_RESP_create_response(context, in);
  std::vector<uint8_t> bytes;
  // If no response could be built, the result is an empty vector.
  if (response) {
    unsigned char* der = nullptr;
    const int length = i2d_TS_RESP(response, &der);
    bytes.assign(der, der + length);
    OPENSSL_free(der);
  }
  TS_RESP_free(response);
  BIO_free(in);
  ASN1_OBJECT_free(policy);
  X509_free(cert);
  TS_RESP_CTX_free(context);
  return bytes;
}

std::vector<uint8_t> rejected_timestamp_response() {
  // A response that holds only a rejection status and no token.
  TS_RESP* response = TS_RESP_new();
  TS_STATUS_INFO* status = TS_STATUS_INFO_new();
  TS_STATUS_INFO_set_status(status, TS_STATUS_REJECTION);
  TS_RESP_set_status_info(response, status);
  unsigned char* der = nullptr;
  const int length = i2d_TS_RESP(response, &der);
  std::vector<uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  TS_STATUS_INFO_free(status);
  TS_RESP_free(response);
  return bytes;
}

}  // namespace brisvel::testing
