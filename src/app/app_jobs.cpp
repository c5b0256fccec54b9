// Tool jobs: every job that writes files (saving, exporting, printing and the
// page tools to come) starts here and ends in one ToolFinished route, which
// says what was written and opens the result when the job asked for it.
#include "app/app.h"
#include "i18n/tr.h"

namespace brisvel {

void App::run_tool(ToolJob job, JobContext context) {
  const JobId id = ++next_job_id_;
  jobs_[id] = context;
  queue_->push(RunTool{std::move(job), id});
  show_toast(std::string(tr("작업 중…", "Working…")));
}

void App::on_tool_finished(ToolFinished& event) {
  auto found = jobs_.find(event.job_id);
  if (found == jobs_.end()) return;
  const JobContext context = found->second;
  jobs_.erase(found);
  if (auto* failure = std::get_if<Message>(&event.result)) return show_toast(*failure);
  const auto& files = std::get<std::vector<std::filesystem::path>>(event.result);
  const std::string saved(tr("저장했습니다", "Saved"));
  if (files.empty()) return show_toast(std::string(tr("인쇄를 보냈습니다", "Sent to the printer")));
  if (files.size() > 1) {
    show_toast(saved + ": " + files.front().filename().string() + " (" +
               std::to_string(files.size()) + ")");
    return;
  }
  show_toast(saved + ": " + files.front().filename().string());
  if (!context.open_result) return;
  Tab* source = tab_by_doc(context.doc);
  // A tab edited while the job ran keeps those edits: the result opens beside it.
  const bool replace = context.replace_tab && source && source->edits == context.edits;
  const std::optional<uint32_t> page =
      replace ? std::optional<uint32_t>(source->remembered_page()) : std::optional<uint32_t>(0);
  const DocId keep_active = active_tab() ? active_tab()->doc_id : 0;
  const bool source_was_active = source && keep_active == context.doc;
  open_file(files.front(), page, context.result_password);
  if (!replace) return;
  const DocId opened = tabs_.back()->doc_id;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == context.doc) {
      close_tab(i);
      break;
    }
  // The copy takes the old tab's place as the active one when that was active.
  const DocId wanted = source_was_active ? opened : keep_active;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == wanted) activate_tab(i);
}

}  // namespace brisvel
