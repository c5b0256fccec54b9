// Detached CMS signatures over the two byte ranges of a signed PDF: making
// one (with an optional RFC 3161 timestamp) and checking one.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "crypto/certificate.h"

namespace brisvel::crypto {

struct SignFailure {
  enum class Kind {
    Failed,       // nothing more to tell the user
    SystemError,  // the library refused; `code` says why
    Timestamp,    // no authority gave a usable timestamp
  };
  Kind kind = Kind::Failed;
  uint32_t code = 0;
  std::string cause;
};

// Sends a timestamp query (DER) to one authority and returns its answer, or
// why there is none.
using TimestampPost =
    std::function<std::variant<std::vector<uint8_t>, std::string>(const std::vector<uint8_t>&)>;

// The largest timestamp answer taken.
inline constexpr size_t kMaxTimestampResponse = 1 << 20;

// SHA-256, the signer and its chain, the signing-certificate-v2 attribute;
// the data are `first` followed by `second`, never copied together. With
// authorities, each is asked in turn until one gives a token whose status,
// version and message imprint check out; it goes in as an unsigned attribute.
std::variant<Der, SignFailure> sign_detached(const SigningIdentity& identity,
                                             std::span<const uint8_t> first,
                                             std::span<const uint8_t> second,
                                             std::span<const TimestampPost> authorities);

struct SignatureCheck {
  bool valid = false;    // the signature verifies against the data
  bool trusted = false;  // and the signer's chain reaches a trusted root
  std::string signer;    // the signer certificate's display name when valid
};

// Checks `cms` (DER) as a detached signature over `first` followed by
// `second`. Only the signature and the digests decide `valid`; the
// certificate's chain is judged apart, in `trusted`. `trust_store` is a file
// of PEM certificates added to the system's roots (may be empty).
SignatureCheck verify_detached(std::span<const uint8_t> cms, std::span<const uint8_t> first,
                               std::span<const uint8_t> second,
                               const std::string& trust_store = {});

// The pieces of timestamping, visible for their tests: the query for
// `signature_value`, and the token of `response` once it answers `query`.
Der timestamp_query(std::span<const uint8_t> signature_value);
std::variant<Der, std::string> checked_timestamp_token(std::span<const uint8_t> query,
                                                       std::span<const uint8_t> response);

}  // namespace brisvel::crypto
