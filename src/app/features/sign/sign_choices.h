// What the "Sign with a certificate" command offers, as plain data: the
// pop-up of kinds, the certificate list and the texts of its refusals.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/menu_model.h"
#include "platform/signing_store.h"

namespace brisvel {

namespace sign_choice {
inline constexpr uint32_t kInvisible = 1, kVisible = 2, kTimestamp = 3;
// In the certificate list: the first certificate is 1, adding a file is this.
inline constexpr uint32_t kAddFile = 1000;
}  // namespace sign_choice

// The timestamp authorities: the addresses of the setting (one per line or
// blank-separated; http and https only), else the built-in two.
std::vector<std::string> timestamp_addresses(const std::optional<std::string>& setting);

MenuModel signing_kind_menu(bool timestamp, bool visible_available);
// "Subject — issuer, until 2027-01-31" per certificate, then "Add certificate file…".
MenuModel certificate_menu(const std::vector<StoredCertificate>& certificates);

std::string import_error_text(ImportError error);
std::string wrong_certificate_password_text();

}  // namespace brisvel
