// Checking a downloaded installer (held in memory until it has passed): its SHA-256 digest, and the detached CMS
// signature the publisher makes next to it, against the publisher's own
// certificate that ships with the program (never one from the system's store).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisvel {

// The signer's common name, compared exactly (case and length).
inline constexpr std::string_view kUpdatePublisherName = "brisvel Release Signer";
static_assert(kUpdatePublisherName.size() == 22);

// The SHA-256 digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

struct UpdateTrust {
  // PEM text of the one certificate a signature must lead to: the publisher's
  // root, or the signing certificate itself.
  std::string anchor_pem;
  std::string publisher_name = std::string(kUpdatePublisherName);
  // The time certificates must be valid at; none: now. No timestamp is
  // trusted, so an expired signing certificate fails.
  std::optional<std::time_t> at;
};

// True when `signature_der` is a detached CMS signature over `content` by a
// certificate that leads to the anchor, is valid at the time, is meant for
// code signing and names the publisher. Revocation is not checked.
bool verify_installer_signature(std::span<const std::uint8_t> content,
                                std::span<const std::uint8_t> signature_der,
                                const UpdateTrust& trust);

// The publisher certificate shipped beside the program, or none.
std::optional<std::string> shipped_update_anchor();

}  // namespace brisvel
