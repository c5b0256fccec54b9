#include "engine/engine.h"

#include <new>
#include <type_traits>

#include "engine/fonts/default_font.h"
#include "engine/ocr/tesseract_recognizer.h"
#include "engine/ops/annotate.h"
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

// One overload per request kind and no catch-all, so a kind added to
// EngineRequest without a line here does not compile.
struct RequestDispatch {
  Engine& engine;

  void operator()(OpenDocument& r) const { engine.open_document(r); }
  void operator()(CloseDocument& r) const { engine.close_document(r.doc); }
  void operator()(LoadPageText& r) const { handle_load_page_text(engine, r); }
  void operator()(StartFind& r) const { start_find_job(engine.find_, r); }
  void operator()(RunTool& r) const { engine.run_tool(r); }
  void operator()(AddAnnotation& r) const { handle_add_annotation(engine, r); }
  void operator()(Undo& r) const { handle_undo(engine, r); }
  void operator()(QueryAnnotationNote& r) const { handle_query_note(engine, r); }
  void operator()(MovePage& r) const { handle_move_page(engine, r); }
  void operator()(CropPages& r) const { handle_crop_pages(engine, r); }
  void operator()(AddText& r) const { handle_add_text(engine, r); }
  void operator()(InsertImage& r) const { handle_insert_image(engine, r); }

  void operator()(LoadOutline& r) const { handle_load_outline(engine, r); }
  void operator()(BeginTextEdit& r) const { engine.text_edit_.begin(engine, r); }
  void operator()(TextEditInput& r) const { engine.text_edit_.input(engine, r); }
  void operator()(TextEditCommand& r) const { engine.text_edit_.move(engine, r); }
  void operator()(EndTextEdit& r) const { engine.text_edit_.end(engine, r.commit != 0); }
  void operator()(RecognizeText& r) const { handle_recognize_text(engine, r); }
  void operator()(CreateFormField& r) const { handle_create_form_field(engine, r); }
  void operator()(CompareDocuments& r) const { handle_compare_documents(engine, r); }
  void operator()(Redact& r) const { handle_redact(engine, r); }
  void operator()(FormClick& r) const { handle_form_click(engine, r); }
  void operator()(FormChar& r) const { handle_form_char(engine, r); }
  void operator()(FormKeyDown& r) const { handle_form_key_down(engine, r); }
  void operator()(FormPaste& r) const { handle_form_paste(engine, r); }
  void operator()(FormKillFocus& r) const { handle_form_kill_focus(engine, r); }
  void operator()(ReplaceOutline& r) const { handle_replace_outline(engine, r); }
};

// The same for the jobs of RunTool.
struct ToolDispatch {
  Engine& engine;

  ToolOutcome operator()(SaveAs& j) const { return run_save_as(engine, j); }
  ToolOutcome operator()(AssemblePages& j) const { return run_assemble_pages(engine, j); }
  ToolOutcome operator()(SplitDocument& j) const { return run_split_document(engine, j); }
  ToolOutcome operator()(ResizePages& j) const { return run_resize_pages(engine, j); }
  ToolOutcome operator()(ExportImages& j) const { return run_export_images(engine, j); }
  ToolOutcome operator()(ExportText& j) const { return run_export_text(engine, j); }
  ToolOutcome operator()(PrintDocument& j) const { return run_print(engine, j); }
  ToolOutcome operator()(RecognizeTextToFile& j) const {
    return run_recognize_text_to_file(engine, j);
  }

  ToolOutcome operator()(AddPassword& j) const {
    // The password lives in this request only; it goes once the job is done.
    ToolOutcome outcome = run_add_password(engine, j);
    wipe_secret(j.password);
    return outcome;
  }
  ToolOutcome operator()(RemovePassword& j) const { return run_remove_password(engine, j); }
  ToolOutcome operator()(MakeSmaller& j) const { return run_make_smaller(engine, j); }
  ToolOutcome operator()(SignDocument& j) const {
    return run_sign_document(engine, j, post_timestamp_query);
  }
};

namespace {

// Whether the request names a document that is not open (closed since it was
// sent, or never opened). OpenDocument names the document it makes; StartFind
// skips the documents it cannot find; a tool job always answers its job.
template <typename Request>
bool names_unknown_document(Engine& engine, const Request& request) {
  if constexpr (std::is_same_v<Request, OpenDocument>)
    return false;
  else if constexpr (std::is_same_v<Request, CompareDocuments>)
    return !engine.document(request.a) || !engine.document(request.b);
  else if constexpr (requires { request.doc; })
    return !engine.document(request.doc);
  else
    return false;
}

// The requests that may change a document's content (a live edit by its
// start, as its end names no document); each marks its
// document as modified before it runs.
template <typename Request>
constexpr bool changes_document =
    std::is_same_v<Request, AddAnnotation> || std::is_same_v<Request, Undo> ||
    std::is_same_v<Request, MovePage> || std::is_same_v<Request, CropPages> ||
    std::is_same_v<Request, AddText> || std::is_same_v<Request, InsertImage> ||
    std::is_same_v<Request, BeginTextEdit> || std::is_same_v<Request, TextEditInput> ||
    std::is_same_v<Request, TextEditCommand> ||
    std::is_same_v<Request, RecognizeText> || std::is_same_v<Request, CreateFormField> ||
    std::is_same_v<Request, Redact> || std::is_same_v<Request, FormClick> ||
    std::is_same_v<Request, FormChar> || std::is_same_v<Request, FormKeyDown> ||
    std::is_same_v<Request, FormPaste> || std::is_same_v<Request, ReplaceOutline>;

}  // namespace

void Engine::handle(EngineRequest request) {
  std::visit(
      [this](auto& r) {
        // Nobody waits for an answer about a document the UI no longer has:
        // such a request does nothing and sends nothing.
        if (names_unknown_document(*this, r)) return;
        if constexpr (changes_document<std::decay_t<decltype(r)>>) document(r.doc)->mark_modified();
        RequestDispatch{*this}(r);
      },
      request);
}

void Engine::open_document(OpenDocument& request) {
  auto opened = pdfium::open_file_document(*lib_, request.path, request.password);
  if (auto* error = std::get_if<pdfium::OpenError>(&opened)) {
    send(OpenFailed{error->message, request.doc, error->needs_password, error->cause});
    return;
  }
  auto entry = std::make_unique<DocumentEntry>(*lib_, request.path,
                                               std::get<pdfium::FileDocument>(std::move(opened)));
  std::vector<PageSize> sizes = entry->initial_sizes();
  const Permissions permissions = entry->permissions();
  const bool has_form = entry->has_form();
  entry->start_rotation_report();
  documents_[request.doc] = std::move(entry);  // an entry with the same DocId is closed
  undo_.clear(request.doc);
  send(DocumentOpened{std::move(sizes), request.doc, permissions, has_form});
  check_signatures(*this, request.path);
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

void Engine::run_tool(RunTool& request) {
  deferred_notice_.reset();
  send(tool_finished(request.job_id, std::visit(ToolDispatch{*this}, request.job)));
  if (deferred_notice_) send(*std::exchange(deferred_notice_, std::nullopt));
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
