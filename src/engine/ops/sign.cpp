/*
 * Signs a copy of an open document with a certificate file. run_sign_document checks the output
 * target, refuses encrypted documents, maps the dragged box to page space, opens and checks the
 * certificate, and picks the bytes to sign. sign_bytes then numbers the new objects after the
 * base's highest object and builds an update plan: the signature, the widget field, any appearance
 * objects and the objects qpdf rewrites to list the field. It writes the plan after the base
 * bytes, fills in the byte range, signs the bytes around the Contents placeholder, embeds the
 * result and writes the output file. Failures are returned as values, and any exception is caught
 * once in run_sign_document.
 */
#include "engine/ops/sign.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "crypto/cms.h"
#include "engine/ops/annotate.h"
#include "engine/ops/context.h"
#include "engine/ops/passwords.h"
#include "engine/ops/page_text.h"
#include "engine/ops/save.h"
#include "engine/ops/sign_appearance.h"
#include "engine/ops/sign_update.h"
#include "engine/pdfium/incremental_xref.h"
#include "engine/qpdf/signature_objects.h"
#include "i18n/tr.h"
#include "http/curl_transfer.h"
#include "files/read_file.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

Message could_not_sign_message() {
  return std::string(tr("서명하지 못했습니다", "Could not sign the document"));
}
// Pairs the generic "Could not sign" message with a cause that says what went wrong.
Failure could_not_sign(Cause cause) { return {could_not_sign_message(), std::move(cause)}; }

// Used twice: once when PDFium reports a security handler, and again when the qpdf reading of the
// chosen bytes says they are encrypted.
Failure encrypted_document() {
  return {std::string(tr("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
                         "This document is password-protected. First make a copy without the "
                         "password using Remove password.")),
          "the document is encrypted"};
}

Failure certificate_not_found(Cause cause) {
  return {std::string(tr("고른 인증서를 찾지 못했습니다", "The chosen certificate was not found")),
          std::move(cause)};
}

// Turns a crypto failure into the message the user sees. A timestamp failure gets its own advice.
// A system error gets its code appended as eight hex digits, so code 255 reads "Could not sign the
// document (0x000000FF)". A plain failure, and any kind the switch does not name, falls to the
// generic message.
Failure failure_of(const crypto::SignFailure& failure) {
  switch (failure.kind) {
    case crypto::SignFailure::Kind::Timestamp:
      return {std::string(tr("시간 도장 서버에서 도장을 받지 못했습니다. 인터넷 연결을 확인하거나 "
                             "시간 도장 없이 서명하세요.",
                             "Could not get a timestamp from the timestamp server. Check the "
                             "internet connection, or sign without a timestamp.")),
              failure.cause};
    case crypto::SignFailure::Kind::SystemError: {
      char code[16];
      std::snprintf(code, sizeof code, " (0x%08X)", failure.code);
      return {could_not_sign_message() + code, failure.cause};
    }
    case crypto::SignFailure::Kind::Failed:
      break;
  }
  // The cause is kept in every case, so the detail survives even when the message is generic.
  return could_not_sign(failure.cause);
}

// The bytes the signature is appended to. An unchanged document is signed as
// it lies on disk, so earlier signatures keep their byte ranges; a changed
// signed one gets its changes as an incremental update first; anything else
// is written as a save would write it.
struct SigningBytes {
  // The base that the update is appended to.
  Bytes bytes;
  // True only when the bytes are the unchanged document itself, taken from memory or from disk.
  // Such bytes may still need repair, which run_sign_document checks.
  bool original = false;
};

// The cases are tried in order: unchanged bytes first, then an incremental save of a changed
// signed document, then a full rewrite. An unmodified document whose file cannot be read also ends
// up at the full rewrite, because the signed branch needs modified().
std::variant<SigningBytes, Failure> signing_bytes(OpContext& context, DocumentEntry& entry,
                                                  DocId doc) {
  const pdfium::PdfiumLibrary& lib = context.lib();
  if (!entry.modified()) {
    // Bytes held in memory take precedence over the path. The path is read only when there are
    // none.
    if (!entry.memory_bytes().empty())
      return SigningBytes{Bytes(entry.memory_bytes().begin(), entry.memory_bytes().end()), true};
    if (auto bytes = files::read_whole_file(entry.path())) return SigningBytes{std::move(*bytes), true};
  }
  if (entry.modified() && lib.FPDF_GetSignatureCount(entry.document()) > 0) {
    // Bookmarks are written at object level, which an incremental update
    // cannot carry: signing them would break the earlier signatures.
    if (entry.edited_outline())
      return Failure{std::string(tr("바뀐 책갈피를 먼저 저장하세요. 서명된 문서는 저장한 뒤에 "
                                    "다시 서명할 수 있습니다.",
                                    "Save the changed bookmarks first: a signed document can be "
                                    "signed again once they are saved.")),
                     "a signed document with edited bookmarks"};
    // An incremental save leaves the original bytes in front untouched, so the byte ranges of the
    // earlier signatures still cover the same content.
    BytesOrFailure saved = saved_bytes(lib, entry.document(), pdfium::kSaveIncremental);
    if (auto* failure = std::get_if<Failure>(&saved)) return std::move(*failure);
    // The saved bytes are passed through complete_incremental_xref_stream in place before they
    // become the base.
    pdfium::complete_incremental_xref_stream(std::get<Bytes>(saved));
    return SigningBytes{std::move(std::get<Bytes>(saved)), false};
  }
  // Reached for a modified unsigned document, or an unmodified one whose file could not be read.
  BytesOrFailure current = current_document_bytes(context, doc);
  if (auto* failure = std::get_if<Failure>(&current)) return std::move(*failure);
  return SigningBytes{std::move(std::get<Bytes>(current)), false};
}

// Returns one poster per acceptable URL, in the job's order. The list is empty when no timestamp
// was asked for. Addresses that are not http or https are dropped without a message; sign_bytes
// treats an empty list with timestamp set as a failure.
std::vector<crypto::TimestampPost> authorities_for(const SignDocument& job,
                                                   const TimestampTransport& transport) {
  std::vector<crypto::TimestampPost> posts;
  if (!job.timestamp) return posts;
  for (const std::string& url : job.timestamp_urls) {
    if (!acceptable_timestamp_url(url)) continue;
    // Each poster keeps a reference to `transport`, so the posters must not outlive it. sign_bytes
    // uses them and drops them before it returns.
    posts.push_back([&transport, url](const std::vector<uint8_t>& query) {
      return transport(url, query);
    });
  }
  return posts;
}

// Opens the certificate file and checks it is the one the user chose and
// that it may sign.
std::variant<crypto::SigningIdentity, Failure> open_identity(SignDocument& job) {
  // Every failure here shows the same "certificate not found" message, each with its own cause.
  std::optional<Bytes> file = files::read_whole_file(job.certificate_file);
  if (!file) return certificate_not_found("the certificate file cannot be read");
  auto opened = crypto::open_pkcs12(*file, job.password);
  if (auto* error = std::get_if<crypto::OpenIdentityError>(&opened))
    return certificate_not_found("the certificate file does not open: error " +
                                 std::to_string(static_cast<int>(*error)));
  auto& identity = std::get<crypto::SigningIdentity>(opened);
  // The file must hold exactly the certificate the user picked. Both thumbprints are compared in
  // normalised form, so a differently formatted thumbprint of the same certificate still matches.
  if (identity.thumbprint() != crypto::normalize_thumbprint(job.thumbprint))
    return certificate_not_found("the file holds another certificate");
  // Whether the certificate may sign is judged at the current clock time.
  if (!identity.summary(std::time(nullptr)).can_sign)
    return certificate_not_found("the certificate may not sign now");
  return std::move(identity);
}

// The dragged rectangle in the page's user space: both corners through the
// same display mapping as every other display-to-page conversion, so a turned
// page gets the rectangle the user saw.
std::variant<sign::VisibleBox, Failure> visible_box(OpContext& context, const SignDocument& job) {
  // The size the page is shown at, which display_to_user needs to undo the display mapping.
  const PageSize size = displayed_page_size(context, job.doc, job.page);
  FPDF_PAGE page = context.page(job.doc, job.page);
  if (!page)
    return Failure{could_not_save_message(), "page " + std::to_string(job.page) + " does not load"};
  // Opposite corners are mapped one by one. On a turned page they can swap sides, so the min and
  // max below restore left ≤ right and bottom ≤ top.
  const auto first = display_to_user(context.lib(), page, size, PointF{job.x, job.y});
  const auto second =
      display_to_user(context.lib(), page, size, PointF{job.x + job.w, job.y + job.h});
  if (!first || !second) return could_not_sign("no display mapping of the page");
  // FPDFPage_GetRotation gives quarter turns, so a result of 1 becomes a rotation of 90 degrees.
  return sign::VisibleBox{job.page,
                          static_cast<float>(std::min(first->x, second->x)),
                          static_cast<float>(std::min(first->y, second->y)),
                          static_cast<float>(std::max(first->x, second->x)),
                          static_cast<float>(std::max(first->y, second->y)),
                          context.lib().FPDFPage_GetRotation(page) * 90};
}

// What the box draws with: the text pictures of the program's fonts.
struct LabelFonts {
  // Both come from the context. add_appearance refuses a visible box when the rasterizer is null.
  fonts::TextRasterizer* rasterizer = nullptr;
  const fonts::DefaultFont* font = nullptr;
};

// The widget's placement entries and the appearance objects of a visible
// signature numbered from `form_number`; for an invisible one an empty
// rectangle and no objects.
std::variant<std::string, Failure> add_appearance(const std::optional<sign::VisibleBox>& box,
                                                  const LabelFonts& fonts,
                                                  const std::string& signer,
                                                  const sign::SigningTime& time,
                                                  uint32_t form_number,
                                                  std::vector<sign::UpdateObject>& objects) {
  // An invisible signature gets an empty rectangle. Nothing is added to `objects`, and
  // `form_number` goes unused.
  if (!box) return std::string("/Rect [0 0 0 0]");
  if (!fonts.rasterizer) return could_not_sign("no text pictures for the signature box");
  // The label is drawn at the image size appearance_size gives, the size appearance_objects
  // requires.
  const sign::AppearanceSize size = sign::appearance_size(*box);
  const auto label =
      fonts::render_text_image(*fonts.rasterizer, from_utf8(sign::appearance_text(signer, time)),
                               size.image_width, size.image_height, fonts.font);
  if (!label) return could_not_sign("the signature box's label could not be drawn");
  // This appends three objects, numbered form_number, form_number + 1 and form_number + 2.
  for (auto& object : sign::appearance_objects(*box, *label, form_number))
    objects.push_back(std::move(object));
  return sign::widget_placement(*box, form_number);
}

ToolOutcome sign_bytes(const SignDocument& job, const crypto::SigningIdentity& identity,
                       const Bytes& base_bytes, const qpdf::SigningBase& base,
                       const std::optional<sign::VisibleBox>& box, const LabelFonts& fonts,
                       const TimestampTransport& transport) {
  // The base's last cross-reference section. The update points back to it with /Prev and copies
  // its kind, table or stream.
  const std::optional<sign::LastXref> last = sign::find_last_xref(base_bytes);
  if (!last) return could_not_sign("no usable startxref");
  size_t certificate_bytes = 0;
  // The space reserved for the signature grows with the DER size of every certificate the identity
  // embeds.
  for (const auto& der : identity.embedded_certificates()) certificate_bytes += der.size();
  const size_t contents = sign::signature_size(certificate_bytes, job.timestamp);
  // The placeholder takes two hex characters per byte, and 64 KiB covers the rest of the update.
  // For example, 16384 contents bytes add 32768 characters; when the total reaches 2^31 the
  // signing is refused.
  if (base_bytes.size() + 2 * contents + 65536 >= (size_t{1} << 31))
    return could_not_sign("the signed file would reach 2 GiB");

  // New objects take the numbers after the highest existing one: signature +1, field +2, then the
  // form, image and mask at +3, +4 and +5.
  const uint32_t signature_number = base.highest_object + 1;
  const uint32_t field_number = base.highest_object + 2;
  // Page 0 stands for "no page" whenever the signature is invisible, both here and in
  // read_signing_base.
  const uint32_t page = job.visible ? job.page : 0;
  // Existing objects that qpdf rewrites to take the new field number. They travel in the update
  // under their own numbers and generations.
  auto listing = qpdf::objects_listing_field(base_bytes, page, field_number,
                                             could_not_sign_message());
  if (auto* failure = std::get_if<Failure>(&listing)) return std::move(*failure);

  const sign::SigningTime time = sign::make_signing_time(std::time(nullptr));
  sign::UpdatePlan plan;
  plan.signature_number = signature_number;
  plan.contents_size = contents;
  // /M carries the signing date in PDF date form. /Name carries the signer's name as a UTF-16 hex
  // string, so names that are not ASCII survive.
  plan.signature_tail = "/M (" + sign::pdf_date(time) + ")/Name " +
                        sign::hex_text_string(identity.display_name());
  auto placement = add_appearance(box, fonts, identity.display_name(), time,
                                  base.highest_object + 3, plan.objects);
  if (auto* failure = std::get_if<Failure>(&placement)) return std::move(*failure);
  plan.objects.push_back(
      {field_number, 0,
       "<</Type/Annot/Subtype/Widget/FT/Sig/T (" + base.field_name + ")/V " +
           std::to_string(signature_number) + " 0 R/P " + base.page + "/F 132" +
           std::get<std::string>(placement) + ">>"});
  for (auto& object : std::get<std::vector<qpdf::RewrittenObject>>(listing))
    plan.objects.push_back({object.number, object.generation, std::move(object.body)});
  // Sorting by number lets the cross-reference writers group the objects into consecutive runs.
  std::sort(plan.objects.begin(), plan.objects.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
  plan.root = base.root, plan.info = base.info, plan.id = base.id;
  plan.previous = *last;

  // The byte range is patched before signing because the range itself lies inside the signed
  // bytes.
  sign::SignatureUpdate update = sign::write_update(base_bytes, plan);
  if (!sign::patch_byte_range(update)) return could_not_sign("the byte range does not fit");
  const std::span<const uint8_t> file(update.file);
  const std::vector<crypto::TimestampPost> authorities = authorities_for(job, transport);
  // A requested timestamp with no usable address fails here, before anything is signed.
  if (job.timestamp && authorities.empty())
    return failure_of({crypto::SignFailure::Kind::Timestamp, 0, "no usable timestamp address"});
  // The signed data is everything before the '<' of Contents and everything after its '>'. The
  // placeholder alone is left out.
  auto signature = crypto::sign_detached(identity, file.first(update.contents_at),
                                         file.subspan(update.contents_end), authorities);
  if (auto* failure = std::get_if<crypto::SignFailure>(&signature)) return failure_of(*failure);
  // Hex digits overwrite the zeros without changing any length, so the offsets and the byte range
  // stay valid.
  if (!sign::embed_signature(update, std::get<crypto::Der>(signature)))
    return could_not_sign("the signature is larger than its placeholder");
  // The output file is written only once the signature fits its placeholder.
  if (auto failed = write_bytes_to_path(job.output, update.file)) return std::move(*failed);
  return std::vector<fs::path>{job.output};
}

}  // namespace

bool acceptable_timestamp_url(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

ToolOutcome run_sign_document(OpContext& context, SignDocument& job,
                              const TimestampTransport& transport) {
  // The destructor wipes the password on every return, including the one from the catch block.
  struct Wipe {
    std::string& secret;
    ~Wipe() { wipe_secret(secret); }
  } wipe{job.password};
  try {
    // The target is checked first, so a path that names an open document is refused before any
    // work is done.
    if (auto refused = guard_output_path(context, job.output))
      return Failure{std::move(*refused), "the target is an open document"};
    DocumentEntry* entry = context.document(job.doc);
    if (!entry) return could_not_sign("no open document " + std::to_string(job.doc));
    // PDFium reports -1 when the document has no security handler. Any revision means it is
    // encrypted.
    if (context.lib().FPDF_GetSecurityHandlerRevision(entry->document()) >= 0)
      return encrypted_document();
    std::optional<sign::VisibleBox> box;
    if (job.visible) {
      auto made = visible_box(context, job);
      if (auto* failure = std::get_if<Failure>(&made)) return std::move(*failure);
      box = std::get<sign::VisibleBox>(made);
    }
    // The certificate is opened after the box is mapped, so page errors are reported before
    // certificate errors.
    auto identity = open_identity(job);
    if (auto* failure = std::get_if<Failure>(&identity)) return std::move(*failure);

    auto bytes = signing_bytes(context, *entry, job.doc);
    if (auto* failure = std::get_if<Failure>(&bytes)) return std::move(*failure);
    SigningBytes& signing = std::get<SigningBytes>(bytes);
    auto base = qpdf::read_signing_base(signing.bytes, job.visible ? job.page : 0,
                                        could_not_sign_message());
    // A file that had to be repaired to be read has no last section an
    // update could chain to: its rewrite is signed instead.
    if (signing.original && std::holds_alternative<qpdf::SigningBase>(base) &&
        std::get<qpdf::SigningBase>(base).damaged) {
      // This is tried only for original bytes. Since the rewrite is not original, there is at most
      // one retry, and its base is read again from the rewritten bytes.
      BytesOrFailure current = current_document_bytes(context, job.doc);
      if (auto* failure = std::get_if<Failure>(&current)) return std::move(*failure);
      signing = {std::move(std::get<Bytes>(current)), false};
      base = qpdf::read_signing_base(signing.bytes, job.visible ? job.page : 0,
                                     could_not_sign_message());
    }
    if (auto* failure = std::get_if<Failure>(&base)) return std::move(*failure);
    // This second check catches encryption that shows in the chosen bytes even when PDFium
    // reported none.
    if (std::get<qpdf::SigningBase>(base).encrypted) return encrypted_document();
    return sign_bytes(job, std::get<crypto::SigningIdentity>(identity), signing.bytes,
                      std::get<qpdf::SigningBase>(base), box,
                      {context.text_rasterizer(), context.default_font()}, transport);
  } catch (...) {
    // Any exception from the steps above becomes a "Could not sign" failure carrying the
    // exception's cause.
    return could_not_sign(exception_cause(std::current_exception()));
  }
}

std::variant<std::vector<uint8_t>, std::string> post_timestamp_query(
    const std::string& url, const std::vector<uint8_t>& query) {
  // Only http and https are allowed, the response is capped at kMaxTimestampResponse, and the
  // transfer gives up after 20 seconds.
  CurlTransfer transfer;
  transfer.url = url;
  transfer.protocols = "http,https";
  transfer.post_body = query;
  transfer.content_type = "application/timestamp-query";
  transfer.max_bytes = crypto::kMaxTimestampResponse;
  transfer.timeout_seconds = 20;
  auto answer = curl_transfer(transfer);
  if (auto* cause = std::get_if<std::string>(&answer)) return std::move(*cause);
  CurlResponse& response = std::get<CurlResponse>(answer);
  // Any status other than 200 is a failure with the status as its cause, for example "HTTP status
  // 404".
  if (response.status != 200) return "HTTP status " + std::to_string(response.status);
  return std::move(response.body);
}

ToolOutcome handle(OpContext& context, SignDocument& job) {
  return run_sign_document(context, job, post_timestamp_query);
}

}  // namespace brisvel
