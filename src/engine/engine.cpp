#include "engine/engine.h"

#include <new>
#include <type_traits>

#include "fonts/default_font.h"
#include "engine/ocr/tesseract_recognizer.h"
#include "engine/ops/annotate.h"
#include "engine/ops/documents.h"
#include "engine/ops/compare.h"
#include "engine/ops/export.h"
#include "engine/ops/form_field_create.h"
#include "engine/ops/form_fill.h"
#include "engine/ops/make_smaller.h"
#include "engine/ops/insert_image.h"
#include "engine/ops/outline.h"
#include "engine/ops/page_metrics.h"
#include "engine/ops/page_text.h"
#include "engine/ops/pages_copy.h"
#include "engine/ops/pages_edit.h"
#include "engine/ops/passwords.h"
#include "engine/ops/print.h"
#include "engine/ops/recognize.h"
#include "engine/ops/redact.h"
#include "engine/ops/save.h"
#include "engine/ops/sign.h"
#include "engine/ops/signatures.h"
#include "engine/ops/stamp_text.h"
#include "engine/ops/text_edit.h"
#include "engine/ops/tools.h"
#include "engine/ops/undo.h"
#include "engine/render.h"
#include "i18n/tr.h"

namespace brisvel {

Engine::Engine(std::shared_ptr<const pdfium::PdfiumLibrary> lib, EventSink& sink,
               std::shared_ptr<fonts::TextRasterizer> rasterizer)
    : lib_(std::move(lib)),
      sink_(sink),
      rasterizer_(std::move(rasterizer)),
      recognizers_(ocr::open_installed_recognizer) {}

Engine::~Engine() { close_all(); }

HandlerFactory Engine::factory(std::filesystem::path dir,
                               std::shared_ptr<fonts::TextRasterizer> rasterizer) {
  return [dir = std::move(dir), rasterizer = std::move(rasterizer)](EventSink& sink)
             -> std::variant<std::unique_ptr<WorkHandler>, std::string> {
    auto loaded = pdfium::load_pdfium(dir);
    if (auto* message = std::get_if<std::string>(&loaded)) return *message;
    return std::make_unique<Engine>(
        std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(std::move(loaded)), sink,
        rasterizer);
  };
}

BackgroundWork Engine::background() const {
  BackgroundWork work;
  for (const auto& [doc, entry] : documents_)
    if (entry->sizes_pending() || entry->rotations_pending()) work.sizes_pending = true;
  work.find_pending = find_.active();
  return work;
}

void Engine::commit_live_edit() { text_edit_.end(*this, true); }

void Engine::kill_form_focus() {
  for (auto& [doc, entry] : documents_) {
    FormEnvironment* form = entry->form();
    if (!form || !form->focused) continue;
    lib_->FORM_ForceToKillFocus(form->handle.get());
    form->focused = false;
    if (form->block->changed) {
      form->block->changed = false;
      send(DocumentChanged{doc, true, 0, std::nullopt, std::nullopt});
    }
    send(FormFocus{doc, false});
  }
}

namespace {

// Whether the request names a document that is not open (closed since it was
// sent, or never opened). OpenDocument names the document it makes; StartFind
// skips the documents it cannot find; a tool job always answers its job.
template <typename Request>
bool names_unknown_document(OpContext& context, const Request& request) {
  if constexpr (std::is_same_v<Request, OpenDocument>)
    return false;
  else if constexpr (std::is_same_v<Request, CompareDocuments>)
    return !context.document(request.a) || !context.document(request.b);
  else if constexpr (requires { request.doc; })
    return !context.document(request.doc);
  else
    return false;
}

// Every request reaches the handle() overload its operation's header
// declares; a kind without one does not compile.
void dispatch(OpContext& context, EngineRequest& request) {
  std::visit(
      [&context](auto& r) {
        using Request = std::decay_t<decltype(r)>;
        // Nobody waits for an answer about a document the UI no longer has:
        // such a request does nothing and sends nothing (but the
        // RequestAnswered that ends a wait on its id).
        if (names_unknown_document(context, r)) return;
        // A live edit is marked by its start, as its end names no document.
        if constexpr (Request::columns.changes == Changes::Document)
          context.document(r.doc)->mark_modified();
        handle(context, r);
      },
      request);
}

}  // namespace

void Engine::handle(EngineRequest request) {
  answering_ = std::visit(
      [](const auto& r) -> RequestId {
        if constexpr (requires { r.id; })
          return r.id;
        else
          return 0;
      },
      request);
  try {
    dispatch(*this, request);
  } catch (...) {
    // Reported here rather than by the loop, so the failure names its request.
    try {
      report_failure(std::current_exception());
    } catch (...) {
      // No memory to say it: an answer below still ends the wait.
    }
  }
  if (const RequestId id = std::exchange(answering_, 0)) send(RequestAnswered{id});
}

void Engine::add_document(DocId doc, std::unique_ptr<DocumentEntry> entry) {
  documents_[doc] = std::move(entry);  // an entry with the same DocId is closed
  undo_.clear(doc);
}

void Engine::close_document(DocId doc) {
  end_find_for_document(*this, find_, doc);
  text_edit_.end_for(*this, doc);
  auto it = documents_.find(doc);
  if (it == documents_.end()) return;
  if (pinned_doc_ == doc) pinned_pages_.clear();
  undo_.clear(doc);
  auto entry = std::move(it->second);
  documents_.erase(it);
  entry.reset();
}

std::vector<std::filesystem::path> Engine::open_paths() const {
  std::vector<std::filesystem::path> paths;
  for (const auto& [doc, entry] : documents_) paths.push_back(entry->path());
  return paths;
}

std::vector<DocumentEntry*> Engine::documents() {
  std::vector<DocumentEntry*> entries;
  for (auto& [doc, entry] : documents_) entries.push_back(entry.get());
  return entries;
}

const fonts::DefaultFont* Engine::default_font() { return fonts::default_font(); }

void Engine::render(const RenderItem& item) {
  DocumentEntry* entry = document(item.doc);
  if (!entry) return;  // closed since it was planned: nobody waits for it
  std::optional<Pixels> pixels;
  try {
    if (renderable(item))
      if (FPDF_PAGE loaded = page(item.doc, item.page)) {
        FormEnvironment* form = entry->form();
        pixels = render_item(*lib_, loaded, form ? form->handle.get() : nullptr, item);
      }
  } catch (...) {
    // A huge tile that does not fit in memory, or anything else PDFium's page
    // could not give: answered as a failed render below like the rest.
    pixels.reset();
  }
  // Every item of an open document is answered, an empty one when it could not
  // be made, so the view can settle the page instead of waiting for ever.
  send(PageRendered{pixels ? std::move(*pixels) : Pixels{}, item});
}

void Engine::preview(const PreviewItem& item) {
  RecentPreview result;
  try {
    result = render_preview(*lib_, item);
  } catch (const std::bad_alloc&) {
    result = RecentPreview{item.path, item.flag, item.width_px, {}, 0, 0};
  }
  send(std::move(result));
}

void Engine::read_size_batch() {
  for (auto& [doc, entry] : documents_) {
    if (!entry->sizes_pending()) continue;
    auto [first, sizes] = entry->next_size_batch();
    send(PageSizesChanged{std::move(sizes), first, doc});
    return;
  }
  for (auto& [doc, entry] : documents_) {
    if (!entry->rotations_pending()) continue;
    std::vector<uint8_t>& read = entry->rotations_read();
    const auto index = static_cast<uint32_t>(read.size());
    FPDF_PAGE loaded = page(doc, index);
    read.push_back(loaded ? static_cast<uint8_t>(lib_->FPDFPage_GetRotation(loaded) & 3) : 0);
    if (read.size() >= std::min(entry->page_count(), kReportedRotations)) {
      PageSizesChanged report{{}, 0, doc, std::move(read)};
      entry->stop_rotation_report();
      send(std::move(report));
    }
    return;
  }
}

void Engine::find_step() { search_one_page(*this, find_); }

void Engine::close_all() {
  text_edit_.drop();
  find_ = FindJob{};
  undo_ = UndoStacks{};
  pinned_pages_.clear();
  documents_.clear();
}

void Engine::report_failure(const std::exception_ptr& error) {
  Failure failure = could_not_change(exception_cause(error));
  send(Notice{std::move(failure.message), std::move(failure.cause)});
}

void Engine::send(EngineEvent event) {
  if (auto* notice = std::get_if<Notice>(&event); notice && notice->answers == 0)
    notice->answers = answering_;
  // Every change of a document's content is announced by this event, so it is
  // where the text kept for find stops being true.
  if (const auto* changed = std::get_if<DocumentChanged>(&event))
    if (DocumentEntry* entry = document(changed->doc)) {
      entry->find_text().clear();
      // New page metrics carry the rotations as they are now.
      if (changed->page_sizes) entry->stop_rotation_report();
    }
  sink_.send(std::move(event));
}

DocumentEntry* Engine::document(DocId doc) {
  auto it = documents_.find(doc);
  return it == documents_.end() ? nullptr : it->second.get();
}

FPDF_PAGE Engine::page(DocId doc, uint32_t index) {
  DocumentEntry* entry = document(doc);
  if (!entry) return nullptr;
  static const std::vector<uint32_t> kNone;
  return entry->page(index, pinned_doc_ == doc ? pinned_pages_ : kNone);
}

std::unique_ptr<ocr::Recognizer> Engine::open_recognizer() {
  return recognizers_ ? recognizers_() : nullptr;
}

std::optional<Failure> Engine::reload(DocId doc, std::vector<uint8_t> bytes) {
  const Message message(tr("파일을 저장하지 못했습니다", "Could not save the file"));
  DocumentEntry* entry = document(doc);
  if (!entry) return Failure{message, "no open document " + std::to_string(doc)};
  // Page objects of the old content must not outlive it.
  text_edit_.end_for(*this, doc);
  undo_.drop_live_objects(doc);
  if (!entry->reload(std::move(bytes)))
    return Failure{message, "the bytes do not load; " + pdfium_cause(lib_->FPDF_GetLastError())};
  if (pinned_doc_ == doc) pinned_pages_.clear();
  return std::nullopt;
}

}  // namespace brisvel
