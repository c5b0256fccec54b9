// What every file of engine/qpdf/ shares to reach qpdf the same way: one
// guard that turns whatever qpdf throws into a Failure, documents read from
// memory with warnings kept quiet, and the writer's output as bytes. Only
// files in this folder include it: qpdf's headers stay behind the folder.
#pragma once

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"

namespace brisvel::qpdf {

// Runs `body`, turning anything qpdf (or the allocator) throws into a Failure
// with `message` for the user and the exception's text as the cause.
template <typename Body, typename Result = std::invoke_result_t<Body>>
inline Result guarded(const Message& message, Body&& body) {
  try {
    return body();
  } catch (const QPDFExc& e) {
    return Failure{message, std::string("qpdf: ") + e.what()};
  } catch (...) {
    return Failure{message, exception_cause(std::current_exception())};
  }
}

// A document read from memory, with warnings kept to itself: qpdf would
// otherwise print them on standard error.
inline std::unique_ptr<QPDF> read_memory(std::span<const uint8_t> pdf) {
  auto document = std::make_unique<QPDF>();
  document->setSuppressWarnings(true);
  document->processMemoryFile("document", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  return document;
}

inline Bytes written_bytes(QPDFWriter& writer) {
  const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
  const uint8_t* begin = written->getBuffer();
  return Bytes(begin, begin + written->getSize());
}

// The document with only the objects reachable from the trailer (what a
// redaction cut loose does not reach the file), a classic cross-reference
// table, no object streams, and an ID that the same input always gives.
inline Bytes reachable_objects_written(QPDF& document) {
  QPDFWriter writer(document);
  writer.setOutputMemory();
  // Without object streams qpdf writes a classic cross-reference table.
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.setLinearization(false);
  writer.setPreserveUnreferencedObjects(false);
  writer.setDeterministicID(true);
  writer.write();
  return written_bytes(writer);
}

inline bool encrypted(QPDF& document) {
  return document.isEncrypted() || document.getTrailer().getKey("/Encrypt").isDictionary();
}

}  // namespace brisvel::qpdf
