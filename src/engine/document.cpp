/*
 * Holds one open PDFium document together with its page cache, form environment, fonts and find
 * text. adopt fills the page count, permissions and form environment after the constructor and
 * after every reload. close_content tears them down in order: pages through the cache, then the
 * form, fonts and document. Page sizes are read in batches, and sizes_read_ records how far
 * reading has got. page() lends the caller's pinned list to CacheOps only for the duration of one
 * cache lookup.
 */
#include "engine/document.h"

#include <algorithm>

#include "engine/page_sizes.h"

namespace brisvel {

FPDF_PAGE DocumentEntry::CacheOps::load(uint32_t index) {
  const pdfium::PdfiumLibrary& lib = entry_.lib_;
  FPDF_PAGE page = lib.FPDF_LoadPage(entry_.document(), static_cast<int>(index));
  // The after-load hook runs only when the document has a form, matching the before-close hook in
  // close().
  if (page && entry_.form_) lib.FORM_OnAfterLoadPage(page, entry_.form_->handle.get());
  return page;
}

void DocumentEntry::CacheOps::close(FPDF_PAGE page) {
  const pdfium::PdfiumLibrary& lib = entry_.lib_;
  if (entry_.form_) lib.FORM_OnBeforeClosePage(page, entry_.form_->handle.get());
  lib.FPDF_ClosePage(page);
}

bool DocumentEntry::CacheOps::pinned(uint32_t index) const {
  // Outside page(), pinned_pages is null and no page counts as pinned.
  return pinned_pages &&
         std::find(pinned_pages->begin(), pinned_pages->end(), index) != pinned_pages->end();
}

DocumentEntry::DocumentEntry(const pdfium::PdfiumLibrary& lib, std::filesystem::path path,
                             pdfium::FileDocument file)
    : lib_(lib), path_(std::move(path)), reader_(std::move(file.reader)) {
  adopt(std::move(file.document));
}

DocumentEntry::~DocumentEntry() { close_content(); }

void DocumentEntry::adopt(pdfium::DocumentHandle document) {
  document_ = std::move(document);
  // A negative count from PDFium is clamped to 0.
  page_count_ = static_cast<uint32_t>(std::max(0, lib_.FPDF_GetPageCount(document_.get())));
  permissions_ = static_cast<Permissions>(lib_.FPDF_GetDocPermissions(document_.get()));
  form_ = make_form_environment(lib_, document_.get());
  // A fresh document starts size reading from page 0 again.
  sizes_read_ = 0;
}

void DocumentEntry::close_content() {
  // Pages go first, while the form environment still exists for their close hooks.
  page_cache_.close_all();
  form_.reset();
  fonts_ = {};
  document_.reset();
}

std::optional<PageSize> DocumentEntry::read_size(uint32_t page) const {
  FS_SIZEF size{};
  if (!lib_.FPDF_GetPageSizeByIndexF(document_.get(), static_cast<int>(page), &size))
    return std::nullopt;
  return PageSize{size.width, size.height};
}

std::vector<PageSize> DocumentEntry::initial_sizes() {
  // The first batch counts as read. With 3 pages and a larger batch, sizes_read_ becomes 3 and
  // nothing stays pending.
  sizes_read_ = std::min(page_count_, kSizeBatch);
  return initial_page_sizes(page_count_, [this](uint32_t p) { return read_size(p); });
}

std::pair<uint32_t, std::vector<PageSize>> DocumentEntry::next_size_batch() {
  const uint32_t first = sizes_read_;
  // When nothing is pending, first equals end and the batch is empty.
  const uint32_t end = std::min(page_count_, first + kSizeBatch);
  auto sizes = read_page_sizes(first, end, [this](uint32_t p) { return read_size(p); });
  sizes_read_ = end;
  return {first, std::move(sizes)};
}

std::vector<PageSize> DocumentEntry::all_sizes() {
  sizes_read_ = page_count_;
  return read_page_sizes(0, page_count_, [this](uint32_t p) { return read_size(p); });
}

FPDF_PAGE DocumentEntry::page(uint32_t index, const std::vector<uint32_t>& pinned) {
  if (!document_ || index >= page_count_) return nullptr;
  cache_ops_.pinned_pages = &pinned;
  FPDF_PAGE loaded = page_cache_.get(index);
  // Cleared again so the cache never keeps a pointer to the caller's vector.
  cache_ops_.pinned_pages = nullptr;
  return loaded;
}

bool DocumentEntry::reload(std::vector<uint8_t> bytes) {
  // PDFium reads from the vector's buffer. Moving the vector into bytes_ later keeps that same
  // buffer.
  pdfium::DocumentHandle fresh(&lib_,
                               lib_.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr));
  // On failure the open document and its state are left as they were.
  if (!fresh) return false;
  // The old document may itself read from bytes_, so it is closed before they go.
  close_content();
  // The new document reads from memory, so the file reader is no longer needed.
  reader_.reset();
  bytes_ = std::move(bytes);
  // The cached page text belongs to the old content.
  find_text_.clear();
  adopt(std::move(fresh));
  return true;
}

}  // namespace brisvel
