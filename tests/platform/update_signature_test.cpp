/*
 * Checks the installer checks: sha256_hex gives lowercase hex, and verify_installer_signature
 * weighs a detached signature against the anchor certificate, publisher name and check time held
 * in UpdateTrust. TestPublisher issues certificates under its own root and signs with them by the
 * index issue returns. The cases show rejection of changed content, a name differing by a dot or
 * by case, a certificate outside its validity or not for code signing, a foreign root, and missing
 * or malformed signatures.
 */
#include "platform/update_signature.h"

#include <gtest/gtest.h>

#include "platform/test_publisher.h"

namespace brisvel {
namespace {

using testing::bytes_of;
using testing::TestPublisher;

// A std::string copy lets cases build near-miss names such as kName plus a dot.
const std::string kName(kUpdatePublisherName);

TEST(UpdateSignature, Sha256IsLowerCaseHex) {
  EXPECT_EQ(sha256_hex(bytes_of("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The known SHA-256 digests of "abc" and of empty input.
  EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(UpdateSignature, OnlyThePublisherUnderThePinnedCertificatePasses) {
  TestPublisher publisher;
  TestPublisher stranger("Another Root");
  const auto content = bytes_of("#!/bin/sh\necho installing\n");
  // The third member is the time to check at; the next test shows nullopt rejecting an expired
  // certificate that a past time accepts.
  const UpdateTrust trust{publisher.root_pem(), kName, std::nullopt};

  // The two numbers bound the certificate's validity in seconds from now, so expired ended a day
  // ago and not_yet begins in a day; false in the fourth place gives a certificate not meant for
  // code signing.
  const size_t good = publisher.issue({kName});
  const size_t dotted = publisher.issue({kName + "."});
  const size_t lower = publisher.issue({"brisvel release signer"});
  const size_t expired = publisher.issue({kName, -3 * 86400, -86400});
  const size_t not_yet = publisher.issue({kName, 86400, 3 * 86400});
  const size_t mail = publisher.issue({kName, -3600, 86400, false});
  const size_t impostor = stranger.issue({kName});

  auto tampered = content;
  // Flipping the lowest bit of a single byte must already fail the digest check.
  tampered[3] ^= 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> signature;
    std::vector<std::uint8_t> content;
    bool ok;
  } cases[] = {
      {"valid", publisher.sign(good, content), content, true},
      {"tampered content", publisher.sign(good, content), tampered, false},
      {"another name", publisher.sign(dotted, content), content, false},
      {"name in another case", publisher.sign(lower, content), content, false},
      {"expired", publisher.sign(expired, content), content, false},
      {"not yet valid", publisher.sign(not_yet, content), content, false},
      {"not for code signing", publisher.sign(mail, content), content, false},
      {"another root", stranger.sign(impostor, content), content, false},
      {"no signature", {}, content, false},
      {"garbage", bytes_of("not a signature"), content, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(verify_installer_signature(c.content, c.signature, trust), c.ok) << c.name;

  // A flipped byte inside the signature itself.
  auto broken = publisher.sign(good, content);
  broken[broken.size() - 5] ^= 0x40;
  EXPECT_FALSE(verify_installer_signature(content, broken, trust));
}

TEST(UpdateSignature, TheAnchorMayBeTheSigningCertificateAndTimeMatters) {
  TestPublisher publisher;
  const auto content = bytes_of("payload");
  const size_t expired = publisher.issue({kName, -3 * 86400, -86400});
  const auto signature = publisher.sign(expired, content);
  // The expired signing certificate itself is the anchor, so only its validity window and the
  // check time decide.
  UpdateTrust pinned{publisher.certificate_pem(expired), kName, std::nullopt};
  EXPECT_FALSE(verify_installer_signature(content, signature, pinned));
  // Checked at a time inside its validity, the same signature passes.
  pinned.at = std::time(nullptr) - 2 * 86400;
  EXPECT_TRUE(verify_installer_signature(content, signature, pinned));
  // No anchor at all trusts nothing.
  EXPECT_FALSE(verify_installer_signature(content, signature, UpdateTrust{"", kName, pinned.at}));
}

}  // namespace
}  // namespace brisvel
