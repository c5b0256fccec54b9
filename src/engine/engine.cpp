#include "engine/engine.h"

#include <new>

#include "engine/annotate.h"
#include "engine/page_text.h"
#include "engine/render.h"
#include "engine/tools/save.h"
#include "i18n/tr.h"

namespace brisvel {

Engine::Engine(std::shared_ptr<const pdfium::PdfiumLibrary> lib, EventSink& sink)
    : lib_(std::move(lib)), sink_(sink) {}

Engine::~Engine() { close_all(); }

HandlerFactory Engine::factory(std::filesystem::path dir) {
  return [dir = std::move(dir)](EventSink& sink)
             -> std::variant<std::unique_ptr<WorkHandler>, std::string> {
    auto loaded = pdfium::load_pdfium(dir);
    if (auto* message = std::get_if<std::string>(&loaded)) return *message;
    return std::make_unique<Engine>(
        std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(std::move(loaded)), sink);
  };
}

BackgroundWork Engine::background() const {
  BackgroundWork work;
  for (const auto& [doc, entry] : documents_)
    if (entry->sizes_pending()) work.sizes_pending = true;
  work.find_pending = find_.active();
  return work;
}

// Live text editing is not built yet: there is never a session to commit.
void Engine::commit_live_edit() {}

void Engine::kill_form_focus() {
  for (auto& [doc, entry] : documents_) {
    FormEnvironment* form = entry->form();
    if (!form || !form->focused) continue;
    lib_->FORM_ForceToKillFocus(form->handle);
    form->focused = false;
    if (form->block->changed) {
      form->block->changed = false;
      send(DocumentChanged{doc, true, 0, std::nullopt, std::nullopt});
    }
    send(FormFocus{doc, false});
  }
}

void Engine::handle(EngineRequest request) {
  if (auto* open = std::get_if<OpenDocument>(&request)) return open_document(*open);
  if (auto* close = std::get_if<CloseDocument>(&request)) return close_document(close->doc);
  if (auto* text = std::get_if<LoadPageText>(&request)) return handle_load_page_text(*this, *text);
  if (auto* find = std::get_if<StartFind>(&request)) return start_find_job(find_, *find);
  if (auto* add = std::get_if<AddAnnotation>(&request))
    return handle_add_annotation(*this, undo_, *add);
  if (auto* undo = std::get_if<Undo>(&request)) return handle_undo(*this, undo_, *undo);
  if (auto* note = std::get_if<QueryAnnotationNote>(&request))
    return handle_query_note(*this, *note);
  if (auto* tool = std::get_if<RunTool>(&request)) return run_tool(*tool);
  // Other kinds have no handler yet; they are dropped without an event.
}

void Engine::open_document(OpenDocument& request) {
  auto opened = pdfium::open_file_document(*lib_, request.path, request.password);
  if (auto* error = std::get_if<pdfium::OpenError>(&opened)) {
    send(OpenFailed{error->message, request.doc, error->needs_password});
    return;
  }
  auto entry = std::make_unique<DocumentEntry>(*lib_, request.path,
                                               std::get<pdfium::FileDocument>(std::move(opened)));
  std::vector<PageSize> sizes = entry->initial_sizes();
  const Permissions permissions = entry->permissions();
  const bool has_form = entry->has_form();
  documents_[request.doc] = std::move(entry);  // an entry with the same DocId is closed
  undo_.clear(request.doc);
  send(DocumentOpened{std::move(sizes), request.doc, permissions, has_form});
}

void Engine::close_document(DocId doc) {
  end_find_for_document(*this, find_, doc);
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
  if (auto* save = std::get_if<SaveAs>(&request.job)) {
    send(ToolFinished{request.job_id, run_save_as(*this, *save)});
  }
  // A job of an unbuilt kind is dropped like any request without a handler.
  if (deferred_notice_) send(Notice{*std::exchange(deferred_notice_, std::nullopt)});
}

std::vector<std::filesystem::path> Engine::open_paths() const {
  std::vector<std::filesystem::path> paths;
  for (const auto& [doc, entry] : documents_) paths.push_back(entry->path());
  return paths;
}

void Engine::render(const RenderItem& item) {
  DocumentEntry* entry = document(item.doc);
  if (!entry || !renderable(item)) return;
  FPDF_PAGE loaded = page(item.doc, item.page);
  if (!loaded) return;
  FormEnvironment* form = entry->form();
  std::optional<Pixels> pixels;
  try {
    pixels = render_item(*lib_, loaded, form ? form->handle : nullptr, item);
  } catch (const std::bad_alloc&) {
    return;  // a huge tile that does not fit in memory: the view keeps its placeholder
  }
  if (pixels) send(PageRendered{std::move(*pixels), item});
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
}

void Engine::find_step() { search_one_page(*this, find_); }

void Engine::close_all() {
  find_ = FindJob{};
  undo_ = UndoStacks{};
  pinned_pages_.clear();
  documents_.clear();
}

void Engine::report_failure(const std::exception_ptr&) {
  send(Notice{std::string(tr("문서를 고치지 못했습니다", "Could not change the document"))});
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

std::optional<Message> Engine::reload(DocId doc, std::vector<uint8_t> bytes) {
  DocumentEntry* entry = document(doc);
  if (!entry || !entry->reload(std::move(bytes)))
    return std::string(tr("파일을 저장하지 못했습니다", "Could not save the file"));
  if (pinned_doc_ == doc) pinned_pages_.clear();
  return std::nullopt;
}

}  // namespace brisvel
