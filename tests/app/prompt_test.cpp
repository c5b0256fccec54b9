/*
 * Tests the text prompts that page tools and features open: how each prompt starts out, how typed
 * and pasted text is filtered and capped, and what submit_prompt makes of the input against a
 * PromptDocument. A submission either refuses (the prompt keeps an error and, in most cases, its
 * input), closes, or answers; a tool answer is a PromptOutput whose PendingOutput holds a proposed
 * path and a ToolJob. with_output_path later writes the path picked in the output dialog into that
 * job. The helpers below let one check read both plain job variants and PromptOutcome, whose
 * kind-specific answers are reached through answer_of.
 */
#include "app/prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/features/annotate/note_prompt.h"
#include "app/features/bookmarks/bookmark_prompt.h"
#include "app/features/export/export_prompts.h"
#include "app/features/open/password_prompt.h"
#include "app/features/pages/page_prompts.h"
#include "app/features/passwords/protect_prompt.h"
#include "app/features/stamps/stamp_prompt.h"
#include "i18n/catalogue.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// Ten pages, so valid one-based page numbers run from 1 to 10 and "11" is out of range; most
// submissions are checked against it.
const PromptDocument kTen{10, "/d/report.pdf"};

// Goes by way of UTF-8 because type_text and paste take UTF-16, as keyboard and clipboard text
// arrive.
std::u16string u16(std::u32string_view text) { return utf16_from_utf8(to_utf8(text)); }

// What an outcome holds of type T: one of its own alternatives, or the
// answer a kind gave in its own type.
template <typename T>
const T* held(const PromptOutcome& outcome) {
  // PromptRefused and PromptClosed are alternatives of the outcome itself, so std::get_if finds
  // them; any other T is a kind's answer and only answer_of can reach it.
  if constexpr (std::is_same_v<T, PromptRefused> || std::is_same_v<T, PromptClosed>)
    return std::get_if<T>(&outcome);
  else
    return answer_of<T>(outcome);
}
template <typename T, typename Variant>
bool holds(const Variant& variant) {
  // An outcome counts as holding T whenever held finds it, so kind answers pass too; any other
  // variant uses the plain std::holds_alternative check.
  if constexpr (std::is_same_v<Variant, PromptOutcome>)
    return held<T>(variant) != nullptr;
  else
    return std::holds_alternative<T>(variant);
}

// The alternative held, or an empty one after a failed check.
template <typename T, typename Variant>
const T& as(const Variant& variant) {
  // Static, so the reference returned after a failed check still refers to a live object and
  // callers can keep reading its fields without a null dereference.
  static const T empty{};
  const T* value = nullptr;
  if constexpr (std::is_same_v<Variant, PromptOutcome>)
    value = held<T>(variant);
  else
    value = std::get_if<T>(&variant);
  // The index printed on failure shows which alternative was there instead.
  EXPECT_TRUE(value) << "alternative index " << variant.index();
  return value ? *value : empty;
}

TEST(PromptOpenTest, DefaultsMaskingAndTranslatableTexts) {
  // Exact string match: a title or hint that is not a catalogue entry would stay untranslated.
  auto in_catalogue = [](const std::string& text) {
    return std::find(kMessageCatalogue.begin(), kMessageCatalogue.end(), text) !=
           kMessageCatalogue.end();
  };
  // The second argument is a zero-based page for most page prompts, so (1, 6) proposes "7" and (1,
  // 2) for insert proposes "3"; for stamps it picks the stamp kind.
  const Prompt prompts[] = {
      make_extract_prompt(1, 6),
      make_delete_prompt(1, 0),
      make_rotate_prompt(1, -1),
      make_split_prompt(1),
      make_insert_prompt(1, 2, "/x.pdf"),
      make_save_images_prompt(1, ImageFormat::Jpeg),
      make_save_text_prompt(1),
      make_protect_prompt(1),
      make_note_prompt(1, 0, {}),
      make_stamp_prompt(1, 3),
      make_stamp_prompt(1, 6),
      make_stamp_prompt(1, 7),
      make_add_bookmark_prompt(1, 4),
      make_rename_bookmark_prompt(1, 2, "Intro"),
  };
  for (const Prompt& p : prompts) {
    EXPECT_TRUE(in_catalogue(p.title)) << p.title;
    EXPECT_TRUE(in_catalogue(p.hint)) << p.hint;
    // Of these prompts only the protect prompt is masked; any other prompt showing dots, or the
    // protect prompt showing text, fails here.
    EXPECT_EQ(p.masked, p.kind_as<ProtectPrompt>() != nullptr) << p.title;
    // A freshly made prompt never starts with an error.
    EXPECT_FALSE(p.error);
  }
  EXPECT_EQ(prompts[0].input_utf8(), "7");  // the current page, one-based
  EXPECT_EQ(prompts[1].input_utf8(), "1");
  EXPECT_EQ(prompts[2].input_utf8(), "");
  EXPECT_EQ(prompts[3].input_utf8(), "1");
  // Insert proposes the current page, so the file would go after it: index 2 shows as "3".
  EXPECT_EQ(prompts[4].input_utf8(), "3");
  // Stamp kind 3 starts with a page-number pattern and its own title; kind 7 starts empty.
  EXPECT_EQ(prompts[9].input_utf8(), "{n} / {N}");
  EXPECT_EQ(prompts[9].title, "Add page numbers");
  EXPECT_EQ(prompts[10].title, "Add a header");
  EXPECT_EQ(prompts[11].input_utf8(), "");
  // Adding a bookmark at zero-based page 4 proposes the name "Page 5".
  EXPECT_EQ(prompts[12].input_utf8(), "Page 5");
  EXPECT_EQ(prompts[13].input_utf8(), "Intro");

  // The open-password prompt: masked, the tab's title as hint, and the error
  // showing at once after a wrong password.
  const Prompt first = make_password_prompt(4, "locked.pdf", false);
  EXPECT_TRUE(first.masked);
  EXPECT_EQ(first.hint, "locked.pdf");
  EXPECT_FALSE(first.error);
  // Without an error the bottom line shows the keys; the third argument true sets the error at
  // once, so the bottom line shows it instead.
  EXPECT_EQ(prompt_bottom_line(first), "Enter to continue · Esc to cancel");
  const Prompt again = make_password_prompt(4, "locked.pdf", true);
  EXPECT_EQ(prompt_bottom_line(again), "That password is not correct. Try again.");
}

TEST(PromptTypingTest, LimitsAndCharacters) {
  Prompt p = make_note_prompt(1, 0, {});
  // Five characters more than typing allows; only the first kPromptTypedLimit reach the input.
  std::u32string long_text(kPromptTypedLimit + 5, U'x');
  p.type_text(u16(long_text));
  EXPECT_EQ(p.input.size(), kPromptTypedLimit);
  p.type_text(u"y");  // the 201st character
  // A full field ignores further typing, so the last character is still one of the earlier x's.
  EXPECT_EQ(p.input.back(), U'x');

  // A paste may go beyond what typing allows.
  p.paste(u"abc\r\nsecond line");
  // Paste has its own larger cap and stops at the first line break, so "\r\n" cuts it to "abc" and
  // the size grows by exactly 3.
  EXPECT_EQ(p.input.size(), kPromptTypedLimit + 3);
  EXPECT_EQ(p.input.substr(kPromptTypedLimit), U"abc");

  // Control characters are dropped, an emoji and a Hangul syllable are one
  // character each, and Backspace takes a whole emoji.
  Prompt q = make_note_prompt(1, 0, {});
  // U+0085, U+009F, U+007F and the tab are all dropped when typed; the emoji, a surrogate pair in
  // UTF-16, becomes one char32_t.
  q.type_text(u"a\u0085\u009F\u007F\tb\U0001F600\uAC00");
  EXPECT_EQ(q.input, U"ab\U0001F600\uAC00");
  // Each Backspace removes one char32_t: first the Hangul syllable, then the whole emoji.
  q.backspace();
  q.backspace();
  EXPECT_EQ(q.input, U"ab");
  // Lone surrogate halves never reach the input.
  q.type_text(std::u16string{u'c', char16_t(0xD83D), u'd', char16_t(0xDE00)});
  EXPECT_EQ(q.input, U"abcd");
  q.backspace();
  q.backspace();
  q.backspace();
  q.backspace();
  // Four presses on "abcd" empty the field.
  EXPECT_EQ(q.input, U"");  // one more Backspace on empty input is harmless
}

TEST(PromptTypingTest, PasteTakesTheFirstLineUpToTheCap) {
  Prompt p = make_note_prompt(1, 0, {});
  // A lone "\r" ends the first line just as "\r\n" does.
  p.paste(u"one\rtwo");
  EXPECT_EQ(p.input, U"one");
  // A paste that starts with a line break has an empty first line and adds nothing.
  p.paste(u"\nnothing from here");
  EXPECT_EQ(p.input, U"one");
  p.paste(u"\tkept\u0000");  // a tab survives a paste; NUL is dropped outside passwords
  EXPECT_EQ(p.input, U"one\tkept");

  // A huge single line stops at the cap, later pastes add nothing, and
  // typing is past its own limit anyway.
  Prompt big = make_stamp_prompt(1, 7);
  // kPromptPasteLimit caps the whole input, not each paste: 4000 characters past the cap are cut
  // off.
  big.paste(std::u16string(kPromptPasteLimit + 4000, u'w'));
  EXPECT_EQ(big.input.size(), kPromptPasteLimit);
  big.paste(u"more");
  big.type_text(u"z");
  EXPECT_EQ(big.input.size(), kPromptPasteLimit);
  EXPECT_EQ(big.input.back(), U'w');
}

TEST(PromptTypingTest, PastedPasswordWithNulIsRefused) {
  // Both masked prompts, the new-password one and the open-password one, are checked; each is
  // copied, so state does not carry between them.
  for (Prompt p : {make_protect_prompt(1), make_password_prompt(1, "a.pdf", false)}) {
    p.type_text(u"ab");
    // Built with an explicit length of 7 so the embedded NUL is kept; a NUL in a password paste
    // rejects the whole paste rather than being dropped.
    p.paste(std::u16string(u"se\0cret", 7));
    EXPECT_EQ(p.input, U"ab") << p.title;
    ASSERT_TRUE(p.error) << p.title;
    EXPECT_NE(p.error->find("NUL"), std::string::npos);
    // A clean paste afterwards goes in and clears the message.
    p.paste(u" pw ");
    EXPECT_EQ(p.input, U"ab pw ");
    EXPECT_FALSE(p.error);
  }
}

TEST(PromptTypingTest, ErrorStaysUntilSomethingIsTyped) {
  Prompt p = make_extract_prompt(1, 0);
  // Pages are one-based, so "0" names no page and the range is refused.
  p.input = U"0";
  ASSERT_TRUE(holds<PromptRefused>(submit_prompt(p, kTen)));
  EXPECT_EQ(p.input, U"0");  // the refusal keeps the input
  EXPECT_EQ(prompt_bottom_line(p), "Check the page range (e.g. 1-3, 5)");
  p.backspace();
  // Backspace alone does not clear the error, even when it changes the input.
  EXPECT_TRUE(p.error);
  p.type_text(u"\t");  // a dropped character types nothing
  EXPECT_TRUE(p.error);
  p.type_text(u"2");
  // Only a character that actually enters the input clears the error.
  EXPECT_FALSE(p.error);
}

TEST(PromptSubmitTest, ToolPromptsPerKind) {
  const std::string range = "Check the page range (e.g. 1-3, 5)";
  const std::string per_file = "Type a number from 1 up to one less than the page count";
  const std::string position = "Type a number from 0 to the last page number";
  // Page counts of 3, 1 and 0 give the edge cases below: removing every page, splitting a one-page
  // file, and a range over an empty document.
  const PromptDocument three{3, "/d/r.pdf"}, one{1, "/d/r.pdf"}, none{0, "/d/r.pdf"};
  const struct {
    const char* name;
    Prompt prompt;
    std::u32string input;
    PromptDocument document;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"extract needs pages", make_extract_prompt(1, 0), U"  ", kTen, range},
      {"extract out of range", make_extract_prompt(1, 0), U"1-11", kTen, range},
      {"delete needs pages", make_delete_prompt(1, 0), U"", kTen, range},
      {"delete everything", make_delete_prompt(1, 0), U"3,1,2,1", three,
       "You cannot remove every page"},
      {"delete all but one", make_delete_prompt(1, 0), U"1-2", three, ""},
      {"rotate garbage", make_rotate_prompt(1, 1), U"1,,x", kTen, range},
      // Separators alone name no page; they must not read as "every page".
      {"extract of separators", make_extract_prompt(1, 0), U",,", kTen, range},
      {"delete of separators", make_delete_prompt(1, 0), U" , ", kTen, range},
      {"rotate of separators", make_rotate_prompt(1, 1), U",", kTen, range},
      {"images of separators", make_save_images_prompt(1, ImageFormat::Jpeg), U",,,", kTen, range},
      {"split 1 of 1", make_split_prompt(1), U"1", one, ""},
      {"split 2 of 1", make_split_prompt(1), U"2", one, per_file},
      {"split 0", make_split_prompt(1), U"0", kTen, per_file},
      {"split 9 of 10", make_split_prompt(1), U"9", kTen, ""},
      {"split 10 of 10", make_split_prompt(1), U"10", kTen, per_file},
      {"insert at 0", make_insert_prompt(1, 0, "/x.pdf"), U"0", kTen, ""},
      {"insert after the last", make_insert_prompt(1, 0, "/x.pdf"), U" 10 ", kTen, ""},
      {"insert past the end", make_insert_prompt(1, 0, "/x.pdf"), U"11", kTen, position},
      {"insert signed", make_insert_prompt(1, 0, "/x.pdf"), U"-1", kTen, position},
      {"images of nothing valid", make_save_images_prompt(1, ImageFormat::Png), U"0", kTen, range},
      {"text of nothing valid", make_save_text_prompt(1), U"1-", none, range},
      {"password of blanks", make_protect_prompt(1), U" \u3000 ", kTen, "Type a password"},
  };
  // Each case copies its prompt so no error or input leaks into the next. An accepted case must
  // leave no error; a refused one must show exactly its message and keep the input untouched.
  for (const auto& r : cases) {
    Prompt p = r.prompt;
    p.input = r.input;
    const PromptOutcome outcome = submit_prompt(p, r.document);
    if (r.refusal.empty()) {
      EXPECT_TRUE(holds<PromptOutput>(outcome)) << r.name;
      EXPECT_FALSE(p.error) << r.name;
    } else {
      EXPECT_TRUE(holds<PromptRefused>(outcome)) << r.name;
      // value_or turns a missing error into "", which never equals a non-empty refusal, so an
      // unset error fails this check.
      EXPECT_EQ(p.error.value_or(""), r.refusal) << r.name;
      EXPECT_EQ(p.input, r.input) << r.name;
    }
  }
}

// Pages of document 3, as the page prompts' jobs take them; none means all.
AssembleItem pages_of_3(std::vector<uint32_t> pages = {}) {
  // The FromDocument source together with its zero-based page list is the item form the assemble
  // jobs use.
  return AssembleItem{FromDocument{3}, std::move(pages)};
}

// If the input is refused, as fails the test and hands back an empty PromptOutput, so the caller
// reads a default PendingOutput instead of crashing.
PendingOutput accepted(Prompt p, std::u32string input, const PromptDocument& d = kTen) {
  p.input = std::move(input);
  return as<PromptOutput>(submit_prompt(p, d)).output;
}

TEST(PromptSubmitTest, WhatAcceptedToolPromptsLeave) {
  // One-based "1-3, 5" becomes zero-based {0, 1, 2, 4}.
  const PendingOutput extract = accepted(make_extract_prompt(3, 0), U"1-3, 5");
  EXPECT_EQ(extract.doc, 3u);
  // The proposed path is the source's folder and stem with the tool's label in parentheses, worked
  // out by output_path.
  EXPECT_EQ(extract.proposed, "/d/report (extract).pdf");
  EXPECT_EQ(extract.extension, "pdf");
  EXPECT_FALSE(output_is_folder(extract.job));
  const auto& extracted = as<AssemblePages>(extract.job);
  EXPECT_EQ(extracted.items, (std::vector<AssembleItem>{pages_of_3({0, 1, 2, 4})}));
  EXPECT_TRUE(extracted.turns.empty());
  EXPECT_TRUE(extracted.output.empty());  // the dialog has not answered yet

  // The pages kept, ascending, whatever order and repeats the list has.
  const PendingOutput removed = accepted(make_delete_prompt(3, 0), U"9, 2, 4-8, 2");
  // Removing 9, 2, 4 to 8 and 2 again from ten pages leaves pages 1, 3 and 10, zero-based {0, 2,
  // 9}.
  EXPECT_EQ(removed.proposed, "/d/report (removed).pdf");
  EXPECT_EQ(as<AssemblePages>(removed.job).items,
            (std::vector<AssembleItem>{pages_of_3({0, 2, 9})}));
  EXPECT_TRUE(as<AssemblePages>(removed.job).turns.empty());

  // A leading plus sign is accepted: four pages per file.
  const PendingOutput split = accepted(make_split_prompt(3), U"+4");
  EXPECT_TRUE(output_is_folder(split.job));
  // Folder jobs propose the document's own folder and carry the stem, so each part can be named
  // after it.
  EXPECT_EQ(split.proposed, "/d");
  const auto& parts = as<SplitDocument>(split.job);
  EXPECT_EQ(parts.doc, 3u);
  EXPECT_EQ(parts.pages_per_file, 4u);
  EXPECT_EQ(parts.stem, "report");
  EXPECT_TRUE(parts.folder.empty());

  // Empty input for images means every page, here {0, 1} of a two-page document; the stem of
  // "a.b.pdf" loses only its last extension, giving "a.b".
  const PendingOutput images =
      accepted(make_save_images_prompt(3, ImageFormat::Jpeg), U"", {2, "/d/a.b.pdf"});
  EXPECT_TRUE(output_is_folder(images.job));
  EXPECT_EQ(images.proposed, "/d");
  // A folder job has no file extension to filter on.
  EXPECT_EQ(images.extension, "");
  const auto& pictures = as<ExportImages>(images.job);
  EXPECT_EQ(pictures.doc, 3u);
  EXPECT_EQ(pictures.pages, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(pictures.stem, "a.b");
  EXPECT_EQ(pictures.dpi, 150u);
  EXPECT_TRUE(pictures.jpeg);
  EXPECT_FALSE(
      as<ExportImages>(accepted(make_save_images_prompt(3, ImageFormat::Png), U"2").job).jpeg);

  // A descending range stays in the order written, {2, 1}; only delete sorts its result.
  const PendingOutput text = accepted(make_save_text_prompt(3), U"3-2");
  EXPECT_EQ(text.proposed, "/d/report.txt");
  EXPECT_EQ(text.extension, "txt");
  EXPECT_FALSE(output_is_folder(text.job));
  EXPECT_EQ(as<ExportText>(text.job).doc, 3u);
  EXPECT_EQ(as<ExportText>(text.job).pages, (std::vector<uint32_t>{2, 1}));

  Prompt protect = make_protect_prompt(3);
  // The first entry is stored and the field cleared, so typing again starts from an empty input.
  protect.type_text(u" pw ");
  EXPECT_TRUE(holds<PromptRefused>(submit_prompt(protect, kTen)))
      << "the first entry asks for the second";
  protect.type_text(u" pw ");
  const PendingOutput secret = as<PromptOutput>(submit_prompt(protect, kTen)).output;
  EXPECT_EQ(secret.proposed, "/d/report (protected).pdf");
  EXPECT_EQ(as<AddPassword>(secret.job).doc, 3u);
  // The password is kept exactly, blanks included, unlike note or bookmark text.
  EXPECT_EQ(as<AddPassword>(secret.job).password, " pw ");

  // The document closed while the prompt was open: nothing to do.
  Prompt orphan = make_extract_prompt(3, 0);
  // With no document, because its tab closed, a tool prompt closes rather than refusing.
  EXPECT_TRUE(holds<PromptClosed>(submit_prompt(orphan, std::nullopt)));
}

// Rotation copies the whole document and turns only the listed pages; each turn pairs a zero-based
// page with the prompt's quarter turns.
TEST(PromptSubmitTest, RotateTurnsEachListedPage) {
  const struct {
    const char* name;
    int quarter_turns;
    std::u32string input;
    std::vector<PageTurn> turns;
  } cases[] = {
      {"empty is every page", -1, U"", {{0, -1}, {1, -1}, {2, -1}}},
      {"in the order written", 1, U"3-2", {{2, 1}, {1, 1}}},
      {"a repeated page turns once", 2, U"1, 1, 2-1", {{0, 2}, {1, 2}}},
  };
  for (const auto& c : cases) {
    const PendingOutput out =
        accepted(make_rotate_prompt(3, c.quarter_turns), c.input, {3, "/d/report.pdf"});
    EXPECT_EQ(out.proposed, "/d/report (rotated).pdf") << c.name;
    const auto& job = as<AssemblePages>(out.job);
    // The whole document is copied; only the listed pages turn.
    EXPECT_EQ(job.items, (std::vector<AssembleItem>{pages_of_3()})) << c.name;
    EXPECT_EQ(job.turns, c.turns) << c.name;
  }
}

// Position N means after the first N pages: the document's pages are split around a FromFile item
// whose empty page list takes the whole file.
TEST(PromptSubmitTest, InsertPutsTheFileAfterThePosition) {
  const AssembleItem file{FromFile{"/o/x.pdf"}, {}};
  const struct {
    const char* name;
    std::u32string input;
    uint32_t page_count;
    std::vector<AssembleItem> items;
  } cases[] = {
      {"at the start", U"0", 3, {file, pages_of_3({0, 1, 2})}},
      {"in the middle", U"1", 3, {pages_of_3({0}), file, pages_of_3({1, 2})}},
      {"at the end", U"3", 3, {pages_of_3({0, 1, 2}), file}},
      {"before a single page", U"0", 1, {file, pages_of_3({0})}},
      {"after a single page", U"1", 1, {pages_of_3({0}), file}},
  };
  for (const auto& c : cases) {
    const PendingOutput out = accepted(make_insert_prompt(3, 0, "/o/x.pdf"), c.input,
                                       {c.page_count, "/d/report.pdf"});
    EXPECT_EQ(out.proposed, "/d/report (inserted).pdf") << c.name;
    EXPECT_EQ(as<AssemblePages>(out.job).items, c.items) << c.name;
    EXPECT_TRUE(as<AssemblePages>(out.job).turns.empty()) << c.name;
  }
}

TEST(PromptSubmitTest, OtherPrompts) {
  Prompt password = make_password_prompt(7, "a.pdf", true);
  password.type_text(u" 비밀 ");
  // The open-password answer needs no document, and the password keeps its blanks exactly as
  // typed.
  const auto retry = as<PromptPassword>(submit_prompt(password, std::nullopt));
  EXPECT_EQ(retry.doc, 7u);
  EXPECT_EQ(retry.password, " 비밀 ");  // exactly as typed

  Prompt note = make_note_prompt(7, 4, PointF{10, 20});
  note.type_text(u"  remember  ");
  const auto added = as<PromptNoteText>(submit_prompt(note, std::nullopt));
  // Note text is trimmed, while its page and point pass through from the factory.
  EXPECT_EQ(added.text, "remember");
  EXPECT_EQ(added.page, 4u);
  EXPECT_EQ(added.at, (PointF{10, 20}));

  Prompt stamp = make_stamp_prompt(7, 7);
  stamp.type_text(u"DRAFT");
  // The stamp kind given to the factory comes back as the answer's position.
  EXPECT_EQ(as<PromptStampText>(submit_prompt(stamp, std::nullopt)).position, 7);

  Prompt rename = make_rename_bookmark_prompt(7, 5, "Old");
  rename.input = U"\u3000New\u3000";
  // Trimming also removes U+3000, the ideographic space.
  const auto named = as<PromptBookmarkName>(submit_prompt(rename, std::nullopt));
  EXPECT_EQ(named.row, 5u);
  EXPECT_EQ(named.name, "New");

  // For these prompts input of blanks and tabs closes the prompt instead of refusing it.
  for (Prompt empty :
       {make_note_prompt(7, 0, {}), make_stamp_prompt(7, 6), make_add_bookmark_prompt(7, 0)}) {
    empty.input = U" \t ";
    EXPECT_TRUE(holds<PromptClosed>(submit_prompt(empty, std::nullopt)));
  }
}

TEST(PromptOutputTest, ChosenPathGoesWhereTheJobWrites) {
  const std::filesystem::path chosen = "/out/chosen";
  // Each job gets the chosen path in the field it writes to: output for most jobs, path for
  // SaveAs, folder for the split and image jobs.
  const auto chosen_for = [&](ToolJob job) { return with_output_path(std::move(job), chosen); };

  EXPECT_EQ(as<AssemblePages>(chosen_for(AssemblePages{{pages_of_3()}, {}, {}})).output, chosen);
  EXPECT_EQ(as<ExportText>(chosen_for(ExportText{})).output, chosen);
  EXPECT_EQ(as<SaveAs>(chosen_for(SaveAs{3, {}})).path, chosen);
  EXPECT_EQ(as<AddPassword>(chosen_for(AddPassword{})).output, chosen);
  EXPECT_EQ(as<RemovePassword>(chosen_for(RemovePassword{})).output, chosen);
  EXPECT_EQ(as<MakeSmaller>(chosen_for(MakeSmaller{})).output, chosen);
  EXPECT_EQ(as<RecognizeTextToFile>(chosen_for(RecognizeTextToFile{})).output, chosen);
  EXPECT_EQ(as<SignDocument>(chosen_for(SignDocument{})).output, chosen);
  EXPECT_EQ(as<ResizePages>(chosen_for(ResizePages{})).output, chosen);
  EXPECT_EQ(as<SplitDocument>(chosen_for(SplitDocument{})).folder, chosen);
  EXPECT_EQ(as<ExportImages>(chosen_for(ExportImages{})).folder, chosen);
  // Printing has no output: the document name stays.
  EXPECT_EQ(as<PrintDocument>(chosen_for(PrintDocument{3, {0}, "/d/report.pdf", nullptr})).path,
            "/d/report.pdf");

  // What the prompt captured survives, and the job is the one to send.
  Prompt prompt = make_save_images_prompt(3, ImageFormat::Png);
  // "2, 1" keeps its written order, zero-based {1, 0}.
  prompt.input = U"2, 1";
  const ToolJob job = chosen_for(as<PromptOutput>(submit_prompt(prompt, kTen)).output.job);
  const auto& pictures = as<ExportImages>(job);
  EXPECT_EQ(pictures.doc, 3u);
  EXPECT_EQ(pictures.pages, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(pictures.folder, chosen);
  EXPECT_EQ(pictures.stem, "report");
  EXPECT_FALSE(pictures.jpeg);
}

TEST(PromptNamesTest, StemsAndOutputPaths) {
  const struct {
    const char* path;
    const char* stem;
  } stems[] = {
      {"/d/report.pdf", "report"}, {"/d/a.b.c", "a.b"},
      {"/d/.hidden", ".hidden"},   {"/d/..", ".."},
      {"/", "document"},           {"/d/dir/", "document"},
      {"/d/noext", "noext"},       {"/d/a\\b.pdf", "a\\b"},
      {"rel.pdf", "rel"},          {"/d/report.", "report"},
  };
  // Only the last extension is dropped, and a trailing dot goes too; a name starting with a dot,
  // and "..", stay whole; no file name gives "document"; a backslash is not a separator.
  for (const auto& s : stems) EXPECT_EQ(name_stem(s.path), s.stem) << s.path;

  // The label may be any UTF-8 text, and a path with no file name falls back to the stem
  // "document".
  EXPECT_EQ(output_path("/d/report.pdf", "extract"), "/d/report (extract).pdf");
  EXPECT_EQ(output_path("/d/report.pdf", "추출"), "/d/report (추출).pdf");
  EXPECT_EQ(output_path("/", "extract"), "/document (extract).pdf");
}

TEST(PromptNamesTest, OutputDialog) {
  PendingOutput save;
  save.proposed = "/d/report (extract).pdf";
  save.extension = "pdf";
  // The proposed path is split into folder and file name, and the extension picks the filter and
  // suffix.
  OutputDialogSetup setup = output_dialog_setup(save);
  EXPECT_FALSE(setup.folder);
  EXPECT_EQ(setup.filter.label, "PDF documents");
  EXPECT_EQ(setup.suffix, "pdf");
  EXPECT_EQ(setup.directory, "/d");
  EXPECT_EQ(setup.file_name, "report (extract).pdf");

  save.proposed = "/d/report.txt";
  save.extension = "txt";
  setup = output_dialog_setup(save);
  EXPECT_EQ(setup.filter.label, "Text files");
  EXPECT_EQ(setup.suffix, "txt");

  PendingOutput folder;
  folder.proposed = "/d";
  // A SplitDocument job makes the dialog ask for a folder, whatever extension is set.
  folder.job = SplitDocument{};
  setup = output_dialog_setup(folder);
  EXPECT_TRUE(setup.folder);
  EXPECT_EQ(setup.title, "Folder to save in");
  EXPECT_EQ(setup.directory, "/d");
}

TEST(PromptLayoutTest, BoxAndField) {
  // Narrow: the box is 400 less a 20-pixel margin on each side, 360 wide, and 190 high, centred at
  // (300 - 190) / 2 = 55; the field sits 24 inside it and 84 below its top.
  PromptLayout narrow = prompt_layout(400, 300, 1);
  EXPECT_EQ(narrow.box, (RectD{20, 55, 360, 190}));
  EXPECT_EQ(narrow.field, (RectD{44, 139, 312, 40}));
  EXPECT_EQ(narrow.text.w, 284);
  // Wide: the box width is capped at 460 and centred, at (1000 - 460) / 2 = 270.
  PromptLayout wide = prompt_layout(1000, 701, 1);
  EXPECT_EQ(wide.box.w, 460);
  EXPECT_EQ(wide.box.x, 270);
  EXPECT_EQ(wide.box.y, 256);  // (701 - 190) / 2 = 255.5 rounds away from zero
  // At scale 2 every size doubles: a 920 x 380 box, centred at (800 - 380) / 2 = 210.
  PromptLayout scaled = prompt_layout(1000, 800, 2);
  EXPECT_EQ(scaled.box, (RectD{40, 210, 920, 380}));
  EXPECT_EQ(scaled.bottom_line.y, 210 + 276);
}

TEST(PromptLayoutTest, CaretStaysInView) {
  // Every character 10 px wide, blanks included.
  const TextWidth width = [](std::u32string_view t) {
    return 10.0 * static_cast<double>(t.size());
  };
  Prompt p = make_note_prompt(1, 0, {});

  PromptFieldView view = prompt_field_view(p, 100, 1, width);
  // An empty field neither scrolls nor moves the caret.
  EXPECT_EQ(view.scroll, 0);
  EXPECT_EQ(view.caret_x, 0);

  p.type_text(u"abcd ");  // a trailing blank moves the caret too
  view = prompt_field_view(p, 100, 1, width);
  EXPECT_EQ(view.scroll, 0);
  EXPECT_EQ(view.caret_x, 50);

  p.type_text(u"0123456789");  // 150 px in a 100 px field
  view = prompt_field_view(p, 100, 1, width);
  // 150 pixels of text in a 100-pixel field scroll by 50, so the caret sits at the right edge.
  EXPECT_EQ(view.scroll, 50);
  EXPECT_EQ(view.caret_x, 100);
  p.backspace();
  view = prompt_field_view(p, 100, 1, width);
  // One character fewer is 140 pixels, so the scroll drops to 40 and the caret stays at the edge.
  EXPECT_EQ(view.scroll, 40);
  EXPECT_EQ(view.caret_x, 100);

  // Masked: one dot per character, no more than fit, caret after the last.
  Prompt secret = make_protect_prompt(1);
  secret.type_text(u"abc");
  view = prompt_field_view(secret, 100, 1, width);
  EXPECT_EQ(view.dots, 3u);
  // Dots are 12 pixels each at scale 1, so three dots put the caret at 36.
  EXPECT_EQ(view.caret_x, 36);
  EXPECT_EQ(view.scroll, 0);
  secret.type_text(u"defghijklmnop");
  view = prompt_field_view(secret, 100, 1, width);
  EXPECT_EQ(view.dots, 8u);  // floor(100 / 12)
  // Eight dots of 12 pixels put the caret at 96.
  EXPECT_EQ(view.caret_x, 96);
  view = prompt_field_view(secret, 100, 2, width);
  EXPECT_EQ(view.dots, 4u);  // floor(100 / 24)
}

TEST(PromptSubmitTest, ANewPasswordIsTypedTwiceWithoutControlCharacters) {
  const std::string again("Type the same password again to confirm");
  const std::string differ("The two passwords differ. Type the password again.");
  const std::string control("A password cannot contain control characters such as tabs");
  // Reports the outcome as one string; "(input kept)" is added only when a refusal left the field
  // non-empty.
  const auto submit = [](Prompt& p, std::u32string input) {
    p.input = std::move(input);
    const PromptOutcome outcome = submit_prompt(p, kTen);
    if (const auto* output = held<PromptOutput>(outcome))
      return "job: " + std::get<AddPassword>(output->output.job).password;
    return "refused: " + p.error.value_or("") + (p.input.empty() ? "" : " (input kept)");
  };

  Prompt p = make_protect_prompt(3);
  // The first entry is stored and the field cleared, so the refusal has no "(input kept)".
  EXPECT_EQ(submit(p, U"first"), "refused: " + again);
  // A mismatch drops the stored entry, so the next "other" counts as a new first entry.
  EXPECT_EQ(submit(p, U"other"), "refused: " + differ) << "a mismatch starts over";
  EXPECT_EQ(submit(p, U"other"), "refused: " + again);
  EXPECT_EQ(submit(p, U"other"), "job: other");

  // A pasted tab or escape never reaches the job, in either entry.
  Prompt pasted = make_protect_prompt(3);
  pasted.paste(u"a\tb");
  // Paste keeps a tab even in a password field; only Enter refuses it.
  EXPECT_EQ(pasted.input, U"a\tb") << "the paste keeps it; Enter refuses it";
  EXPECT_EQ(submit(pasted, pasted.input), "refused: " + control);
  EXPECT_EQ(submit(pasted, U"ab"), "refused: " + again);
  // A control character in the second entry is refused and the stored first entry is dropped too,
  // so "ab" must be typed twice again.
  EXPECT_EQ(submit(pasted, U"a\x1B"), "refused: " + control);
  EXPECT_EQ(submit(pasted, U"ab"), "refused: " + again) << "the refused entry was dropped";
  EXPECT_EQ(submit(pasted, U"ab"), "job: ab");

  // Blanks alone are no password, and do not count as the first entry.
  Prompt blanks = make_protect_prompt(3);
  // Blanks alone are refused with the input kept, and nothing is stored as a first entry.
  EXPECT_EQ(submit(blanks, U"   "), "refused: " + std::string("Type a password") +
                                       " (input kept)");
  EXPECT_EQ(submit(blanks, U" x "), "refused: " + again);
}

TEST(PromptSubmitTest, RemovingThePasswordNeedsTheFourPermissions) {
  const PromptDocument report{10, "/d/report.pdf"};
  // Starting from 0xFFFFFFFC, which the call accepts, each loop value clears one of the four named
  // permission bits, and each must be refused.
  const auto step = remove_password_output(4, report, 0xFFFFFFFC);
  ASSERT_TRUE(holds<PromptOutput>(step));
  const PendingOutput& output = std::get<PromptOutput>(step).output;
  EXPECT_EQ(output.proposed, "/d/report (no password).pdf");
  EXPECT_EQ(std::get<RemovePassword>(output.job).doc, 4u);
  for (Permissions p : {0xFFFFFFFCu & ~permission::kCopy, 0xFFFFFFFCu & ~permission::kPrint,
                        0xFFFFFFFCu & ~permission::kAnnotate, 0xFFFFFFFCu & ~permission::kModify})
    EXPECT_TRUE(holds<PromptRefused>(remove_password_output(4, report, p))) << p;
  EXPECT_TRUE(holds<PromptOutput>(remove_password_output(4, report, 0xFFFFFFFF)));
}

}  // namespace
}  // namespace brisvel
