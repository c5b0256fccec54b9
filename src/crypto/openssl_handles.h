// Owners of OpenSSL objects and what this folder's sources share about them.
// Only files in this folder include it.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "crypto/certificate.h"

namespace brisvel::crypto {

template <auto Free>
struct Freer {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

using Bio = std::unique_ptr<BIO, Freer<BIO_free_all>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Freer<CMS_ContentInfo_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Freer<X509_free>>;
using Store = std::unique_ptr<X509_STORE, Freer<X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX_free>>;
using Pkcs12 = std::unique_ptr<PKCS12, Freer<PKCS12_free>>;
using TsReq = std::unique_ptr<TS_REQ, Freer<TS_REQ_free>>;
using TsResp = std::unique_ptr<TS_RESP, Freer<TS_RESP_free>>;
using TsVerify = std::unique_ptr<TS_VERIFY_CTX, Freer<TS_VERIFY_CTX_free>>;

inline void free_cert_stack(STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); }
using CertStack = std::unique_ptr<STACK_OF(X509), Freer<free_cert_stack>>;

struct SigningIdentity::Parts {
  Key key;
  Cert certificate;
  CertStack chain;  // without the signer, in chain order
  std::string thumbprint;
  std::string display_name;
};

// A read-only memory BIO over `bytes`.
inline Bio memory_bio(std::span<const uint8_t> bytes) {
  return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The DER of `object` through its i2d_ function; empty when it cannot be encoded.
template <typename Encode, typename Object>
Der encoded(Encode encode, Object* object) {
  const int length = encode(object, nullptr);
  if (length <= 0) return {};
  Der der(static_cast<size_t>(length));
  unsigned char* out = der.data();
  encode(object, &out);
  return der;
}

inline Der der_of(X509* certificate) { return encoded(i2d_X509, certificate); }
// First non-empty of the subject's CN, OU, O, e-mail, the alternative name's
// e-mail, else the first name entry; at most 255 UTF-16 units.
std::string simple_display_name(X509* certificate);
std::string issuer_display_name(X509* certificate);

// OpenSSL's most recent error code, or 0; the queue is emptied.
uint32_t take_openssl_error();

}  // namespace brisvel::crypto
