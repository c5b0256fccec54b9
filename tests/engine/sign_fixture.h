// Certificates made by the tests: a CA, signers of every kind the certificate
// filter tells apart and a timestamp authority, with a responder that answers
// timestamp queries in process or over a loopback HTTP port. Nothing reaches
// the network.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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
  std::string extended_key_usage;                              // "" for none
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

// An HTTP server on 127.0.0.1 that answers each POST with timestamp_response
// for the body; serves until destroyed.
class LoopbackTimestampServer {
 public:
  explicit LoopbackTimestampServer(TestCertificate tsa);
  ~LoopbackTimestampServer();
  std::string url() const;
  int requests() const { return requests_; }

 private:
  void serve();
  TestCertificate tsa_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace brisvel::testing
