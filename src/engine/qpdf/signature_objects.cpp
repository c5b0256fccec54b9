/*
 * Reads what a signature added as an incremental update needs from an existing PDF, and gives the
 * text of the objects that update must replace. read_signing_base returns the trailer's /Root,
 * /Info and /ID and the target page as PDF text, plus the highest object number and a free field
 * name. objects_listing_field rewrites the page's /Annots and the form's /Fields to name a given
 * field object. Every function reads the PDF from memory afresh and shares no state;
 * flate_compressed deflates bytes, and signature_entries lists the signature values a document
 * holds, turning any failure into an empty result.
 */
#include "engine/qpdf/signature_objects.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/qpdf/qpdf_access.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

namespace brisvel::qpdf {
namespace {

// Walks a /Fields or /Kids array depth-first, collecting each partial name /T; items that are not
// dictionaries are skipped.
void collect_field_names(QPDFObjectHandle fields, std::set<std::string>& names,
                         std::set<QPDFObjGen>& visited) {
  if (!fields.isArray()) return;
  for (int i = 0; i < fields.getArrayNItems(); ++i) {
    QPDFObjectHandle field = fields.getArrayItem(i);
    if (!field.isDictionary()) continue;
    // A form whose kids lead back up would otherwise never end.
    if (field.isIndirect() && !visited.insert(field.getObjGen()).second) continue;
    if (QPDFObjectHandle name = field.getKey("/T"); name.isString())
      names.insert(name.getUTF8Value());
    collect_field_names(field.getKey("/Kids"), names, visited);
  }
}

std::string next_signature_name(QPDFObjectHandle root) {
  std::set<std::string> names;
  std::set<QPDFObjGen> visited;
  if (QPDFObjectHandle form = root.getKey("/AcroForm"); form.isDictionary())
    collect_field_names(form.getKey("/Fields"), names, visited);
  // Returns the first "SignatureN" from N = 1 not yet used: with Signature1 and Signature3 present
  // it gives Signature2.
  for (int n = 1;; ++n)
    if (std::string name = "Signature" + std::to_string(n); !names.contains(name)) return name;
}

QPDFObjectHandle page_of(QPDF& document, uint32_t page) {
  const std::vector<QPDFObjectHandle>& pages = document.getAllPages();
  // An index past the last page gives null, which the callers refuse through their isDictionary
  // checks.
  if (page >= pages.size()) return QPDFObjectHandle::newNull();
  return pages[page];
}

// Appends `item` to `owner`'s array `key`: an array object of its own is
// changed (and kept for rewriting), a direct or missing one is changed in
// `owner`, which the caller rewrites.
void append_to_list(QPDFObjectHandle owner, const char* key, QPDFObjectHandle item,
                    std::map<QPDFObjGen, QPDFObjectHandle>& rewritten) {
  QPDFObjectHandle list = owner.getKey(key);
  // An indirect array is changed in place and rewritten as its own object, leaving `owner`
  // untouched.
  if (list.isArray() && list.isIndirect()) {
    list.appendItem(item);
    rewritten[list.getObjGen()] = list;
    return;
  }
  // A direct array is copied before the append, so the change reaches `owner` only through
  // replaceKey; a missing or non-array value is replaced by a new one-item array.
  QPDFObjectHandle copy = list.isArray() ? list.shallowCopy() : QPDFObjectHandle::newArray();
  copy.appendItem(item);
  owner.replaceKey(key, copy);
}

std::optional<std::string> string_value(QPDFObjectHandle object) {
  if (!object.isString()) return std::nullopt;
  return object.getStringValue();
}

// Anything but exactly four integers gives nullopt, so a /ByteRange holding a real number is
// treated as absent.
std::optional<std::vector<long long>> four_integers(QPDFObjectHandle object) {
  if (!object.isArray() || object.getArrayNItems() != 4) return std::nullopt;
  std::vector<long long> values;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = object.getArrayItem(i);
    if (!item.isInteger()) return std::nullopt;
    values.push_back(item.getIntValue());
  }
  return values;
}

}  // namespace

std::variant<SigningBase, Failure> read_signing_base(std::span<const uint8_t> pdf, uint32_t page,
                                                     const Message& refused) {
  return guarded(refused, [&]() -> std::variant<SigningBase, Failure> {
    auto document = read_memory(pdf);
    SigningBase base;
    // An encrypted document gives a base with only `encrypted` set rather than a Failure, leaving
    // the decision to the caller.
    if (encrypted(*document)) {
      base.encrypted = true;
      return base;
    }
    QPDFObjectHandle trailer = document->getTrailer();
    QPDFObjectHandle root = trailer.getKey("/Root");
    // Unparsing an indirect object gives its reference ("N G R"), which is the form base.root
    // keeps.
    if (!root.isIndirect() || !root.isDictionary())
      return Failure{refused, "the trailer's /Root is not a reference to a dictionary"};
    base.root = root.unparse();
    if (trailer.hasKey("/Info")) base.info = trailer.getKey("/Info").unparse();
    if (trailer.hasKey("/ID")) base.id = trailer.getKey("/ID").unparse();
    // The highest number is the larger of the last cross-reference entry and /Size minus one:
    // entries up to 41 with /Size 50 give 49.
    long long highest = 0;
    for (const auto& [id, entry] : document->getXRefTable())
      highest = std::max<long long>(highest, id.getObj());
    if (QPDFObjectHandle size = trailer.getKey("/Size"); size.isInteger())
      highest = std::max(highest, size.getIntValue() - 1);
    // Two objects more than the largest number must still be numbers.
    if (highest < 0 || highest > 8'000'000)
      return Failure{refused, "object numbers out of range: " + std::to_string(highest)};
    base.highest_object = static_cast<uint32_t>(highest);
    QPDFObjectHandle target = page_of(*document, page);
    // The page must be indirect too, so that base.page holds a reference to it.
    if (!target.isDictionary() || !target.isIndirect())
      return Failure{refused, "no page " + std::to_string(page)};
    base.page = target.unparse();
    base.field_name = next_signature_name(root);
    // Taken last, so warnings raised while reading pages and fields above count as well.
    base.damaged = document->anyWarnings();
    return base;
  });
}

std::variant<std::vector<RewrittenObject>, Failure> objects_listing_field(
    std::span<const uint8_t> pdf, uint32_t page, uint32_t field_number, const Message& refused) {
  return guarded(refused, [&]() -> std::variant<std::vector<RewrittenObject>, Failure> {
    auto document = read_memory(pdf);
    // Only a reference to object `field_number`, generation 0, is appended to the lists below.
    QPDFObjectHandle field = document->getObject(static_cast<int>(field_number), 0);
    std::map<QPDFObjGen, QPDFObjectHandle> rewritten;

    QPDFObjectHandle target = page_of(*document, page);
    if (!target.isDictionary()) return Failure{refused, "no page " + std::to_string(page)};
    QPDFObjectHandle annots = target.getKey("/Annots");
    append_to_list(target, "/Annots", field, rewritten);
    // /Annots is read before the append: the page itself needs rewriting unless that list was an
    // indirect array changed on its own.
    if (!(annots.isArray() && annots.isIndirect())) rewritten[target.getObjGen()] = target;

    QPDFObjectHandle root = document->getRoot();
    QPDFObjectHandle form = root.getKey("/AcroForm");
    // An indirect form is rewritten as itself; a direct or missing one is copied into /Root, which
    // is then rewritten instead.
    if (form.isDictionary() && form.isIndirect()) {
      rewritten[form.getObjGen()] = form;
    } else {
      form = form.isDictionary() ? form.shallowCopy() : QPDFObjectHandle::newDictionary();
      root.replaceKey("/AcroForm", form);
      rewritten[root.getObjGen()] = root;
    }
    append_to_list(form, "/Fields", field, rewritten);
    // The flag lands in whichever object was rewritten above, the form itself or /Root holding it.
    form.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));

    std::vector<RewrittenObject> objects;
    // The map keeps the objects in ascending number and generation, each at most once.
    for (auto& [id, object] : rewritten) {
      // A stream's data would be lost in its unparsed text, so such a list is refused.
      if (object.isStream()) return Failure{refused, "a list to extend is a stream"};
      // unparseResolved writes direct contents in full, so the copied arrays and the new form
      // appear inside their owner's text.
      objects.push_back({static_cast<uint32_t>(id.getObj()), static_cast<uint32_t>(id.getGen()),
                         object.unparseResolved()});
    }
    return objects;
  });
}

std::optional<std::string> flate_compressed(std::span<const uint8_t> data) {
  try {
    Pl_Buffer collected("compressed");
    Pl_Flate flate("flate", &collected, Pl_Flate::a_deflate);
    flate.write(data.data(), data.size());
    flate.finish();
    // Pl_Buffer::getBuffer hands a newly made Buffer to the caller, which the unique_ptr frees.
    std::unique_ptr<Buffer> buffer(collected.getBuffer());
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<SignatureEntry> signature_entries(std::span<const uint8_t> pdf) {
  try {
    auto document = read_memory(pdf);
    std::vector<SignatureEntry> entries;
    std::set<uint32_t> seen;
    // Any dictionary whose /V is a dictionary counts, not only signature fields.
    for (QPDFObjectHandle object : document->getAllObjects()) {
      if (!object.isDictionary()) continue;
      QPDFObjectHandle value = object.getKey("/V");
      if (!value.isDictionary()) continue;
      SignatureEntry entry;
      // The value's own number is used when it is indirect, so one value shared by two fields is
      // listed once.
      entry.identity = static_cast<uint32_t>(value.isIndirect() ? value.getObjectID()
                                                                : object.getObjectID());
      if (!seen.insert(entry.identity).second) continue;
      // substr(1) drops the name's slash: /adbe.pkcs7.detached gives adbe.pkcs7.detached.
      if (QPDFObjectHandle sub = value.getKey("/SubFilter"); sub.isName())
        entry.sub_filter = sub.getName().substr(1);
      entry.byte_range = four_integers(value.getKey("/ByteRange"));
      entry.contents = string_value(value.getKey("/Contents"));
      if (QPDFObjectHandle name = value.getKey("/Name"); name.isString())
        entry.name = name.getUTF8Value();
      entries.push_back(std::move(entry));
    }
    return entries;
  } catch (...) {
    // A document that cannot be read gives the same empty list as one without signatures.
    return {};
  }
}

}  // namespace brisvel::qpdf
