/*
 * Builds the plain data the signing command shows: the timestamp server addresses taken from a
 * setting, the pop-up of signature kinds, the numbered certificate list and the texts for import
 * failures. The menus carry the sign_choice numbers that the signing feature compares its answers
 * with. Certificates are numbered from 1 in the order given, so choice k maps back to
 * certificates[k - 1].
 */
#include "app/features/sign/sign_choices.h"

#include <sstream>

#include "i18n/tr.h"

namespace brisvel {
namespace {

// Public RFC 3161 services, asked in this order when the setting names none.
constexpr std::string_view kDefaultAuthorities[] = {
    "http://timestamp.digicert.com",
    "http://timestamp.sectigo.com",
};

// Only the scheme prefix is checked, and case-sensitively, so an address written in capitals is
// dropped.
bool web_address(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

std::vector<std::string> timestamp_addresses(const std::optional<std::string>& setting) {
  std::vector<std::string> addresses;
  if (setting) {
    std::istringstream words(*setting);
    for (std::string word; words >> word;)
      if (web_address(word)) addresses.push_back(word);
  }
  if (addresses.empty())
    for (std::string_view url : kDefaultAuthorities) addresses.emplace_back(url);
  return addresses;
}

// The visible entry stays listed but is disabled when it is not available. The timestamp entry is
// a check mark showing the current setting; choosing it only toggles that setting.
MenuModel signing_kind_menu(bool timestamp, bool visible_available) {
  MenuModel menu;
  menu.items.push_back(menu_choice(
      sign_choice::kInvisible, escape_mnemonics(tr("보이지 않는 서명…", "Invisible signature…"))));
  MenuItem visible = menu_choice(
      sign_choice::kVisible,
      escape_mnemonics(tr("보이는 서명 (넣을 자리를 끌어서 정하기)…",
                          "Visible signature (drag where it goes)…")));
  visible.enabled = visible_available;
  menu.items.push_back(std::move(visible));
  menu.items.push_back(menu_separator());
  MenuItem stamp = menu_choice(
      sign_choice::kTimestamp,
      escape_mnemonics(tr("시간 도장 넣기 (인터넷으로 시간 도장 서버에 서명값의 해시를 보냄)",
                          "Add a timestamp (sends a hash of the signature to a timestamp server)")));
  stamp.checkable = true;
  stamp.checked = timestamp;
  menu.items.push_back(std::move(stamp));
  return menu;
}

MenuModel certificate_menu(const std::vector<StoredCertificate>& certificates) {
  MenuModel menu;
  uint32_t number = 0;
  for (const StoredCertificate& stored : certificates) {
    const crypto::CertificateSummary& s = stored.summary;
    std::string label = s.subject + " \u2014 " + s.issuer + ", " +
                        fill(tr("{}까지", "until {}"), s.valid_until);
    // The number is increased before use, so the first certificate is 1. Example: three
    // certificates give choices 1, 2 and 3, then a separator, then kAddFile.
    menu.items.push_back(menu_choice(++number, escape_mnemonics(label)));
  }
  // The separator is left out when there are no certificates, so the menu then holds only the
  // add-file entry.
  if (!certificates.empty()) menu.items.push_back(menu_separator());
  menu.items.push_back(menu_choice(sign_choice::kAddFile,
                                   escape_mnemonics(tr("인증서 파일 추가…", "Add certificate file…"))));
  return menu;
}

std::string import_error_text(ImportError error) {
  switch (error) {
    case ImportError::WrongPassword: return wrong_certificate_password_text();
    case ImportError::NoKey:
      return std::string(tr("파일에 인증서의 개인 키가 없습니다",
                            "The file holds no private key for its certificate"));
    case ImportError::NotForSigning:
      return std::string(tr("이 인증서로는 지금 서명할 수 없습니다 (만료, 아직 유효하지 않음, 또는 "
                            "서명용이 아님)",
                            "This certificate cannot sign now (expired, not yet valid, or not "
                            "meant for signing)"));
    case ImportError::CannotWrite:
      return std::string(tr("인증서 파일을 보관하지 못했습니다", "Could not keep the certificate file"));
    // Unreadable, and any value not handled above, falls through to the not-a-certificate text.
    case ImportError::Unreadable: break;
  }
  return std::string(tr("인증서 파일(.p12, .pfx)이 아닙니다",
                        "This is not a certificate file (.p12 or .pfx)"));
}

// Shared with the password prompt, so a wrong password reads the same whether the file is being
// imported or is already stored.
std::string wrong_certificate_password_text() {
  return std::string(tr("암호가 맞지 않습니다", "The password is not right"));
}

}  // namespace brisvel
