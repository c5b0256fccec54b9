/*
 * Runs the certificate signing command. A pop-up offers an invisible signature, a visible one, or
 * the timestamp switch. A visible signature first takes up a box tool; the dragged area is kept in
 * placed_, and the job is built from it. Both kinds make a SignDocument with new_job and pass it
 * to choose_certificate, which picks a stored certificate or imports a file. It then opens the
 * masked password prompt or, for a file that opens without one, runs the prompt's Enter and the
 * save step at once.
 */
#include "app/features/sign/sign_feature.h"

#include <ctime>

#include "app/feature_routes.h"
#include "app/features/save/save_feature.h"
#include "app/features/sign/sign_choices.h"
#include "app/features/sign/sign_prompt.h"
#include "app/popup_choice.h"
#include "app/prompt.h"
#include "app/ui_host.h"
#include "i18n/tr.h"
#include "platform/settings_store.h"
#include "platform/signing_store.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// A smaller drag is taken as a slip (points, each axis).
constexpr float kBoxMinimum = 12;

FileFilter certificate_filter() {
  return FileFilter{std::string(tr("인증서 파일", "Certificate files")), "*.p12 *.pfx"};
}

std::string no_certificate_question() {
  return std::string(tr("서명에 쓸 인증서가 없습니다. 개인 인증서 저장소에 개인 키가 있는 인증서가 "
                        "있어야 합니다.",
                        "No certificate to sign with. The personal certificate store needs a "
                        "certificate with a private key.")) +
         "\n\n" +
         std::string(tr("개인 키가 든 인증서 파일(.p12, .pfx)을 지금 추가할까요?",
                        "Add a certificate file (.p12 or .pfx) with its private key now?"));
}

}  // namespace

// kSignaturePlaced is also the tool command while the box tool is up, so it can be reached from
// outside this feature.
SignFeature::SignFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings,
                         fs::path store_folder)
    : host_(host), settings_(settings), store_folder_(std::move(store_folder)) {
  routes.on_command(command::kSign, [this] { sign(); });
  routes.on_command(command::kSignaturePlaced, [this] { signature_placed(); });
}

std::unique_ptr<Gesture> SignFeature::press(const PointerPress& press) {
  // Gestures start only while the box tool is up and the press falls on a page.
  if (!box_tool_ || !presses_on_page(host_, press)) return nullptr;
  return std::make_unique<AreaGesture>(host_, *press.page, kFormPreview, kBoxMinimum,
                                       [this](const MarkedArea& area) {
                                         // One box per signature: the tool goes down.
                                         box_tool_ = false;
                                         // The area is stored before signature_placed runs, which
                                         // reads and clears it and builds the job at once.
                                         placed_ = area;
                                         signature_placed();
                                       });
}

// With the tool in hand a double click must not select words under it.
bool SignFeature::double_click(const PagePoint&) { return box_tool_; }

std::optional<Cursor> SignFeature::hover_cursor(const PagePoint&) const {
  if (!box_tool_) return std::nullopt;
  return Cursor::Cross;
}

// Drops a dragged area whose tab is closing, so no job is made for a document that is gone.
void SignFeature::tab_closing(DocId doc) {
  if (placed_ && placed_->doc == doc) placed_.reset();
}

fs::path SignFeature::store_folder() const {
  // An empty folder means the store's default folder, looked up on each use.
  return store_folder_.empty() ? SigningStore::default_folder() : store_folder_;
}

void SignFeature::sign() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  // Only the stored value 1 counts as on; any other value counts as off.
  const bool timestamp = settings_.read_u32(setting::kSignTimestamp) == 1u;
  const std::optional<uint32_t> choice = ask_popup_choice(host_, signing_kind_menu(timestamp, true));
  if (!choice) return;
  if (*choice == sign_choice::kTimestamp) {
    // Toggling ends the command; the user opens it again to sign. Example: a stored 1 is rewritten
    // as 0.
    settings_.write_u32(setting::kSignTimestamp, timestamp ? 0 : 1);
    return;
  }
  if (*choice == sign_choice::kVisible) {
    // The signing goes on later, in press's callback, once the box is dragged; box_tool_ is only
    // true if the tool was taken up.
    box_tool_ = take_up_area_tool(
        host_, *this,
        std::string(tr("보이는 서명: 서명을 넣을 자리를 끌어서 정하세요. Esc 로 그만둡니다.",
                       "Visible signature: drag where the signature goes. Esc to cancel.")));
    return;
  }
  // Any other answer is ignored.
  if (*choice != sign_choice::kInvisible) return;
  choose_certificate(new_job(tab->doc_id, timestamp));
}

void SignFeature::signature_placed() {
  if (!placed_) return;
  // The area is copied and cleared first, so a second call without a new drag does nothing.
  const MarkedArea area = *placed_;
  placed_.reset();
  Tab* tab = host_.tab_by_doc(area.doc);
  if (!tab || tab->load_state != LoadState::Ready) return;
  SignDocument job = new_job(area.doc, settings_.read_u32(setting::kSignTimestamp) == 1u);
  job.visible = true;
  job.page = area.page;
  job.x = area.rect.x, job.y = area.rect.y, job.w = area.rect.w, job.h = area.rect.h;
  choose_certificate(std::move(job));
}

SignDocument SignFeature::new_job(DocId doc, bool timestamp) const {
  SignDocument job;
  job.doc = doc;
  job.timestamp = timestamp;
  // The addresses are resolved whether or not timestamping is on.
  job.timestamp_urls = timestamp_addresses(settings_.read_text(kTimestampServersSetting));
  return job;
}

void SignFeature::choose_certificate(SignDocument job) {
  const DocId doc = job.doc;
  // Only certificates able to sign at the current time are listed.
  const std::vector<StoredCertificate> certificates =
      SigningStore(store_folder()).signing_certificates(std::time(nullptr));
  fs::path file;
  bool import = certificates.empty();
  if (import) {
    // With nothing stored, the user is asked whether to import a file; answering no ends the
    // command.
    if (!host_.host().ask_yes_no(no_certificate_question())) return;
  } else {
    // Dismissing the list ends the command without a word.
    const std::optional<uint32_t> choice = ask_popup_choice(host_, certificate_menu(certificates));
    if (!choice) return;
    import = *choice == sign_choice::kAddFile;
    if (!import) {
      // Rejects any number outside 1 to the list size; choice k means certificates[k - 1].
      if (*choice == 0 || *choice > certificates.size()) return;
      file = certificates[*choice - 1].file;
      job.thumbprint = certificates[*choice - 1].summary.thumbprint;
    }
  }
  if (import) {
    const std::vector<fs::path> chosen =
        host_.host().ask_open_files({false, {certificate_filter(), all_files_filter()}});
    if (chosen.empty()) return;
    // Only the first chosen file is used.
    file = chosen.front();
  }
  // The dialogs ran their own event loops: the tab may have gone meanwhile.
  Tab* tab = host_.tab_by_doc(doc);
  if (!tab || tab->load_state != LoadState::Ready) return;
  SignPasswordPrompt prompt{std::move(job), file, import, store_folder()};
  // A file that needs a password opens the masked prompt for this document; the rest of the work
  // happens on its Enter.
  if (!SigningStore::opens_without_password(file)) {
    host_.open_prompt(make_sign_password_prompt(doc, std::move(prompt)));
    return;
  }
  // A file without a password goes straight on, as an empty entry would.
  ToolPromptResult result = prompt.enter(PromptBase{}, PromptDocument{tab->view.page_count(), tab->path});
  // Here Enter runs without the prompt being shown. A refusal becomes a toast; otherwise the save
  // step runs with the signing job.
  if (auto* refused = std::get_if<PromptRefused>(&result))
    return host_.show_toast(refused->message);
  run_output_step(host_, std::move(std::get<PromptOutput>(result).output));
}

}  // namespace brisvel
