#include "app/prompt.h"

#include <algorithm>
#include <cmath>

#include "i18n/tr.h"

namespace brisvel {
namespace {

bool is_password_kind(PromptKind kind) {
  return kind == PromptKind::OpenPassword || kind == PromptKind::Protect;
}

Prompt make(PromptKind kind, DocId doc, std::string_view title, std::string_view hint,
            std::u32string input = {}) {
  Prompt p;
  p.kind = kind;
  p.doc = doc;
  p.title = std::string(title);
  p.hint = std::string(hint);
  p.input = std::move(input);
  // Both password prompts are masked: a new password is as secret as an old one.
  p.masked = is_password_kind(kind);
  return p;
}

std::u32string page_number_text(uint32_t zero_based) {
  return from_utf8(std::to_string(uint64_t{zero_based} + 1));
}

std::string_view range_message() {
  return tr("쪽 범위를 다시 적어 주세요 (예: 1-3, 5)", "Check the page range (e.g. 1-3, 5)");
}

std::string_view pages_to_save_hint() {
  return tr("저장할 쪽 (예: 1-3, 5). 비워 두면 전체",
            "Pages to save (e.g. 1-3, 5). Leave empty for all");
}

std::vector<uint32_t> every_page(uint32_t count) {
  std::vector<uint32_t> pages(count);
  for (uint32_t i = 0; i < count; ++i) pages[i] = i;
  return pages;
}

PromptRefused refuse(Prompt& prompt, std::string_view message) {
  prompt.error = std::string(message);
  return {};
}

PendingOutput copy_output(const Prompt& prompt, const PromptDocument& document,
                          std::string_view suffix, ToolValues values) {
  PendingOutput out;
  out.doc = prompt.doc;
  out.proposed = output_path(document.path, suffix);
  out.extension = "pdf";
  out.values = std::move(values);
  return out;
}

PendingOutput folder_output(const Prompt& prompt, const PromptDocument& document,
                            ToolValues values) {
  PendingOutput out;
  out.doc = prompt.doc;
  out.proposed = document.path.parent_path();
  out.pick_folder = true;
  out.values = std::move(values);
  return out;
}

PromptOutcome submit_tool(Prompt& p, const PromptDocument& d) {
  const uint32_t n = d.page_count;
  switch (p.kind) {
    case PromptKind::Extract: {
      auto list = parse_page_list(p.input, n);
      if (!list || list->all) return refuse(p, range_message());
      return PromptOutput{copy_output(p, d, tr("추출", "extract"), ExtractPages{list->pages})};
    }
    case PromptKind::Delete: {
      auto list = parse_page_list(p.input, n);
      if (!list || list->all) return refuse(p, range_message());
      std::vector<bool> removed(n, false);
      for (uint32_t page : list->pages) removed[page] = true;
      KeepPages keep;
      for (uint32_t i = 0; i < n; ++i)
        if (!removed[i]) keep.pages.push_back(i);
      if (keep.pages.empty())
        return refuse(p, tr("모든 쪽을 뺄 수는 없습니다", "You cannot remove every page"));
      return PromptOutput{copy_output(p, d, tr("삭제", "removed"), std::move(keep))};
    }
    case PromptKind::Rotate: {
      auto list = parse_page_list(p.input, n);
      if (!list) return refuse(p, range_message());
      RotatePages rotate{list->all ? every_page(n) : std::move(list->pages), p.quarter_turns};
      return PromptOutput{copy_output(p, d, tr("회전", "rotated"), std::move(rotate))};
    }
    case PromptKind::Split: {
      auto per_file = parse_count(p.input);
      // A one-page document can only be "split" into itself.
      if (!per_file || *per_file < 1 || *per_file >= std::max<uint32_t>(n, 2))
        return refuse(p, tr("1 이상, 쪽 수보다 작은 숫자를 적어 주세요",
                            "Type a number from 1 up to one less than the page count"));
      return PromptOutput{folder_output(p, d, SplitEvery{*per_file, name_stem(d.path)})};
    }
    case PromptKind::Insert: {
      auto after = parse_count(p.input);
      if (!after || *after > n)
        return refuse(p, tr("0 부터 마지막 쪽 번호까지 적어 주세요",
                            "Type a number from 0 to the last page number"));
      return PromptOutput{
          copy_output(p, d, tr("삽입", "inserted"), InsertFile{*after, p.insert_file})};
    }
    case PromptKind::SaveImages: {
      auto list = parse_page_list(p.input, n);
      if (!list) return refuse(p, range_message());
      return PromptOutput{folder_output(
          p, d,
          ExportImagePages{list->all ? every_page(n) : std::move(list->pages), p.format,
                           name_stem(d.path)})};
    }
    case PromptKind::SaveText: {
      auto list = parse_page_list(p.input, n);
      if (!list) return refuse(p, range_message());
      PendingOutput out;
      out.doc = p.doc;
      out.proposed = d.path.parent_path() / (name_stem(d.path) + ".txt");
      out.extension = "txt";
      out.values = ExportTextPages{list->all ? every_page(n) : std::move(list->pages)};
      return PromptOutput{std::move(out)};
    }
    case PromptKind::Protect: {
      // Leading and trailing spaces are part of the password; only a password
      // of nothing but spaces is refused.
      if (trim_white_space(p.input).empty())
        return refuse(p, tr("암호를 적어 주세요", "Type a password"));
      return PromptOutput{copy_output(p, d, tr("암호", "protected"), ProtectCopy{p.input_utf8()})};
    }
    default:
      return PromptClosed{};
  }
}

}  // namespace

// ---- typing ----------------------------------------------------------------------------

void Prompt::type_text(std::u16string_view text) {
  bool typed = false;
  for (char32_t c : from_utf16(text)) {
    if (is_control(c) || input.size() >= kPromptTypedLimit) continue;
    input += c;
    typed = true;
  }
  if (typed) error.reset();
}

void Prompt::backspace() {
  if (!input.empty()) input.pop_back();
}

void Prompt::paste(std::u16string_view clipboard) {
  std::u32string line = from_utf16(clipboard);
  line.resize(std::min(line.find_first_of(U"\r\n"), line.size()));
  if (line.find(U'\0') != std::u32string::npos) {
    if (is_password_kind(kind)) {
      error = std::string(tr("붙여 넣은 암호에 암호로 쓸 수 없는 문자(NUL)가 있어 붙여 넣지 않았습니다.",
                             "The pasted password contains a NUL character, which a password "
                             "cannot hold. Nothing was pasted."));
      return;
    }
    std::erase(line, U'\0');
  }
  const size_t room = kPromptPasteLimit - std::min(input.size(), kPromptPasteLimit);
  if (line.size() > room) line.resize(room);
  if (line.empty()) return;
  input += line;
  error.reset();
}

std::string Prompt::input_utf8() const { return to_utf8(input); }

// ---- opening ---------------------------------------------------------------------------

Prompt make_extract_prompt(DocId doc, uint32_t current_page) {
  return make(PromptKind::Extract, doc, tr("쪽 추출", "Extract pages"),
              tr("새 문서로 뽑을 쪽 (예: 1-3, 5)", "Pages to put in a new document (e.g. 1-3, 5)"),
              page_number_text(current_page));
}

Prompt make_delete_prompt(DocId doc, uint32_t current_page) {
  return make(PromptKind::Delete, doc, tr("쪽 삭제", "Delete pages"),
              tr("뺄 쪽 (예: 1-3, 5). 원본은 그대로 둡니다.",
                 "Pages to leave out (e.g. 1-3, 5). The original is kept."),
              page_number_text(current_page));
}

Prompt make_rotate_prompt(DocId doc, int quarter_turns) {
  Prompt p = make(PromptKind::Rotate, doc, tr("쪽 회전", "Rotate pages"),
                  tr("돌릴 쪽 (예: 1-3, 5). 비워 두면 전체",
                     "Pages to rotate (e.g. 1-3, 5). Leave empty for all"));
  p.quarter_turns = quarter_turns;
  return p;
}

Prompt make_split_prompt(DocId doc) {
  return make(PromptKind::Split, doc, tr("문서 나누기", "Split document"),
              tr("몇 쪽씩 나눌까요", "How many pages per file"), U"1");
}

Prompt make_insert_prompt(DocId doc, uint32_t current_page, std::filesystem::path file) {
  Prompt p = make(PromptKind::Insert, doc, tr("PDF 삽입", "Insert a PDF"),
                  tr("몇 쪽 뒤에 넣을까요 (0 = 맨 앞)", "After which page (0 = at the start)"),
                  page_number_text(current_page));
  p.insert_file = std::move(file);
  return p;
}

Prompt make_save_images_prompt(DocId doc, ImageFormat format) {
  Prompt p = make(PromptKind::SaveImages, doc, tr("이미지로 저장", "Save as images"),
                  pages_to_save_hint());
  p.format = format;
  return p;
}

Prompt make_save_text_prompt(DocId doc) {
  return make(PromptKind::SaveText, doc, tr("텍스트로 저장", "Save as text"), pages_to_save_hint());
}

Prompt make_protect_prompt(DocId doc) {
  return make(PromptKind::Protect, doc, tr("암호 걸기", "Add a password"),
              tr("열 때 물을 암호. 암호를 건 사본을 새로 만듭니다.",
                 "Password to ask for when opening. A protected copy is made."));
}

Prompt make_password_prompt(DocId doc, std::string_view tab_title, bool password_tried) {
  Prompt p = make(PromptKind::OpenPassword, doc, tr("암호 입력", "Enter password"), tab_title);
  if (password_tried)
    p.error = std::string(tr("암호가 맞지 않습니다. 다시 입력하세요.",
                             "That password is not correct. Try again."));
  return p;
}

Prompt make_note_prompt(DocId doc, uint32_t page, PointF at) {
  Prompt p = make(PromptKind::Note, doc, tr("메모", "Note"),
                  tr("메모 내용을 적으세요", "Type the note"));
  p.page = page;
  p.at = at;
  return p;
}

Prompt make_stamp_prompt(DocId doc, uint8_t position) {
  Prompt p;
  if (position <= 5) {
    p = make(PromptKind::StampText, doc, tr("쪽 번호 넣기", "Add page numbers"),
             tr("번호 모양. {n} 은 쪽 번호, {N} 은 전체 쪽 수. 문서의 글꼴로 넣습니다.",
                "Number format. {n} is the page number, {N} the page count. Uses the "
                "document's font."),
             U"{n} / {N}");
  } else if (position == 6) {
    p = make(PromptKind::StampText, doc, tr("머리글 넣기", "Add a header"),
             tr("모든 쪽의 위 가운데에 넣을 글", "Text for the top centre of every page"));
  } else {
    p = make(PromptKind::StampText, doc, tr("워터마크 넣기", "Add a watermark"),
             tr("모든 쪽에 비스듬히, 흐리게 넣을 글", "Text to put faintly across every page"));
  }
  p.position = std::min<uint8_t>(position, 7);
  return p;
}

Prompt make_add_bookmark_prompt(DocId doc, uint32_t current_page) {
  return make(PromptKind::Bookmark, doc, tr("책갈피 추가", "Add bookmark"),
              tr("책갈피 이름", "Bookmark name"),
              from_utf8(fill(tr("{}쪽", "Page {}"), std::to_string(uint64_t{current_page} + 1))));
}

Prompt make_rename_bookmark_prompt(DocId doc, uint32_t row, std::string_view title) {
  Prompt p = make(PromptKind::Bookmark, doc, tr("책갈피 이름 바꾸기", "Rename bookmark"),
                  tr("책갈피 이름", "Bookmark name"), from_utf8(title));
  p.bookmark_row = row;
  return p;
}

// ---- output names and the dialog -------------------------------------------------------

std::string name_stem(const std::filesystem::path& path) {
  // Only "/" separates components here; a backslash is part of a name.
  const std::string text = path.string();
  const size_t slash = text.rfind('/');
  const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (last.empty()) return "document";
  if (last == "..") return last;
  const size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return last;
  return last.substr(0, dot);
}

std::filesystem::path output_path(const std::filesystem::path& document, std::string_view suffix) {
  std::string name = name_stem(document);
  name += " (";
  name += suffix;
  name += ").pdf";
  return document.parent_path() / name;
}

OutputDialogSetup output_dialog_setup(const PendingOutput& output) {
  OutputDialogSetup setup;
  if (output.pick_folder) {
    setup.folder = true;
    setup.title = std::string(tr("저장할 폴더", "Folder to save in"));
    setup.directory = output.proposed;
    return setup;
  }
  setup.filter = output.extension == "txt" ? text_filter() : pdf_filter();
  setup.suffix = output.extension.empty() ? "pdf" : output.extension;
  setup.directory = output.proposed.parent_path();
  setup.file_name = output.proposed.filename().string();
  return setup;
}

// ---- submitting ------------------------------------------------------------------------

PromptOutcome submit_prompt(Prompt& prompt, const std::optional<PromptDocument>& document) {
  switch (prompt.kind) {
    case PromptKind::OpenPassword:
      return PromptPassword{prompt.doc, prompt.input_utf8()};
    case PromptKind::Note:
    case PromptKind::StampText:
    case PromptKind::Bookmark: {
      std::string text = to_utf8(trim_white_space(prompt.input));
      if (text.empty()) return PromptClosed{};
      if (prompt.kind == PromptKind::Note)
        return PromptNoteText{prompt.doc, prompt.page, prompt.at, std::move(text)};
      if (prompt.kind == PromptKind::StampText)
        return PromptStampText{prompt.doc, prompt.position, std::move(text)};
      return PromptBookmarkName{prompt.doc, prompt.bookmark_row, std::move(text)};
    }
    default:
      // The document went away while the prompt was open.
      if (!document) return PromptClosed{};
      return submit_tool(prompt, *document);
  }
}

// ---- layout ----------------------------------------------------------------------------

PromptLayout prompt_layout(double client_width, double client_height, double s) {
  const double w = std::max(0.0, std::min(460 * s, client_width - 40 * s));
  const double h = 190 * s;
  const double left = std::round((client_width - w) / 2);
  const double top = std::round((client_height - h) / 2);
  PromptLayout l;
  l.box = {left, top, w, h};
  l.title = {left + 24 * s, top + 18 * s, w - 48 * s, 30 * s};
  l.hint = {left + 24 * s, top + 52 * s, w - 48 * s, 22 * s};
  l.field = {left + 24 * s, top + 84 * s, w - 48 * s, 40 * s};
  l.text = {l.field.x + 14 * s, l.field.y, std::max(0.0, l.field.w - 28 * s), l.field.h};
  l.bottom_line = {left + 24 * s, top + 138 * s, w - 48 * s, 24 * s};
  return l;
}

PromptFieldView prompt_field_view(const Prompt& prompt, double available, double s,
                                  const TextWidth& text_width) {
  PromptFieldView view;
  available = std::max(available, 0.0);
  if (prompt.masked) {
    // Dots all look alike, so the last ones that fit show the end as well as
    // scrolling would.
    const double pitch = 12 * s;
    const size_t fit = static_cast<size_t>(std::floor(available / pitch));
    view.dots = std::min(prompt.input.size(), fit);
    view.caret_x = pitch * static_cast<double>(view.dots);
    return view;
  }
  const double e = prompt.input.empty() ? 0.0 : text_width(prompt.input);
  view.scroll = std::max(0.0, e - available);
  view.caret_x = e - view.scroll;
  return view;
}

std::string prompt_bottom_line(const Prompt& prompt) {
  if (prompt.error) return *prompt.error;
  return std::string(tr("Enter 확인 · Esc 취소", "Enter to continue · Esc to cancel"));
}

}  // namespace brisvel
