/*
 * Makes and checks detached CMS signatures over two byte ranges taken in order. sign_detached
 * streams both ranges into a partial SHA-256 SignedData and adds the signing-certificate-v2
 * attribute before finalizing. It then asks timestamp authorities in turn for a token over the
 * signature value. verify_detached judges the signature and the signer's trust separately.
 * timestamp_query builds the RFC 3161 query, and checked_timestamp_token accepts an answer only
 * once it matches that query.
 */
#include "crypto/cms.h"

#include <openssl/pkcs7.h>
#include <openssl/sha.h>

#include <array>

#include "crypto/openssl_handles.h"

namespace brisvel::crypto {
namespace {

// CMS_PARTIAL keeps the structure open so the signer and attributes can be added before signing;
// CMS_BINARY keeps line endings untranslated, so the bytes are signed as given.
constexpr unsigned int kSignFlags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;

SignFailure system_error(std::string cause) {
  const uint32_t code = take_openssl_error();
  return {SignFailure::Kind::SystemError, code, std::move(cause)};
}

// ESSCertIDv2 of the signer with the default SHA-256: a SEQUENCE of one
// SEQUENCE of one ESSCertIDv2 holding only the hash.
Der signing_certificate_v2(X509* certificate) {
  // A fixed header for a 32-byte hash comes first; the SHA-256 of the signer's DER is appended
  // after it.
  const Der der = der_of(certificate);
  Der value = {0x30, 0x26, 0x30, 0x24, 0x30, 0x22, 0x04, 0x20};
  std::array<uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(der.data(), der.size(), digest.data());
  value.insert(value.end(), digest.begin(), digest.end());
  return value;
}

bool write_all(BIO* bio, std::span<const uint8_t> bytes) {
  // BIO_write takes an int: large ranges go in pieces.
  constexpr size_t kPiece = 1 << 24;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const int length = static_cast<int>(std::min(kPiece, bytes.size() - at));
    if (BIO_write(bio, bytes.data() + at, length) != length) return false;
  }
  return true;
}

std::variant<Der, std::string> ask_authority(const TimestampPost& post,
                                             std::span<const uint8_t> signature_value) {
  const Der query = timestamp_query(signature_value);
  if (query.empty()) return std::string("the timestamp query could not be made");
  auto answer = post(query);
  if (auto* cause = std::get_if<std::string>(&answer)) return std::move(*cause);
  return checked_timestamp_token(query, std::get<std::vector<uint8_t>>(answer));
}

}  // namespace

std::variant<Der, SignFailure> sign_detached(const SigningIdentity& identity,
                                             std::span<const uint8_t> first,
                                             std::span<const uint8_t> second,
                                             std::span<const TimestampPost> authorities) {
  const SigningIdentity::Parts& parts = identity.parts();
  // With no signer or key, CMS_PARTIAL yields an unsigned SignedData already carrying the chain;
  // the signer is added next.
  Cms cms(CMS_sign(nullptr, nullptr, parts.chain.get(), nullptr, kSignFlags));
  if (!cms) return system_error("CMS_sign");
  CMS_SignerInfo* signer = CMS_add1_signer(cms.get(), parts.certificate.get(), parts.key.get(),
                                           EVP_sha256(), kSignFlags);
  if (!signer) return system_error("CMS_add1_signer");
  const Der attribute = signing_certificate_v2(parts.certificate.get());
  // As a signed attribute, the certificate hash is covered by the signature made in CMS_dataFinal.
  if (!CMS_signed_add1_attr_by_NID(signer, NID_id_smime_aa_signingCertificateV2,
                                   V_ASN1_SEQUENCE, attribute.data(),
                                   static_cast<int>(attribute.size())))
    return system_error("signingCertificateV2");
  BIO* data = CMS_dataInit(cms.get(), nullptr);
  if (!data) return system_error("CMS_dataInit");
  // The ranges are streamed one after the other, so no combined copy is made. CMS_dataFinal is
  // skipped if a write fails, and the BIO chain is freed either way.
  const bool written = write_all(data, first) && write_all(data, second);
  const bool finished = written && CMS_dataFinal(cms.get(), data);
  BIO_free_all(data);
  if (!finished) return system_error("CMS_dataFinal");

  if (!authorities.empty()) {
    // The signature value exists only after CMS_dataFinal. The token goes in unsigned, so adding
    // it leaves the signed content unchanged.
    const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(signer);
    if (!value) return system_error("no signature value");
    const std::span<const uint8_t> signature_value(ASN1_STRING_get0_data(value),
                                                   static_cast<size_t>(ASN1_STRING_length(value)));
    std::string causes;
    std::optional<Der> token;
    for (const TimestampPost& post : authorities) {
      auto answer = ask_authority(post, signature_value);
      if (auto* got = std::get_if<Der>(&answer)) {
        token = std::move(*got);
        break;
      }
      causes += (causes.empty() ? "" : "; ") + std::get<std::string>(answer);
    }
    ERR_clear_error();
    if (!token) return SignFailure{SignFailure::Kind::Timestamp, 0, causes};
    if (!CMS_unsigned_add1_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE,
                                       token->data(), static_cast<int>(token->size())))
      return SignFailure{SignFailure::Kind::Failed, take_openssl_error(),
                         "the timestamp could not be added"};
  }
  Der der = encoded(i2d_CMS_ContentInfo, cms.get());
  if (der.empty()) return system_error("i2d_CMS_ContentInfo");
  return der;
}

SignatureCheck verify_detached(std::span<const uint8_t> blob, std::span<const uint8_t> first,
                               std::span<const uint8_t> second, const std::string& trust_store) {
  SignatureCheck check;
  Bio in = memory_bio(blob);
  Cms cms(in ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
  if (!cms) {
    ERR_clear_error();
    return check;
  }
  std::vector<uint8_t> data(first.begin(), first.end());
  data.insert(data.end(), second.begin(), second.end());
  Bio content = memory_bio(data);
  // CMS_NO_SIGNER_CERT_VERIFY skips the chain, so `valid` rests only on the signature and digests.
  check.valid = content && CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                                      CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
  if (!check.valid) {
    ERR_clear_error();
    return check;
  }
  STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
  X509* signer = signers && sk_X509_num(signers) > 0 ? sk_X509_value(signers, 0) : nullptr;
  // The stack is new but its certificates belong to `cms`, so only the stack is freed, and
  // `signer` stays usable while `cms` lives. Only the first signer counts.
  sk_X509_free(signers);
  if (!signer) return check;
  check.signer = simple_display_name(signer);

  Store store(X509_STORE_new());
  StoreContext context(X509_STORE_CTX_new());
  // Carried certificates act as untrusted intermediates; only the default roots and `trust_store`
  // are trusted, and a load failure is merely cleared.
  CertStack carried(CMS_get1_certs(cms.get()));
  if (store && context) {
    X509_STORE_set_default_paths(store.get());
    if (!trust_store.empty()) X509_STORE_load_file(store.get(), trust_store.c_str());
    if (X509_STORE_CTX_init(context.get(), store.get(), signer, carried.get()))
      check.trusted = X509_verify_cert(context.get()) == 1;
  }
  ERR_clear_error();
  return check;
}

Der timestamp_query(std::span<const uint8_t> signature_value) {
  std::array<uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(signature_value.data(), signature_value.size(), digest.data());
  TsReq request(TS_REQ_new());
  TS_MSG_IMPRINT* imprint = TS_MSG_IMPRINT_new();
  X509_ALGOR* algorithm = X509_ALGOR_new();
  Der der;
  // The cert_req flag asks the authority to include its certificate, which checked_timestamp_token
  // needs to verify the token.
  if (request && imprint && algorithm &&
      X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) &&
      TS_MSG_IMPRINT_set_algo(imprint, algorithm) &&
      TS_MSG_IMPRINT_set_msg(imprint, digest.data(), static_cast<int>(digest.size())) &&
      TS_REQ_set_version(request.get(), 1) && TS_REQ_set_msg_imprint(request.get(), imprint) &&
      TS_REQ_set_cert_req(request.get(), 1))
    der = encoded(i2d_TS_REQ, request.get());
  X509_ALGOR_free(algorithm);
  TS_MSG_IMPRINT_free(imprint);
  ERR_clear_error();
  return der;
}

std::variant<Der, std::string> checked_timestamp_token(std::span<const uint8_t> query,
                                                       std::span<const uint8_t> response) {
  if (response.size() > kMaxTimestampResponse) return std::string("the answer is too large");
  const unsigned char* at = query.data();
  TsReq request(d2i_TS_REQ(nullptr, &at, static_cast<long>(query.size())));
  at = response.data();
  TsResp answer(d2i_TS_RESP(nullptr, &at, static_cast<long>(response.size())));
  if (!request || !answer) {
    ERR_clear_error();
    return std::string("the answer is not a timestamp response");
  }
  // The context takes the imprint from the query, so the answer must concern exactly this
  // signature value.
  TsVerify verify(TS_REQ_to_TS_VERIFY_CTX(request.get(), nullptr));
  if (!verify) return std::string("no verify context");
  // Status, version and the imprint of our own query; the token's signature
  // is checked below against the certificate it carries.
  TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_VERSION | TS_VFY_IMPRINT);
  if (TS_RESP_verify_response(verify.get(), answer.get()) != 1) {
    ERR_clear_error();
    return std::string("the timestamp response does not answer the query");
  }
  PKCS7* token = TS_RESP_get_token(answer.get());
  // PKCS7_NOVERIFY checks the signature against the certificate inside the token without judging
  // its chain.
  if (!token || PKCS7_verify(token, nullptr, nullptr, nullptr, nullptr, PKCS7_NOVERIFY) != 1) {
    ERR_clear_error();
    return std::string("the timestamp token's signature does not verify");
  }
  // The token belongs to `answer`, so it is encoded into its own bytes before `answer` is freed.
  Der der = encoded(i2d_PKCS7, token);
  if (der.empty()) return std::string("the timestamp token could not be encoded");
  return der;
}

}  // namespace brisvel::crypto
