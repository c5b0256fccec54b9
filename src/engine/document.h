// One open document on the engine thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "engine/document_fonts.h"
#include "engine/find_text.h"
#include "engine/form_env.h"
#include "engine/page_cache.h"
#include "engine/pdfium/file_access.h"
#include "protocol/documents.h"

namespace brisvel {

class DocumentEntry {
 public:
  // Takes ownership of an opened file document.
  DocumentEntry(const pdfium::PdfiumLibrary& lib, std::filesystem::path path,
                pdfium::FileDocument file);
  DocumentEntry(const DocumentEntry&) = delete;
  DocumentEntry& operator=(const DocumentEntry&) = delete;
  // Closes in the designed order: pages (with form hooks), form, document, file.
  ~DocumentEntry();

  const std::filesystem::path& path() const { return path_; }
  FPDF_DOCUMENT document() const { return document_.get(); }
  uint32_t page_count() const { return page_count_; }
  Permissions permissions() const { return permissions_; }
  bool has_form() const { return form_ != nullptr; }
  FormEnvironment* form() { return form_.get(); }

  uint32_t sizes_read() const { return sizes_read_; }
  bool sizes_pending() const { return sizes_read_ < page_count_; }
  // Every page's size as reported at open; pages past the first batch get page 0's.
  std::vector<PageSize> initial_sizes();
  // The next batch of sizes and the index of its first page.
  std::pair<uint32_t, std::vector<PageSize>> next_size_batch();
  // Real sizes of every page (after a whole-document change).
  std::vector<PageSize> all_sizes();

  // The loaded page, through the cache; null when it cannot be loaded. See
  // PageCache for how long it stays valid.
  FPDF_PAGE page(uint32_t index, const std::vector<uint32_t>& pinned);
  size_t loaded_pages() const { return page_cache_.size(); }
  // Closes every loaded page (form hook first): a change of page order leaves
  // no handle naming a page by its old place. Pages load again on demand.
  void close_pages() { page_cache_.close_all(); }

  // Whether the file as opened keeps its objects in object streams: unknown
  // until the first full save asks, then remembered, so later saves of a large
  // file do not read its cross-reference data again.
  std::optional<bool>& had_object_streams() { return had_object_streams_; }

  // Fonts for new text; they go with the content on reload.
  DocumentFonts& fonts() { return fonts_; }
  const DocumentFonts& fonts() const { return fonts_; }
  // The quarter turns of the first pages, read one page a background turn
  // after the open: the first render does not wait for pages nobody looks at.
  bool rotations_pending() const { return rotations_pending_; }
  void start_rotation_report() { rotations_pending_ = page_count_ > 0, rotations_read_.clear(); }
  void stop_rotation_report() { rotations_pending_ = false, rotations_read_.clear(); }
  std::vector<uint8_t>& rotations_read() { return rotations_read_; }

  // Page text kept for find; dropped with any change of the content.
  FindText& find_text() { return find_text_; }
  // The bytes the content was read from when it came from memory (a reload);
  // empty for a document read from its file.
  std::span<const uint8_t> memory_bytes() const { return bytes_; }

  // The bookmarks as the side panel last edited them, pages normalised;
  // absent until the first edit. Saving writes them into the bytes.
  std::optional<std::vector<OutlineItem>>& edited_outline() { return edited_outline_; }
  const std::optional<std::vector<OutlineItem>>& edited_outline() const { return edited_outline_; }

  // Whether a request has changed the document since it was opened: an
  // unchanged one can be signed as its file lies on disk.
  bool modified() const { return modified_; }
  void mark_modified() { modified_ = true; }
  // Pages whose content a redaction replaced, by their index now (page moves
  // renumber them). While any is listed, every save rewrites the file at
  // object level and removes what those pages' content left behind.
  std::set<uint32_t>& redacted_pages() { return redacted_pages_; }
  const std::set<uint32_t>& redacted_pages() const { return redacted_pages_; }

  // Replaces the content by a document read from `bytes`, which the entry then
  // owns. The open document is untouched when the bytes cannot be read.
  bool reload(std::vector<uint8_t> bytes);

 private:
  // Loads and closes the pages of this entry's current document for its cache.
  class CacheOps final : public PageCacheOps {
   public:
    explicit CacheOps(DocumentEntry& entry) : entry_(entry) {}
    FPDF_PAGE load(uint32_t index) override;
    void close(FPDF_PAGE page) override;
    bool pinned(uint32_t index) const override;
    // The pages pinned for the get() in progress.
    const std::vector<uint32_t>* pinned_pages = nullptr;

   private:
    DocumentEntry& entry_;
  };

  void adopt(pdfium::DocumentHandle document);
  void close_content();
  std::optional<PageSize> read_size(uint32_t page) const;

  const pdfium::PdfiumLibrary& lib_;
  std::filesystem::path path_;
  // Members end in reverse order: pages (through the cache, with the form
  // hook), then the form, then the document, then what PDFium reads from.
  std::unique_ptr<pdfium::FileReader> reader_;
  std::vector<uint8_t> bytes_;
  pdfium::DocumentHandle document_;
  // After the document, so its font handle closes first.
  DocumentFonts fonts_;
  FindText find_text_;
  bool rotations_pending_ = false;
  std::vector<uint8_t> rotations_read_;
  uint32_t page_count_ = 0;
  uint32_t sizes_read_ = 0;
  Permissions permissions_ = 0;
  std::unique_ptr<FormEnvironment> form_;
  std::optional<bool> had_object_streams_;
  bool modified_ = false;
  std::optional<std::vector<OutlineItem>> edited_outline_;
  std::set<uint32_t> redacted_pages_;
  CacheOps cache_ops_{*this};
  PageCache page_cache_{cache_ops_};
};

}  // namespace brisvel
