// Certificates made by the tests: a CA, signers of every kind the certificate
// filter tells apart and a timestamp authority with its answers to queries.
// Nothing reaches the network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brisvel::testing {

struct TestKey;

// A certificate with its key.
struct TestCertificate {
  std::shared_ptr<TestKey> key;
  std::string pem;  // the certificate alone
  std::vector<uint8_t> der;
};

struct SignerOptions {
  std::string name = "Test Signer";
  long valid_from_days = -1;  // relative to now
  long valid_to_days = 365;
  std::string key_usage = "digitalSignature,nonRepudiation";  // "" for none
  std::string extended_key_usage = "";                         // "" for none
  bool timestamping = false;  // a critical timeStamping purpose instead
};

class TestAuthority {
 public:
  TestAuthority();  // a self-signed CA
  const TestCertificate& ca() const { return ca_; }
  TestCertificate issue(const SignerOptions& options) const;
  // A PKCS#12 file of `leaf`, its key and the CA, protected by `password`.
  std::vector<uint8_t> pkcs12(const TestCertificate& leaf, const std::string& password) const;

 private:
  TestCertificate ca_;
};

// The answer an RFC 3161 authority signed with `tsa` gives to `query`.
std::vector<uint8_t> timestamp_response(const TestCertificate& tsa,
                                        const std::vector<uint8_t>& query);
// A "rejection" answer.
std::vector<uint8_t> rejected_timestamp_response();

}  // namespace brisvel::testing
