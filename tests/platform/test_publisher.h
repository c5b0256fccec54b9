// Certificates and detached signatures made by the tests themselves with
// OpenSSL: a root, publishers under it, and signatures over given bytes. No
// key is ever committed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace brisvel::testing {

struct TestCertificateSpec {
  std::string common_name;
  // Validity in seconds from now.
  long not_before = -3600, not_after = 86400;
  bool code_signing = true;  // the extended key usage; false gives e-mail protection
};

class TestPublisher {
 public:
  // A self-signed root named `root_name`.
  explicit TestPublisher(const std::string& root_name = "Test Root");
  ~TestPublisher();
  TestPublisher(const TestPublisher&) = delete;
  TestPublisher& operator=(const TestPublisher&) = delete;

  std::string root_pem() const;
  // Issues a signing certificate under the root; returns its index.
  size_t issue(const TestCertificateSpec& spec);
  std::string certificate_pem(size_t signer) const;
  // A detached DER signature over `content` by the signer, with its certificate inside.
  std::vector<std::uint8_t> sign(size_t signer, std::span<const std::uint8_t> content) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::vector<std::uint8_t> bytes_of(std::string_view text);

}  // namespace brisvel::testing
