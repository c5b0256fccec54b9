// A protected copy: a document written again with the standard security
// handler at its strongest (AES-256). qpdf's headers stay in encrypt.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"

namespace brisvel::qpdf {

// `pdf` (unencrypted) written again with AES-256 (revision 6), `password` as
// both the user and the owner password, every permission granted, metadata
// encrypted, a classic cross-reference table and no object streams. The key
// and every initialisation vector are drawn from OpenSSL's generator; a new
// call gives different bytes. Encrypted input is refused: it would keep its
// old key. `refused` is the message the user sees on any failure.
std::variant<Bytes, Failure> encrypt_with_password(std::span<const uint8_t> pdf,
                                                   const std::string& password,
                                                   const Message& refused);

}  // namespace brisvel::qpdf
