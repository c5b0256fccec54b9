#include "engine/qpdf/qpdf.h"

#include "engine/qpdf/qpdf_access.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace brisvel::qpdf {
namespace {

// Whether `stream` matches, deciding by its dictionary before decoding it.
bool matches(QPDFObjectHandle stream, const StreamMatch& match) {
  QPDFObjectHandle dict = stream.getDict();
  // Images and forms have a subtype, an embedded TrueType program never:
  // they are passed over without being decoded.
  if (dict.hasKey("/Subtype")) return false;
  QPDFObjectHandle length1 = dict.getKey("/Length1");
  if (length1.isInteger()) {
    if (length1.getIntValue() != static_cast<long long>(match.length)) return false;
  } else {
    QPDFObjectHandle stored = dict.getKey("/Length");
    if (!stored.isInteger() || stored.getIntValue() < 0 ||
        static_cast<unsigned long long>(stored.getIntValue()) > match.length)
      return false;
  }
  std::shared_ptr<Buffer> data;
  try {
    data = stream.getStreamData(qpdf_dl_generalized);
  } catch (const std::exception&) {
    return false;  // a filter qpdf cannot undo: not a stream this program wrote
  }
  if (!data || data->getSize() != match.length) return false;
  return match.same_bytes(std::span<const uint8_t>(data->getBuffer(), data->getSize()));
}

bool contains_matching_stream(QPDF& document, const StreamMatch& match) {
  for (QPDFObjectHandle& object : document.getAllObjects())
    if (object.isStream() && matches(object, match)) return true;
  return false;
}

}  // namespace

std::variant<ReplacedStreams, Failure> replace_matching_streams(
    std::span<const uint8_t> pdf, const StreamMatch& match, std::span<const uint8_t> replacement,
    const Message& refused) {
  return guarded(refused, [&]() -> std::variant<ReplacedStreams, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    ReplacedStreams result;
    const std::string content(replacement.begin(), replacement.end());
    for (QPDFObjectHandle& object : document->getAllObjects()) {
      if (!object.isStream() || !matches(object, match)) continue;
      // Null filter and parameters: the content is stored as given, and the
      // writer compresses it.
      object.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      object.getDict().replaceKey("/Length1",
                                  QPDFObjectHandle::newInteger(static_cast<long long>(content.size())));
      ++result.count;
    }
    if (result.count == 0) return result;
    QPDFWriter writer(*document);
    writer.setOutputMemory();
    writer.setLinearization(false);
    // Other streams pass as they are: decoding and compressing them again
    // would cost time and change nothing a reader sees.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    result.pdf = written_bytes(writer);
    return result;
  });
}

std::optional<bool> contains_matching_stream(const std::filesystem::path& path,
                                             const StreamMatch& match) {
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processFile(path.c_str());
    return contains_matching_stream(document, match);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<bool> contains_matching_stream(std::span<const uint8_t> pdf,
                                             const StreamMatch& match) {
  try {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    return contains_matching_stream(*document, match);
  } catch (...) {
    return std::nullopt;
  }
}

bool uses_object_streams(const std::filesystem::path& path) {
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    // Only the cross-reference data is wanted: a damaged file is not scanned
    // whole to rebuild it, it is simply taken as one without object streams.
    document.setAttemptRecovery(false);
    document.processFile(path.c_str());
    for (const auto& [object, entry] : document.getXRefTable())
      if (entry.getType() == 2) return true;  // type 2: in an object stream
  } catch (...) {
    // Unreadable to qpdf: the save keeps PDFium's classic form.
  }
  return false;
}

std::variant<Bytes, Failure> write_with_object_streams(std::span<const uint8_t> pdf,
                                                       const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is encrypted"};
    QPDFWriter writer(*document);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setLinearization(false);
    // Streams pass as PDFium wrote them: decoding and compressing again would
    // cost time and change nothing a reader sees.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    return written_bytes(writer);
  });
}

std::variant<Bytes, Failure> rewrite_reachable_objects(std::span<const uint8_t> pdf,
                                                       const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document))
      return Failure{refused, "qpdf: the document is encrypted"};
    return reachable_objects_written(*document);
  });
}

}  // namespace brisvel::qpdf
