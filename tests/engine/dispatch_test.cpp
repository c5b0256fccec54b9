// Every request kind reaches a handler: the built ones do their work, the
// others answer with a failure instead of leaving the UI waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "direct_engine.h"
#include "engine/diagnostics.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// This is the notice text report_failure sends for an exception that escaped a handler. It is
// built through tr so it matches whichever UI language the test runs in.
std::string could_not_change_text() {
  return std::string(tr("문서를 고치지 못했습니다", "Could not change the document"));
}

// Builds one default-constructed value of each alternative of Variant, picked by position. A
// request kind added to EngineRequest therefore joins the dispatch loop below without any edit.
template <typename Variant, size_t... I>
std::vector<Variant> one_of_each(std::index_sequence<I...>) {
  return {Variant(std::in_place_index<I>)...};
}
template <typename Variant>
std::vector<Variant> one_of_each() {
  return one_of_each<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // Remembers the previous value before changing it. A null value unsets the variable, which lets
  // a case test the unset state.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Restores the exact earlier state: a variable that was absent before is removed again rather
  // than left set to an empty string.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the caller's pointer is kept, so the name must outlive this object; every use here passes
  // a string literal.
  const char* name_;
  std::optional<std::string> old_;
};

// A small document open as DocId 0, the DocId every default request names.
class DocumentZero {
 public:
  // The page has no text, so the plain writer suffices. dir_ is a member so that the file lasts as
  // long as this object does.
  explicit DocumentZero(testing::DirectEngine& e) {
    fixtures::FixtureDocument doc;
    doc.pages.push_back({200, 300, 0, ""});
    fixtures::write_file(dir_ / "zero.pdf", fixtures::make_pdf(doc));
    e.only<DocumentOpened>(OpenDocument{dir_ / "zero.pdf", std::nullopt, 0});
  }

 private:
  fixtures::TempDir dir_;
};

// Every request kind that names a document is pointed at the unopened DocId 7 and must send no
// event at all. The final check shows that document 0 stayed open through all of them.
TEST(Dispatch, ARequestNamingAnUnknownDocumentSendsNothing) {
  testing::DirectEngine e;
  DocumentZero open(e);
  int silent = 0;
  for (EngineRequest& request : one_of_each<EngineRequest>()) {
    const RequestKind kind = kind_of(request);
    SCOPED_TRACE(static_cast<int>(kind));
    bool names_document = false;
    std::visit(
        [&](auto& r) {
          using Request = std::decay_t<decltype(r)>;
          // CompareDocuments is matched before the generic doc case because it names two
          // documents; only b is redirected.
          if constexpr (std::is_same_v<Request, CompareDocuments>) {
            r.b = 7;  // the first one is open
            names_document = true;
          } else if constexpr (requires { r.doc; }) {
            r.doc = 7;
            names_document = !std::is_same_v<Request, OpenDocument>;
          }
        },
        request);
    // Kinds that name no document are skipped rather than handled, so silent counts only the kinds
    // that were tried.
    if (!names_document) continue;
    e.engine->handle(std::move(request));
    EXPECT_TRUE(e.events().empty());
    ++silent;
  }
  // Every kind but OpenDocument, StartFind (a list), RunTool (its job answers)
  // and EndTextEdit names one document.
  EXPECT_EQ(silent, static_cast<int>(std::variant_size_v<EngineRequest>) - 4);
  EXPECT_NE(e.engine->document(0), nullptr);
}

// Covers several kinds of failure on a request that carries an id. The RequestAnswered with that
// id must be the last event, no earlier event may be a RequestAnswered, and any Notice before it
// must carry the same id in answers.
TEST(Dispatch, ARequestWithAnIdIsAnsweredLastWhateverBecameOfIt) {
  testing::DirectEngine e;
  DocumentZero open(e);
  const struct {
    const char* what;
    EngineRequest request;
    RequestId id;
  } cases[] = {
      {"names a document that is not open", CompareDocuments{0, 7, 5}, 5},
      {"compares a document with itself", CompareDocuments{0, 0, 6}, 6},
      {"edits a page the document does not have", BeginTextEdit{0, 1, 99, {10, 10}, false, 7}, 7},
      {"types with no edit open", TextEditInput{0, "x", std::nullopt, 12, {}, 8}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e.engine->handle(c.request);
    const auto sent = e.events();
    ASSERT_FALSE(sent.empty());
    const auto* answered = std::get_if<RequestAnswered>(&sent.back());
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->id, c.id);
    for (size_t i = 0; i + 1 < sent.size(); ++i) {
      EXPECT_FALSE(std::holds_alternative<RequestAnswered>(sent[i]));
      if (const auto* notice = std::get_if<Notice>(&sent[i])) {
        EXPECT_EQ(notice->answers, c.id);
      }
    }
    // EndTextEdit closes any edit a case may have begun, so the next case starts from the same
    // state. Its events are drained and ignored.
    e.engine->handle(EndTextEdit{0});
    e.events();
  }
  // Without an id nobody waits, and nothing extra is sent.
  e.engine->handle(CompareDocuments{0, 7});
  EXPECT_TRUE(e.events().empty());
}

// An exception derived from std::exception keeps what() as the cause, while a thrown int still
// yields some non-empty cause. The visible text is the generic change failure in both cases.
TEST(Dispatch, AFailureThatEscapedAHandlerKeepsTheExceptionText) {
  testing::DirectEngine e;
  e.engine->report_failure(std::make_exception_ptr(std::runtime_error("qpdf says no")));
  auto sent = e.events();
  ASSERT_EQ(sent.size(), 1u);
  const Notice& notice = std::get<Notice>(sent[0]);
  EXPECT_EQ(notice.text, could_not_change_text());
  EXPECT_EQ(notice.cause, "qpdf says no");

  e.engine->report_failure(std::make_exception_ptr(42));
  sent = e.events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(std::get<Notice>(sent[0]).cause.empty());
}

// ---- Diagnostics ------------------------------------------------------------------------

std::string stderr_of(const std::function<void()>& run) {
  ::testing::internal::CaptureStderr();
  // Capture starts just before run and is read back right after it, so the result holds only what
  // run wrote.
  run();
  return ::testing::internal::GetCapturedStderr();
}

// Only the exact value 1 turns printing on; unset, "0", empty and any other word stay silent. The
// last check shows that an empty cause prints nothing even while debugging.
TEST(Diagnostics, CausesReachStandardErrorOnlyWhenDebugging) {
  const struct {
    const char* value;
    bool printed;
  } cases[] = {{nullptr, false}, {"0", false}, {"", false}, {"yes", false}, {"1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ScopedEnv env("BRISVEL_DEBUG", c.value);
    const std::string printed =
        stderr_of([] { print_cause("Could not save the file", "rename: Is a directory"); });
    if (c.printed)
      EXPECT_EQ(printed, "brisvel: Could not save the file: rename: Is a directory\n");
    else
      EXPECT_EQ(printed, "");
  }
  ScopedEnv env("BRISVEL_DEBUG", "1");
  EXPECT_EQ(stderr_of([] { print_cause("nothing to add", ""); }), "");
}

// print_cause prints only for events that carry a failure, as "brisvel: message: cause". A
// ToolFinished that succeeded ignores its cause, and a Notice without a cause prints nothing.
TEST(Diagnostics, EveryFailureEventShowsItsCauseAndNoOtherEventPrints) {
  ScopedEnv env("BRISVEL_DEBUG", "1");
  const struct {
    EngineEvent event;
    const char* expected;
  } cases[] = {
      {Notice{"shown", "why"}, "brisvel: shown: why\n"},
      {OpenFailed{"open failed", 1, false, "PDFium error 3 (format)"},
       "brisvel: open failed: PDFium error 3 (format)\n"},
      {ToolFinished{7, Message("tool failed"), "qpdf: bad"}, "brisvel: tool failed: qpdf: bad\n"},
      {ToolFinished{7, std::vector<std::filesystem::path>{"a.pdf"}, "ignored"}, ""},
      {EngineFailed{"no engine", "dlopen: missing"}, "brisvel: no engine: dlopen: missing\n"},
      {Notice{"no cause"}, ""},
      {FindFinished{1, 2}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stderr_of([&] { print_cause(c.event); }), c.expected)
        << static_cast<int>(kind_of(c.event));
}

// Moving page 0 to index 1 of a one-page document fails. With debugging unset stderr stays empty;
// with it set, the engine itself prints the translated failure and a cause naming the move and the
// page count.
TEST(Diagnostics, TheEngineShowsTheCauseOfWhatItSends) {
  testing::DirectEngine e;
  DocumentZero open(e);
  {
    ScopedEnv env("BRISVEL_DEBUG", nullptr);
    EXPECT_EQ(stderr_of([&] { e.engine->handle(MovePage{0, 0, 1}); }), "");
  }
  ScopedEnv env("BRISVEL_DEBUG", "1");
  const std::string printed = stderr_of([&] { e.engine->handle(MovePage{0, 0, 1}); });
  EXPECT_EQ(printed, "brisvel: " + std::string(tr("쪽을 옮기지 못했습니다", "Could not move the page")) +
                         ": move 0 to 1 of 1 pages\n");
  e.events();
}

// PDFium codes map to a bracketed name, and unknown codes read "unlisted". errno causes include
// the number, which for ENOENT is 2 here, and a null exception gives an empty cause.
TEST(Diagnostics, CausesNameTheirSource) {
  EXPECT_EQ(pdfium_cause(4), "PDFium error 4 (password)");
  EXPECT_EQ(pdfium_cause(99), "PDFium error 99 (unlisted)");
  EXPECT_NE(errno_cause(ENOENT).find("(errno 2)"), std::string::npos);
  EXPECT_EQ(exception_cause(std::make_exception_ptr(std::logic_error("broken"))), "broken");
  EXPECT_EQ(exception_cause(nullptr), "");
}

}  // namespace
}  // namespace brisvel
