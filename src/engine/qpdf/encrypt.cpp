#include "engine/qpdf/encrypt.h"

#include "engine/qpdf/qpdf_access.h"

#include <qpdf/QUtil.hh>
#include <qpdf/RandomDataProvider.hh>

#include <openssl/rand.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace brisvel::qpdf {
namespace {

// qpdf draws the file key and the initialisation vectors through this. A
// failing generator throws, which the guard turns into the user's message:
// no copy is ever written with a weak key.
class OpenSslRandom final : public RandomDataProvider {
 public:
  void provideRandomData(unsigned char* data, size_t len) override {
    while (len > 0) {
      const int chunk = static_cast<int>(std::min<size_t>(len, 1 << 20));
      if (RAND_bytes(data, chunk) != 1)
        throw std::runtime_error("the random generator failed");
      data += chunk;
      len -= static_cast<size_t>(chunk);
    }
  }
};

void use_openssl_random() {
  static OpenSslRandom provider;
  static std::once_flag registered;
  std::call_once(registered, [] { QUtil::setRandomDataProvider(&provider); });
}

}  // namespace

std::variant<Bytes, Failure> encrypt_with_password(std::span<const uint8_t> pdf,
                                                   const std::string& password,
                                                   const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    // qpdf reads the password as a C string: a NUL would cut it short.
    if (password.find('\0') != std::string::npos)
      return Failure{refused, "the password holds a NUL character"};
    use_openssl_random();
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is still encrypted"};
    QPDFWriter writer(*document);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setLinearization(false);
    writer.setDecodeLevel(qpdf_dl_none);
    // No forcePDFVersion here: forcing a version below what AES-256 needs
    // makes qpdf drop the encryption without a word. qpdf raises the header
    // to 1.7 with the extension level that names AES-256 itself.
    writer.setR6EncryptionParameters(password.c_str(), password.c_str(),
                                     /*allow_accessibility=*/true, /*allow_extract=*/true,
                                     /*allow_assemble=*/true, /*allow_annotate_and_form=*/true,
                                     /*allow_form_filling=*/true, /*allow_modify_other=*/true,
                                     qpdf_r3p_full, /*encrypt_metadata=*/true);
    writer.write();
    return written_bytes(writer);
  });
}

}  // namespace brisvel::qpdf
