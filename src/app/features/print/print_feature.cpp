/*
 * Handles the print command. It checks that the active tab is Ready and allows printing, asks the
 * print dialog with the page count and current page, then builds a PrintDocument from the chosen
 * pages and runs it as a tool job.
 */
#include "app/features/print/print_feature.h"

#include "app/feature_routes.h"
#include "app/ui_host.h"
#include "i18n/tr.h"

namespace brisvel {

PrintFeature::PrintFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kPrint, [this] { print_active_document(); });
}

void PrintFeature::print_active_document() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  if (!(tab->permissions & permission::kPrint)) {
    host_.show_toast(std::string(tr("이 문서는 암호로 인쇄가 제한되어 있습니다",
                                    "Printing this document is restricted by a password")));
    return;
  }
  const DocId doc = tab->doc_id;
  const PrintDialogSetup setup{tab->view.page_count(), tab->view.current_page};
  std::optional<PrintAnswer> answer = host_.host().ask_print(setup);
  if (!answer || !answer->target) return;
  // The dialog ran a nested event loop: the tab may be gone.
  tab = host_.tab_by_doc(doc);
  if (!tab) return;
  // Page count and current page come from setup, taken before the dialog, so the list matches what
  // the dialog showed.
  PrintDocument job{doc, print_page_list(answer->choice, setup.page_count, setup.current_page),
                    tab->path, std::move(answer->target)};
  host_.run_tool(std::move(job), JobContext{false, false, doc, tab->edits, std::nullopt});
}

}  // namespace brisvel
