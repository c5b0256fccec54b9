/*
 * Runs the two export jobs. ExportImages checks that copying is allowed and names every file
 * first. It refuses when any name is already taken, then renders each page at export_pixel_size
 * and encodes it to its own file. ExportText checks copying and the output path, collects
 * page_text for each listed page and joins them with assemble_text into one file. Both jobs return
 * the written paths, and any exception becomes a Failure with the save message.
 */
#include "engine/ops/export.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/codec/picture_writer.h"
#include "engine/ops/context.h"
#include "engine/ops/output_path.h"
#include "engine/ops/page_text.h"
#include "engine/ops/save.h"
#include "engine/output_render.h"
#include "engine/pdfium/handles.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Passed to setvbuf in write_picture_file, so the encoder's small writes reach the file in 8 KiB
// blocks.
constexpr size_t kWriteBuffer = 8192;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPageSeparator = "\r\n\r\n";

// A document that is not open and one that forbids copying both get this same refusal.
Failure restricted(DocId doc) {
  return restricted_by_password("document " + std::to_string(doc) +
                                " is not open or may not be copied from");
}

std::string could_not_save_text() {
  return std::string(tr("파일을 저장하지 못했습니다", "Could not save the file"));
}

// The open document when its permissions allow copying from it; none otherwise.
DocumentEntry* copyable_document(OpContext& context, DocId doc) {
  DocumentEntry* entry = context.document(doc);
  return entry && may_copy(entry->permissions()) ? entry : nullptr;
}

// Examples: saturated(-3.0) and saturated(NaN) are 0, because NaN fails `value > 0`; 5e9 is
// 4294967295; 12.7 is cut to 12, so callers round first.
uint32_t saturated(double value) {
  if (!(value > 0)) return 0;  // negative and NaN
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(value);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One picture into `path`: created or truncated, filled through an 8 KiB
// buffer, deleted again when encoding or writing fails.
std::optional<Failure> write_picture_file(const fs::path& path, const BgrxPicture& picture,
                                          PictureCodec codec) {
  // The unique_ptr closes the file on the early returns; the success path releases it and calls
  // fclose itself so that the close result can be checked.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    const int error = errno;
    return Failure{could_not_save_text() + ": " + std::system_category().message(error),
                   "create " + path.string() + ": " + errno_cause(error)};
  }
  std::setvbuf(file.get(), nullptr, _IOFBF, kWriteBuffer);
  const bool encoded = write_picture(file.get(), picture, codec);
  const bool flushed = std::fflush(file.get()) == 0;
  // errno is taken right after the flush, before fclose can overwrite it.
  const int error = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (encoded && flushed && closed) return std::nullopt;
  std::error_code ignored;
  // The partial file is removed; an error while removing it is ignored, so the reported failure
  // stays the write one.
  fs::remove(path, ignored);
  // The cause tells an encoder refusal apart from an I/O error, which carries the errno text.
  return Failure{could_not_save_text(),
                 encoded ? "write " + path.string() + ": " + errno_cause(error)
                         : "the encoder refused " + path.string()};
}

}  // namespace

ExportSize export_pixel_size(float w, float h, uint32_t dpi) {
  // Example: A4 at 595 x 842 points and 300 dpi gives scale = min(4.1667, 16000/842 = 19.0024) =
  // 4.1667, so 2479 x 3508 pixels. At 2400 dpi the limit wins: 842 becomes 16000 and 595 becomes
  // 11306. The floor of 1 keeps a zero-sized page from dividing by zero.
  const double longer = std::max(1.0, std::max(static_cast<double>(w), static_cast<double>(h)));
  const double scale = std::min(dpi / 72.0, kMaxExportSide / longer);
  const auto side = [scale](float points) {
    return std::max<uint32_t>(1, saturated(std::round(points * scale)));
  };
  return {side(w), side(h)};
}

std::vector<std::string> image_names(const std::string& stem, std::span<const uint32_t> pages,
                                     uint32_t page_count, const std::string& extension) {
  std::vector<std::string> names;
  names.reserve(pages.size());
  // `page + 1` turns the zero-based index into the page number shown in the name.
  for (uint32_t page : pages) names.push_back(numbered_name(stem, page + 1, page_count, extension));
  return names;
}

std::string page_text(std::span<const uint32_t> units) {
  // Values past U+FFFF are whole code points already; the UTF-16 decoding
  // joins the pairs and drops the halves that have no partner.
  std::u16string utf16;
  utf16.reserve(units.size());
  // Example: 0x41 is pushed as it is; 0x1F600 becomes the pair D83D DE00 and is joined again by
  // from_utf16; a lone D800 unit is dropped by Malformed::Drop; 0x110000 is skipped here.
  for (uint32_t unit : units) {
    if (unit <= 0xFFFF)
      utf16.push_back(static_cast<char16_t>(unit));
    else if (unit <= 0x10FFFF)
      append_utf16(utf16, static_cast<char32_t>(unit));
  }
  std::u32string text = from_utf16(utf16, Malformed::Drop);
  std::erase_if(text, [](char32_t c) { return c == 0 || c == 0xFFFE || c == 0xFFFF; });
  return to_utf8(text);
}

std::string assemble_text(std::span<const std::string> pages) {
  // Example: pages {"a", "", "b"} give the mark followed by "a\r\n\r\n\r\n\r\nb". An empty list
  // gives only the mark.
  std::string out(kByteOrderMark);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) out += kPageSeparator;
    out += pages[i];
  }
  return out;
}

ToolOutcome handle(OpContext& context, const ExportImages& job) {
  try {
    DocumentEntry* entry = copyable_document(context, job.doc);
    if (!entry) return restricted(job.doc);
    const std::string extension = job.jpeg ? "jpg" : "png";
    const std::vector<std::string> names =
        image_names(job.stem, job.pages, entry->page_count(), extension);
    // Every name is checked before the first file is written, so a refusal
    // leaves the folder as it was.
    for (const std::string& name : names) {
      std::error_code error;
      // symlink_status makes a dangling link count as taken. A status that cannot be read counts
      // as absent.
      if (fs::exists(fs::symlink_status(job.folder / name, error)))
        return Failure{std::string(tr("같은 이름의 파일이 이미 있습니다. 다른 폴더를 고르세요",
                                      "A file with this name already exists. Choose another "
                                      "folder")) +
                           ": " + name,
                       "exists: " + (job.folder / name).string()};
    }
    std::vector<fs::path> written;
    for (size_t i = 0; i < job.pages.size(); ++i) {
      const uint32_t page = job.pages[i];
      // A4 in points, used when PDFium cannot report the page size.
      FS_SIZEF size{595, 842};
      if (!context.lib().FPDF_GetPageSizeByIndexF(entry->document(), static_cast<int>(page),
                                                  &size))
        size = {595, 842};
      const ExportSize pixels = export_pixel_size(size.width, size.height, job.dpi);
      OutputRender rendered =
          render_for_output(context, job.doc, page, pixels.width, pixels.height);
      // A page that does not load and a bitmap that cannot be made get different messages; the
      // second names the pixel size.
      if (auto* failed = std::get_if<OutputRenderFailure>(&rendered)) {
        if (*failed == OutputRenderFailure::PageNotLoaded)
          return Failure{std::string(tr("쪽을 열지 못했습니다", "Could not open the page")),
                         "page " + std::to_string(page) + " does not load"};
        return Failure{could_not_save_text(), "no " + std::to_string(pixels.width) + " x " +
                                                  std::to_string(pixels.height) + " bitmap"};
      }
      const fs::path path = job.folder / names[i];
      const BgrxPicture picture{std::get<Pixels>(rendered), pixels.width, pixels.height};
      if (auto failed = write_picture_file(
              path, picture, job.jpeg ? PictureCodec::Jpeg : PictureCodec::Png))
        return std::move(*failed);
      written.push_back(path);
    }
    // The paths in page-list order, which become the job's outcome.
    return written;
  } catch (...) {
    return Failure{could_not_save_text(), exception_cause(std::current_exception())};
  }
}

ToolOutcome handle(OpContext& context, const ExportText& job) {
  try {
    DocumentEntry* entry = copyable_document(context, job.doc);
    if (!entry) return restricted(job.doc);
    // Writing over a document that is open in the engine is refused before any page is read.
    if (auto refused = guard_output_path(context, job.output))
      return Failure{std::move(*refused), "the target is an open document"};
    std::vector<std::string> texts;
    texts.reserve(job.pages.size());
    for (uint32_t page : job.pages) {
      // A page without text still takes its place between the separators.
      texts.push_back(page_text(page_code_units(context, job.doc, page)));
    }
    const std::string bytes = assemble_text(texts);
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    // The bytes are written through write_all into a temporary ending in .txt.part; a failure
    // keeps the system error in its detail.
    if (auto failed = write_through_temporary(
            job.output, [&](int fd) { return write_all(fd, data); },
            ErrorDetail::WithSystemError, ".txt.part"))
      return std::move(*failed);
    return std::vector<fs::path>{job.output};
  } catch (...) {
    return Failure{could_not_save_text(), exception_cause(std::current_exception())};
  }
}

}  // namespace brisvel
