#include "engine/document.h"

#include <algorithm>
#include <cstring>

#include "engine/page_sizes.h"

namespace brisvel {
namespace {

class CacheOps final : public PageCacheOps {
 public:
  CacheOps(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document, FormEnvironment* form,
           const std::vector<uint32_t>& pinned)
      : lib_(lib), document_(document), form_(form), pinned_(pinned) {}

  FPDF_PAGE load(uint32_t index) override {
    FPDF_PAGE page = lib_.FPDF_LoadPage(document_, static_cast<int>(index));
    if (page && form_) lib_.FORM_OnAfterLoadPage(page, form_->handle);
    return page;
  }
  void close(FPDF_PAGE page) override {
    if (form_) lib_.FORM_OnBeforeClosePage(page, form_->handle);
    lib_.FPDF_ClosePage(page);
  }
  bool pinned(uint32_t index) const override {
    return std::find(pinned_.begin(), pinned_.end(), index) != pinned_.end();
  }

 private:
  const pdfium::PdfiumLibrary& lib_;
  FPDF_DOCUMENT document_;
  FormEnvironment* form_;
  const std::vector<uint32_t>& pinned_;
};

}  // namespace

DocumentEntry::DocumentEntry(const pdfium::PdfiumLibrary& lib, std::filesystem::path path,
                             pdfium::FileDocument file)
    : lib_(lib), path_(std::move(path)), reader_(std::move(file.reader)) {
  adopt(file.document.release());
}

DocumentEntry::~DocumentEntry() { close_content(); }

void DocumentEntry::adopt(FPDF_DOCUMENT document) {
  document_ = document;
  page_count_ = static_cast<uint32_t>(std::max(0, lib_.FPDF_GetPageCount(document)));
  permissions_ = static_cast<Permissions>(lib_.FPDF_GetDocPermissions(document));
  form_ = make_form_environment(lib_, document);
  sizes_read_ = 0;
}

void DocumentEntry::close_content() {
  if (!document_) return;
  const std::vector<uint32_t> none;
  CacheOps ops(lib_, document_, form_.get(), none);
  page_cache_.close_all(ops);
  if (form_) exit_form_environment(lib_, *form_);
  form_.reset();
  lib_.FPDF_CloseDocument(document_);
  document_ = nullptr;
}

std::optional<PageSize> DocumentEntry::read_size(uint32_t page) const {
  FS_SIZEF size{};
  if (!lib_.FPDF_GetPageSizeByIndexF(document_, static_cast<int>(page), &size)) return std::nullopt;
  return PageSize{size.width, size.height};
}

std::vector<PageSize> DocumentEntry::initial_sizes() {
  sizes_read_ = std::min(page_count_, kSizeBatch);
  return initial_page_sizes(page_count_, [this](uint32_t p) { return read_size(p); });
}

std::pair<uint32_t, std::vector<PageSize>> DocumentEntry::next_size_batch() {
  const uint32_t first = sizes_read_;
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
  CacheOps ops(lib_, document_, form_.get(), pinned);
  return page_cache_.get(index, ops);
}

bool DocumentEntry::reload(std::vector<uint8_t> bytes) {
  FPDF_DOCUMENT fresh = lib_.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr);
  if (!fresh) return false;
  // The old document may itself read from bytes_, so it is closed before they go.
  close_content();
  reader_.reset();
  bytes_ = std::move(bytes);
  adopt(fresh);
  return true;
}

}  // namespace brisvel
