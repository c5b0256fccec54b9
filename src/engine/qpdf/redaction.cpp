/*
 * Reads the PDF, takes /Thumb and /PieceInfo off each redacted page, then removes the form fields
 * that only redacted pages showed before writing only the reachable objects. annotations_on_pages
 * gives the widgets still listed on some page, and left_by_redaction uses that set with the
 * redacted pages' identities to judge each widget. clear_values empties the value and appearance
 * keys of every widget of a removed field before removeFormFields drops it from the form. All of
 * it runs inside guarded, so a qpdf exception becomes a Failure carrying `refused`.
 */
#include "engine/qpdf/redaction.h"

#include "engine/qpdf/qpdf_access.h"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <memory>
#include <vector>

namespace brisvel::qpdf {
namespace {

// Every key a field or widget keeps its value or its look in.
constexpr const char* kValueKeys[] = {"/V", "/DV", "/RV", "/AP", "/AS", "/MK"};

void clear_values(QPDFObjectHandle object) {
  // Anything other than a dictionary has no keys to clear and is left as it is.
  if (!object.isDictionary()) return;
  for (const char* key : kValueKeys) object.removeKey(key);
}

// The annotations every page lists now.
std::set<QPDFObjGen> annotations_on_pages(const std::vector<QPDFObjectHandle>& pages) {
  std::set<QPDFObjGen> listed;
  for (QPDFObjectHandle page : pages) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (int i = 0; i < annots.getArrayNItems(); ++i)
      listed.insert(annots.getArrayItem(i).getObjGen());
  }
  return listed;
}

// Whether a widget shows on no page now and belonged to a redacted one.
bool left_by_redaction(QPDFObjectHandle widget, const std::set<QPDFObjGen>& listed,
                       const std::set<QPDFObjGen>& redacted_pages) {
  // A widget still listed on any page is visible, so it never counts as left behind.
  if (listed.contains(widget.getObjGen())) return false;
  QPDFObjectHandle owner = widget.getKey("/P");
  // A widget with no /P dictionary cannot be tied to a page and counts as left as well; one owned
  // by a page that was not redacted does not.
  return !owner.isDictionary() || redacted_pages.contains(owner.getObjGen());
}

}  // namespace

std::variant<Bytes, Failure> rewrite_redacted(std::span<const uint8_t> pdf,
                                              const std::set<uint32_t>& redacted,
                                              const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is encrypted"};
    const std::vector<QPDFObjectHandle> pages = document->getAllPages();
    std::set<QPDFObjGen> redacted_pages;
    for (uint32_t index : redacted) {
      // Indices past the last page are skipped, not refused: with 3 pages, {1, 5} touches only the
      // second page.
      if (index >= pages.size()) continue;
      QPDFObjectHandle page = pages[index];
      page.removeKey("/Thumb");
      page.removeKey("/PieceInfo");
      redacted_pages.insert(page.getObjGen());
    }

    // When no listed index named a real page, no form field is touched and the document is only
    // written again.
    if (!redacted_pages.empty()) {
      const std::set<QPDFObjGen> listed = annotations_on_pages(pages);
      QPDFAcroFormDocumentHelper form(*document);
      std::set<QPDFObjGen> removed;
      for (QPDFFormFieldObjectHelper& field : form.getFormFields()) {
        const auto widgets = form.getAnnotationsForField(field);
        if (widgets.empty()) continue;
        bool shown = false, left = false;
        for (const auto& widget : widgets) {
          QPDFObjectHandle object = widget.getObjectHandle();
          if (listed.contains(object.getObjGen())) shown = true;
          if (left_by_redaction(object, listed, redacted_pages)) left = true;
        }
        // A field goes only if none of its widgets is listed and at least one was left by
        // redaction. Widgets on a redacted page that are still listed make `shown` true and keep
        // the field.
        if (shown || !left) continue;
        clear_values(field.getObjectHandle());
        for (const auto& widget : widgets) clear_values(widget.getObjectHandle());
        removed.insert(field.getObjectHandle().getObjGen());
      }
      if (!removed.empty()) form.removeFormFields(removed);
    }

    // Writing only what the trailer reaches keeps the removed fields and the stripped page data
    // out of the file.
    return reachable_objects_written(*document);
  });
}

}  // namespace brisvel::qpdf
