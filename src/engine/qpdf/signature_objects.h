// What signing and signature checking read of a document's objects. The
// update that carries a signature is written byte by byte elsewhere; qpdf only
// reads here and serialises the few objects the update rewrites.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/diagnostics.h"

namespace brisvel::qpdf {

// An object the update writes again, serialised.
struct RewrittenObject {
  uint32_t number = 0;
  uint32_t generation = 0;
  std::string body;
  friend bool operator==(const RewrittenObject&, const RewrittenObject&) = default;
};

struct SigningBase {
  bool encrypted = false;
  // qpdf had to repair the file to read it: its last cross-reference section
  // is not one an update can chain to.
  bool damaged = false;
  // The larger of the highest object number and trailer /Size - 1.
  uint32_t highest_object = 0;
  // Trailer entries copied into the update's trailer, serialised; empty when absent.
  std::string root, info, id;
  std::string page;        // the target page as "n g R"
  std::string field_name;  // the first SignatureN no field uses
};

// Reads `pdf` for a signature on page `page` (0-based): the base facts only.
std::variant<SigningBase, Failure> read_signing_base(std::span<const uint8_t> pdf, uint32_t page,
                                                     const Message& refused);

// The objects that must be written again so page `page` lists annotation
// `field_number` and the form lists it as a field with /SigFlags 3, in
// ascending object number.
std::variant<std::vector<RewrittenObject>, Failure> objects_listing_field(
    std::span<const uint8_t> pdf, uint32_t page, uint32_t field_number, const Message& refused);

// `data` through the writer's Flate compression, the bytes of a stream with
// /Filter /FlateDecode; none when compressing fails.
std::optional<std::string> flate_compressed(std::span<const uint8_t> data);

// One signature dictionary as a field's /V names it.
struct SignatureEntry {
  // Object number of the signature dictionary, or of the field when the
  // dictionary is direct: what tells two reports of one signature apart.
  uint32_t identity = 0;
  std::string sub_filter;  // without the slash
  std::optional<std::vector<long long>> byte_range;  // four integers, as written
  std::optional<std::string> contents;                // raw string bytes
  std::optional<std::string> name;                    // decoded as a text string, UTF-8
};

// Every object whose /V is a dictionary, in object order, each signature
// dictionary once. Nothing (not a failure) for a file qpdf cannot read.
std::vector<SignatureEntry> signature_entries(std::span<const uint8_t> pdf);

}  // namespace brisvel::qpdf
