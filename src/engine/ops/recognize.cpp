/*
 * Finds the pages whose text holds fewer than three visible characters, renders each one at a
 * bounded scale, recognises its words on a grey image and turns their pixel boxes into display
 * points. Each page's display-to-PDF mapping comes from probing three device points. qpdf then
 * adds the text layer to the unencrypted bytes. recognize_document does the shared work for both
 * handlers. The request reloads the open document and keeps the old bytes for undo, while the job
 * writes the new bytes to a file and defers its notice.
 */
#include "engine/ops/recognize.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/ocr/recognizer.h"
#include "engine/ops/context.h"
#include "engine/ops/export.h"
#include "engine/ops/page_metrics.h"
#include "engine/ops/page_text.h"
#include "engine/ops/save.h"
#include "engine/output_render.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"
#include "unicode/white_space.h"

namespace brisvel {
namespace {

// FPDF_DeviceToPage takes whole device units: 64 of them per point keeps the
// transform exact to a sixty-fourth of a point.
constexpr int kDeviceUnitsPerPoint = 64;
// The probes are 100 points apart, so display_to_pdf divides each difference by kProbe to get the
// change per display point.
constexpr int kProbe = 100;  // display points from the origin to each probe point

// Both texts go through tr, which picks the one the message is shown in; the cause is kept as
// given.
Failure failure(std::string_view korean, std::string_view english, Cause cause) {
  return {std::string(tr(korean, english)), std::move(cause)};
}

// What a run leaves to be applied: the document before and after, and the
// figures of the final notice.
struct Recognition {
  Bytes before;
  Bytes after;
  size_t pages = 0;
  size_t words = 0;
};
using RecognitionOrFailure = std::variant<Recognition, Failure>;

// Every page is checked, and the indices come out in ascending order, which sets the order of the
// progress notices.
std::vector<uint32_t> pages_without_text(OpContext& context, DocId doc, uint32_t page_count) {
  std::vector<uint32_t> pages;
  for (uint32_t i = 0; i < page_count; ++i)
    if (needs_ocr(page_code_units(context, doc, i))) pages.push_back(i);
  return pages;
}

std::optional<DisplayToPdf> page_transform(OpContext& context, DocId doc, uint32_t index,
                                           PageSize size) {
  FPDF_PAGE page = context.page(doc, index);
  if (!page) return std::nullopt;
  // The device rectangle is the page size in sixty-fourths of a point, so device (6400, 0) is
  // display (100, 0); an A4 page of 595 x 842 gives 38080 x 53888.
  const int w = static_cast<int>(std::lround(size.w * kDeviceUnitsPerPoint));
  const int h = static_cast<int>(std::lround(size.h * kDeviceUnitsPerPoint));
  const auto to_pdf = [&](int x, int y) {
    PdfPoint p;
    context.lib().FPDF_DeviceToPage(page, 0, 0, w, h, 0, x, y, &p.x, &p.y);
    return p;
  };
  constexpr int kFar = kProbe * kDeviceUnitsPerPoint;
  return display_to_pdf(to_pdf(0, 0), to_pdf(kFar, 0), to_pdf(0, kFar));
}

// The words of one page in display points; none when it cannot be rendered or
// recognised.
std::vector<RecognizedWord> page_words(OpContext& context, DocId doc, uint32_t page,
                                       const OcrScale& scale, ocr::Recognizer& recognizer) {
  // A render failure or a missing bitmap yields no words, and the caller then skips the page.
  OutputRender rendered = render_for_output(context, doc, page, scale.width, scale.height);
  const Pixels* pixels = std::get_if<Pixels>(&rendered);
  if (!pixels) return {};
  const ocr::GreyImage grey = ocr::grey_from_bgrx(*pixels, scale.width, scale.height);
  // Assigning a failure value drops the colour pixels before recognition runs, so only the grey
  // image is held while it works.
  rendered = OutputRenderFailure::NoBitmap;  // the colour bitmap is not needed any more
  const auto found =
      recognizer.recognize(grey, static_cast<int>(std::lround(72.0 * scale.scale)));
  if (!found) return {};
  std::vector<RecognizedWord> words;
  words.reserve(found->size());
  // Pixels are divided by the scale: 440 pixels at a scale of 220/72 is 144 points.
  const auto points = [&](float pixels) { return static_cast<float>(pixels / scale.scale); };
  for (const ocr::PixelWord& word : *found)
    words.push_back({word.text, points(word.x), points(word.y), points(word.w), points(word.h)});
  return words;
}

RecognitionOrFailure recognize_document(OpContext& context, DocId doc) {
  DocumentEntry* entry = context.document(doc);
  if (entry && !may_modify(entry->permissions()))
    return restricted_by_password("the permissions do not allow changing the content");
  BytesOrFailure bytes = unencrypted_document_bytes(context, doc);
  if (auto* failed = std::get_if<Failure>(&bytes)) return std::move(*failed);
  Recognition run;
  run.before = std::move(std::get<Bytes>(bytes));

  const std::vector<uint32_t> pending = pages_without_text(context, doc, entry->page_count());
  if (pending.empty())
    return failure("이미 글자가 들어 있는 문서입니다. 인식할 쪽이 없습니다.",
                   "This document already has text. There are no pages to recognize.",
                   "every page has text");
  // Opened only once some page needs it, so a document that already has text never reports a
  // missing language.
  std::unique_ptr<ocr::Recognizer> recognizer = context.open_recognizer();
  if (!recognizer)
    return failure("글자 인식 언어가 설치되어 있지 않습니다 (tesseract-ocr-kor 같은 Tesseract "
                   "언어 패키지를 설치하세요)",
                   "No text recognition language is installed (install a Tesseract language "
                   "package, such as tesseract-ocr-kor)",
                   "no recognition engine for the languages in " +
                       ocr::language_data_folder().string());

  std::vector<RecognizedPage> recognized;
  const std::string progress(tr("글자 인식 중…", "Recognizing text…"));
  for (size_t k = 0; k < pending.size(); ++k) {
    const uint32_t page = pending[k];
    // One notice per pending page, counted from 1, such as "Recognizing text… 2 / 5".
    context.send(Notice{progress + " " + std::to_string(k + 1) + " / " +
                        std::to_string(pending.size())});
    const PageSize size = displayed_page_size(context, doc, page);
    const OcrScale scale = ocr_scale(size.w, size.h, kOcrDefaultLimit);
    std::vector<RecognizedWord> words = page_words(context, doc, page, scale, *recognizer);
    // Pages without words or without a transform are left out silently, so run.pages counts only
    // the pages that gave words.
    if (words.empty()) continue;
    const auto transform = page_transform(context, doc, page, size);
    if (!transform) continue;
    run.words += words.size();
    recognized.push_back({page, std::move(words), *transform});
  }
  run.pages = recognized.size();
  if (recognized.empty())
    return failure("인식된 글자가 없습니다", "No text was recognized", "no page gave a word");

  // The layer goes into a copy made from the before bytes, which stay unchanged for the undo
  // snapshot.
  auto layered = qpdf::add_text_layer(
      run.before, recognized,
      std::string(tr("인식한 글자를 문서에 넣지 못했습니다",
                     "Could not add the recognized text to the document")));
  if (auto* failed = std::get_if<Failure>(&layered)) return std::move(*failed);
  run.after = std::move(std::get<Bytes>(layered));
  return run;
}

Notice done_notice(const Recognition& run) {
  // Pages first and words in brackets: three pages with 412 words give "Text recognized: 3 (412)".
  return Notice{std::string(tr("글자를 인식했습니다", "Text recognized")) + ": " +
                std::to_string(run.pages) + " (" + std::to_string(run.words) + ")"};
}

}  // namespace

bool needs_ocr(std::span<const uint32_t> units) {
  size_t seen = 0;
  for (char32_t c : from_utf8(page_text(units)))
    if (!is_white_space(c) && ++seen >= 3) return false;
  return true;
}

OcrScale ocr_scale(float w, float h, uint32_t limit) {
  const double bound = std::clamp(limit, kOcrMinLimit, kOcrMaxLimit);
  // The 1.0 floor keeps an empty page from dividing by zero. For A4 at limit 2600, 2600/842 is
  // about 3.09, which is above kOcrMaxScale of about 3.056, so the page renders at 1818 x 2573.
  const double longer = std::max({1.0, static_cast<double>(w), static_cast<double>(h)});
  const double scale = std::min(bound / longer, kOcrMaxScale);
  const auto side = [scale](float points) {
    const double pixels = std::round(std::max(0.0, points * scale));
    return static_cast<uint32_t>(std::clamp(pixels, 1.0, double{kOcrMaxLimit}));
  };
  return {scale, side(w), side(h)};
}

DisplayToPdf display_to_pdf(PdfPoint origin, PdfPoint x100, PdfPoint y100) {
  // Per display point, the first pair is the change of PDF x and y along display x, the second
  // pair along display y, and the last pair is the origin.
  return {(x100.x - origin.x) / kProbe, (x100.y - origin.y) / kProbe,
          (y100.x - origin.x) / kProbe, (y100.y - origin.y) / kProbe,
          origin.x,                     origin.y};
}

void handle(OpContext& context, const RecognizeText& request) {
  RecognitionOrFailure result = recognize_document(context, request.doc);
  if (auto* failed = std::get_if<Failure>(&result)) {
    context.send(Notice{std::move(failed->message), std::move(failed->cause)});
    return;
  }
  Recognition& run = std::get<Recognition>(result);
  const Notice done = done_notice(run);
  // If the reload fails, only a notice goes out and the undo stack is not touched.
  if (auto failed = context.reload(request.doc, std::move(run.after))) {
    context.send(Notice{std::move(failed->message), std::move(failed->cause)});
    return;
  }
  UndoStacks& stacks = context.undo_stacks();
  stacks.keep_only_snapshots(request.doc);
  // The bytes from before recognition become the undo snapshot, so one undo takes the document
  // back to its state before recognition.
  stacks.push(request.doc, Snapshot{std::move(run.before)});
  const DocumentEntry* entry = context.document(request.doc);
  context.send(DocumentFlag{request.doc, entry && entry->has_form()});
  context.send(page_metrics_changed(context, request.doc, stacks.depth(request.doc)));
  // The done notice goes last, after the form flag and the page metrics with the new undo depth.
  context.send(done);
}

ToolOutcome handle(OpContext& context, const RecognizeTextToFile& job) {
  // Checked before any recognition work; the open document itself is never changed by this job.
  if (auto refused = guard_output_path(context, job.output))
    return Failure{std::move(*refused), "the target is an open document"};
  RecognitionOrFailure result = recognize_document(context, job.doc);
  if (auto* failed = std::get_if<Failure>(&result)) return std::move(*failed);
  const Recognition& run = std::get<Recognition>(result);
  if (auto failed = write_bytes_to_path(job.output, run.after)) return std::move(*failed);
  context.set_deferred_notice(done_notice(run));
  return std::vector<std::filesystem::path>{job.output};
}

}  // namespace brisvel
