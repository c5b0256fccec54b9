/*
 * Tests the save path from file naming to the finished file. They cover the temporary name beside
 * the target, the guard against writing over an open document, and the buffered adapter that
 * PDFium writes through. The two save routes are compared on the same faults and permissions: one
 * streams PDFium's output straight to a file, the other gets the document's bytes first and writes
 * them after. Later tests check that encryption is kept or removed, the qpdf rewrite that drops
 * unreachable objects, and the form "Save as" chooses. The Saving fixture builds three files in a
 * fresh temporary folder and opens documents into one engine by id, and some checks run the
 * external tools pdfsig and openssl.
 */
#include "engine/ops/save.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "direct_engine.h"
#include "engine/pdfium/handles.h"
#include "engine/qpdf/qpdf.h"
#include "fixtures/command.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
namespace fs = std::filesystem;

// The exact text a failed save shows. Tests compare it whole, or as the start of a longer message,
// with rfind(..., 0) == 0.
std::string could_not_save() {
  return std::string(tr("파일을 저장하지 못했습니다", "Could not save the file"));
}
// The refusal shown when the target is a file some open document was read from. It comes from the
// guard and from run_save_as alike.
std::string open_document_refused() {
  return std::string(tr("열려 있는 문서에는 저장할 수 없습니다. 다른 이름을 고르세요.",
                        "Cannot save over a document that is open. Choose another name."));
}

// The set of entry names in one folder, without recursion. Comparing it before and after a save
// shows whether a temporary file or any other stray entry was left behind.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename());
  return names;
}

// Copies the saved bytes into a string so prefix and substring checks can run on them.
std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- Names ------------------------------------------------------------------------------

TEST(TemporaryPath, ReplacesTheExtensionOfTheFileNameOnly) {
  // Each target is paired with the temporary path it must get. The cases show that ".part" always
  // comes last, that only the file name's own extension is replaced by ".pdf", that a file with no
  // extension or only a leading dot gains ".pdf", and that a dot in a folder name is left alone.
  const struct {
    const char* target;
    const char* temporary;
  } cases[] = {
      {"report.pdf", "report.pdf.part"},
      {"scan", "scan.pdf.part"},
      {"a.b.txt", "a.b.pdf.part"},
      {".hidden", ".hidden.pdf.part"},
      {"dir.v2/file", "dir.v2/file.pdf.part"},
      {"/home/u/report (edited).pdf", "/home/u/report (edited).pdf.part"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(temporary_path(c.target), fs::path(c.temporary)) << c.target;
}

// ---- The guard --------------------------------------------------------------------------

TEST(GuardOutputPath, RefusesEverySpellingAndLinkOfAnOpenDocument) {
  // One folder holds the open file, a file whose name differs only in letter case, a symbolic link
  // and a hard link to the open file, and a link back to the folder itself. Together they give
  // many spellings of the same file.
  TempDir dir;
  const fs::path d = dir.path();
  fixtures::write_file(d / "text.pdf", "open");
  fixtures::write_file(d / "other.pdf", "other");
  fixtures::write_file(d / "TEXT.pdf", "a different file");
  fs::create_symlink(d / "text.pdf", d / "link.pdf");
  fs::create_hard_link(d / "text.pdf", d / "hard.pdf");
  fs::create_directory(d / "sub");
  fs::create_directory_symlink(d, d / "again");
  const fs::path open = d / "text.pdf";
  // The open file spelled relative to the working directory. The assert makes sure that case
  // really passes a relative path.
  const fs::path relative = fs::relative(open, fs::current_path());
  ASSERT_TRUE(relative.is_relative());

  // Each case names the file that is open, the target asked for, and whether the guard must refuse
  // it. The "gone" case refuses a target that exists in neither spelling, so matching cannot rest
  // only on the identity of a file on disk.
  const struct {
    const char* what;
    fs::path open;
    fs::path target;
    bool refused;
  } cases[] = {
      {"the same path", open, open, true},
      {"a ./ spelling", open, d / "." / "text.pdf", true},
      {"a // spelling", open, fs::path(d.string() + "//text.pdf"), true},
      {"a .. spelling", open, d / "sub" / ".." / "text.pdf", true},
      {"a relative spelling", open, relative, true},
      {"a symbolic link to it", open, d / "link.pdf", true},
      {"a hard link to it", open, d / "hard.pdf", true},
      {"through a linked folder", open, d / "again" / "text.pdf", true},
      {"opened through a link", d / "link.pdf", open, true},
      {"an open document whose file is gone", d / "gone.pdf", d / "." / "gone.pdf", true},
      {"another file", open, d / "other.pdf", false},
      {"a new file", open, d / "new.pdf", false},
      {"another letter case, a distinct file", open, d / "TEXT.pdf", false},
      {"another letter case, not there", open, d / "Text.pdf", false},
  };
  for (const auto& c : cases) {
    // An unrelated open document comes first, so a refusal must come from scanning the whole list
    // and not just its first entry.
    const fs::path open_paths[] = {d / "other-open.pdf", c.open};
    const std::optional<Message> answer = guard_output_path(open_paths, c.target);
    if (c.refused) {
      EXPECT_EQ(answer, open_document_refused()) << c.what;
    } else {
      EXPECT_EQ(answer, std::nullopt) << c.what;
    }
  }
  // With no open documents there is nothing to protect, so any target passes.
  EXPECT_EQ(guard_output_path(std::span<const fs::path>{}, open), std::nullopt);
}

// ---- The file-write adapter -------------------------------------------------------------

struct RecordingStep {
  // The size passed to each call, in order, including a call that failed.
  std::vector<size_t> writes;
  std::string written;
  // Which call (0-based) fails; -1 for none.
  int fail_at = -1;
  // The lambda captures this, so a RecordingStep must stay where it was built. A copy would still
  // record into the original. The descriptor is ignored because the tests pass -1.
  WriteStep step = [this](int, std::span<const uint8_t> data) {
    // The failing call is counted in writes but adds nothing to written. This lets a test tell how
    // many calls were made after the failure.
    if (static_cast<int>(writes.size()) == fail_at) {
      writes.push_back(data.size());
      return false;
    }
    writes.push_back(data.size());
    written.append(data.begin(), data.end());
    return true;
  };
};

// Calls the writer through its C-style callback, the way PDFium does. The returned 1 or 0 is what
// PDFium treats as success or failure.
int write_block(PdfFileWriter& writer, const std::string& block) {
  return writer.base.WriteBlock(&writer.base, block.data(), block.size());
}

// Together the expectations pin an 8192-byte buffer. For example, 100 and 8000 sit in it as 8100
// bytes. Another 200 would make 8300, so the 8100 are written first and the 200 are kept. A
// 10000-byte block first sends the 200 and is then written as it is, and 8192 bytes also skip the
// buffer.
TEST(PdfFileWriter, GathersSmallBlocksAndWritesLargeOnesThrough) {
  RecordingStep sink;
  PdfFileWriter writer(-1, sink.step);
  std::string expected;
  const struct {
    size_t size;
    std::vector<size_t> writes_after;
  } blocks[] = {
      {100, {}},
      {8000, {}},
      {200, {8100}},                     // does not fit: the buffer goes first
      {10000, {8100, 200, 10000}},       // too large to buffer: written through
      {8192, {8100, 200, 10000, 8192}},  // a full buffer's worth is written through too
      {5, {8100, 200, 10000, 8192}},
  };
  // Each block uses a different letter, so the final comparison would catch bytes written out of
  // order.
  char fill = 'a';
  for (const auto& block : blocks) {
    const std::string data(block.size, fill++);
    expected += data;
    EXPECT_EQ(write_block(writer, data), 1);
    EXPECT_EQ(sink.writes, block.writes_after) << block.size;
  }
  // The last 5 bytes reach the step only on flush.
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(sink.writes.back(), 5u);
  EXPECT_EQ(sink.written, expected);
}

// Call 0 writes the first 9000 bytes straight through. Call 1 fails on the second 9000. After that
// the writer reports failure without calling the step again, so two calls are recorded in all.
TEST(PdfFileWriter, TheFirstFailureSticks) {
  RecordingStep through;
  through.fail_at = 1;
  PdfFileWriter writer(-1, through.step);
  EXPECT_EQ(write_block(writer, std::string(9000, 'x')), 1);
  EXPECT_EQ(write_block(writer, std::string(9000, 'y')), 0);
  EXPECT_EQ(write_block(writer, "z"), 0);
  EXPECT_FALSE(writer.flush());
  EXPECT_FALSE(writer.ok);
  EXPECT_EQ(through.writes.size(), 2u);

  // A small block is only buffered, so the failure first appears at flush. flush must then report
  // it and leave ok false.
  RecordingStep at_flush;
  at_flush.fail_at = 0;
  PdfFileWriter flushed(-1, at_flush.step);
  EXPECT_EQ(write_block(flushed, "small"), 1);
  EXPECT_FALSE(flushed.flush());
  EXPECT_FALSE(flushed.ok);
}

// What `command` prints on standard output.
std::string output_of(const std::string& command) { return fixtures::run_command(command).output; }
using fixtures::count_of;

// How many signatures in `pdf` OpenSSL verifies over their own /ByteRange
// (the digest against the CMS; the signer's certificate is not judged), and how
// many signatures there are. Files go to `dir`.
std::pair<size_t, size_t> signatures_verified_by_openssl(const std::string& pdf,
                                                         const fs::path& dir) {
  // Matches every /ByteRange array anywhere in the file, including ones in later revisions. Each
  // match counts as one signature.
  static const std::regex byte_range(
      R"(/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\])");
  size_t verified = 0, found = 0;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), byte_range);
       it != std::sregex_iterator(); ++it) {
    ++found;
    const size_t a = std::stoul((*it)[1]), b = std::stoul((*it)[2]);
    const size_t c = std::stoul((*it)[3]), d = std::stoul((*it)[4]);
    // A range that runs past the file, or a second range that starts before the first one ends,
    // counts as found but not verified.
    if (a + b > c || c + d > pdf.size()) continue;
    // Between the two ranges lies "<hex>": the CMS, padded with zeros.
    const std::string hex = pdf.substr(a + b + 1, c - a - b - 2);
    // The hex is turned back into DER two digits at a time. For /ByteRange [0 100 200 50], the hex
    // runs from offset 101 for 98 characters, between "<" and ">", and gives 49 bytes.
    std::string der;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      der += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    fixtures::write_file(dir / "sig.der", der);
    // The signed content is the two ranges joined, which leaves out the gap that holds the
    // signature.
    fixtures::write_file(dir / "signed.bin", pdf.substr(a, b) + pdf.substr(c, d));
    // -noverify skips judging the certificate chain, and -binary keeps the content from being
    // changed as text. The same two file names are overwritten for each signature.
    const std::string result = output_of(
        "openssl cms -verify -inform DER -binary -noverify -in '" + (dir / "sig.der").string() +
        "' -content '" + (dir / "signed.bin").string() + "' -out /dev/null 2>&1");
    if (result.find("Verification successful") != std::string::npos) ++verified;
  }
  return {verified, found};
}

// ---- Saving open documents --------------------------------------------------------------

enum class Route { Streamed, Bytes };
// Tells the two routes apart in SCOPED_TRACE output when one loop runs both.
const char* route_name(Route route) { return route == Route::Streamed ? "streamed" : "bytes"; }

// Documents are opened into a single engine by numeric id, and tests save them by that id. An id
// that was never opened, such as 9, stands for a closed document.
class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureDocument doc;
    doc.pages.push_back({200, 300, 0, fixtures::text_at(20, 200, 24, "Hello")});
    doc.pages.push_back({200, 300, 0, fixtures::filled_rect(0, 0, 50, 50, 1, 0, 0)});
    fixtures::write_file(dir_ / "text.pdf", fixtures::make_pdf(doc));
    // Needs the user password "u" to open.
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "enc_user.pdf", "u", "o"));
    // An empty user password lets this copy open without a password while it stays encrypted.
    // RedactionRewriteRefusesWhatItCannotRead relies on that.
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "enc_owner.pdf", "", "o"));
  }

  // A signed file's opening is followed by the notice about its signatures.
  void open(DocId doc, const fs::path& path, std::optional<std::string> password = std::nullopt) {
    // Uses handle() and not only<>, because a signed file sends more than one event.
    e_.engine->handle(OpenDocument{path, std::move(password), doc});
    const std::vector<EngineEvent> sent = e_.events();
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(std::holds_alternative<DocumentOpened>(sent[0]));
    // Any event after the first must be a notice. An error event here fails the test.
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_TRUE(std::holds_alternative<Notice>(sent[i]));
  }

  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  // The raw PDFium document for an open id. The id must be open, because the pointer is
  // dereferenced without a check.
  FPDF_DOCUMENT handle(DocId doc) { return e_.engine->document(doc)->document(); }

  // A highlight made through PDFium directly, as the annotation request would.
  void add_highlight(DocId doc, uint32_t page, FS_RECTF rect) {
    FPDF_PAGE loaded = e_.engine->page(doc, page);
    ASSERT_NE(loaded, nullptr);
    pdfium::AnnotationHandle annot(&lib(), lib().FPDFPage_CreateAnnot(loaded, 9));
    ASSERT_TRUE(annot);
    ASSERT_TRUE(lib().FPDFAnnot_SetRect(annot.get(), &rect));
  }

  void save_as(DocId doc, const fs::path& target) {
    const ToolOutcome result = run_save_as(*e_.engine, SaveAs{doc, target});
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result))
        << std::get<Failure>(result).cause;
  }

  int annotations_on_first_page(DocId doc, const fs::path& path) {
    open(doc, path);
    FPDF_PAGE page = e_.engine->page(doc, 0);
    return page ? lib().FPDFPage_GetAnnotCount(page) : -1;
  }

  // Saves by one of two routes and returns the full Failure, both message and cause. Streamed
  // saves straight from PDFium with the non-incremental flag. Bytes takes the engine's current
  // bytes and then writes them to the path. Both get the same write step, so a faked fault hits
  // them alike.
  std::optional<Failure> save_failure(Route route, DocId doc, const fs::path& target,
                                      const WriteStep& write = write_all) {
    if (route == Route::Streamed)
      return save_document_to_path(lib(), handle(doc), target, pdfium::kSaveNoIncremental, write);
    // If getting the bytes fails, the failure is returned as it is and nothing is written.
    BytesOrFailure bytes = current_document_bytes(*e_.engine, doc);
    if (auto* failure = std::get_if<Failure>(&bytes)) return *failure;
    return write_bytes_to_path(target, std::get<Bytes>(bytes), write);
  }
  // Keeps only the message the user would see. Returns nullopt on success.
  std::optional<Message> save(Route route, DocId doc, const fs::path& target,
                              const WriteStep& write = write_all) {
    std::optional<Failure> failed = save_failure(route, doc, target, write);
    if (!failed) return std::nullopt;
    return failed->message;
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

// Root writes into any folder whatever its mode, so as root the save runs in a
// child process that has given up root for "nobody".
std::optional<Message> in_read_only_folder(const fs::path& folder,
                                           const std::function<std::optional<Message>()>& save) {
  // The parent gets 0755 so an unprivileged process can still reach the folder. The folder gets
  // 0555, so nothing new can be created in it.
  fs::permissions(folder.parent_path(), fs::perms(0755));
  fs::permissions(folder, fs::perms(0555));
  std::optional<Message> answer;
  // A user other than root is already held back by the folder mode, so the save runs in this
  // process.
  if (::geteuid() != 0) {
    answer = save();
  } else {
    // The child reports back through the pipe as "S" for success or "F" followed by the message.
    // Its own memory is lost when it exits.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_fds[0]);
      // Supplementary groups and the group must be dropped before the user. Once setuid gives up
      // root, the process may no longer change them. Exit code 3 marks a failed drop.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
      const std::optional<Message> result = save();
      const std::string report = result ? "F" + *result : "S";
      const bool sent = write_all(pipe_fds[1], {reinterpret_cast<const uint8_t*>(report.data()),
                                                report.size()});
      // _exit skips atexit handlers and static destructors, so the test framework's teardown does
      // not run twice. Exit code 4 marks a report that could not be sent.
      _exit(sent ? 0 : 4);
    }
    ::close(pipe_fds[1]);
    std::string report;
    char buffer[256];
    // The parent closed its write end earlier. So read returns 0 once the child exits, and without
    // that close this loop would never end. Interrupted reads are retried.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      report.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that could not drop root or report back must fail the test. Otherwise an empty
    // report would look like a successful save.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged save did not run";
    if (!report.empty() && report[0] == 'F') answer = report.substr(1);
  }
  // The folder is made writable again so the next case can remove and rebuild it. Cleanup of the
  // temporary folder needs this too.
  fs::permissions(folder, fs::perms(0755));
  return answer;
}

// The cause must start with the step that failed: "create: ", "write: " or "rename: ". It must
// also carry the system's errno, and this must hold on both routes.
TEST_F(Saving, AFailedSaveKeepsTheStepAndTheSystemsReasonAsItsCause) {
  open(1, dir_ / "text.pdf");
  // Sets errno as a failing write would, so the cause has a system reason to report.
  const WriteStep full_disk = [](int, std::span<const uint8_t>) {
    errno = ENOSPC;
    return false;
  };
  // A folder takes the target's name. The temporary file can be written, but the last step cannot
  // put it in place.
  fs::create_directory(dir_ / "a folder.pdf");
  const struct {
    const char* what;
    fs::path target;
    const WriteStep* write;
    const char* cause_start;
  } cases[] = {
      {"a full disk", dir_ / "full.pdf", &full_disk, "write: "},
      {"a folder in the way", dir_ / "a folder.pdf", nullptr, "rename: "},
      {"a missing folder", dir_ / "missing" / "x.pdf", nullptr, "create: "},
  };
  for (Route route : {Route::Streamed, Route::Bytes}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(route_name(route)) + ": " + c.what);
      // A null write in a case means the real writer, wrapped in a WriteStep.
      const std::optional<Failure> failed =
          save_failure(route, 1, c.target, c.write ? *c.write : WriteStep(write_all));
      ASSERT_TRUE(failed);
      // The message only has to start with the plain text. The cause keeps the details.
      EXPECT_EQ(failed->message.rfind(could_not_save(), 0), 0u);
      EXPECT_EQ(failed->cause.rfind(c.cause_start, 0), 0u) << failed->cause;
      EXPECT_NE(failed->cause.find("(errno "), std::string::npos) << failed->cause;
    }
  }
}

TEST_F(Saving, PutsOnlyTheTargetInPlaceAndKeepsItsPermissions) {
  open(1, dir_ / "text.pdf");
  const fs::path out = dir_ / "out";
  fs::create_directory(out);
  // The process umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  for (Route route : {Route::Streamed, Route::Bytes}) {
    SCOPED_TRACE(route_name(route));
    fs::remove_all(out);
    fs::create_directory(out);

    // A new target gets the usual mode narrowed by the umask. With umask 022 that is 0644, and
    // with 077 it is 0600.
    EXPECT_EQ(save(route, 1, out / "new.pdf"), std::nullopt);
    // The longest name a folder takes leaves no room for ".part" after it.
    const std::string longest = std::string(251, 'n') + ".pdf";
    // This is 255 bytes, the usual limit for one name. The plain temporary name would need 260,
    // yet the save must still succeed and leave nothing else behind.
    EXPECT_EQ(save(route, 1, out / longest), std::nullopt);
    fs::remove(out / longest);
    fixtures::write_file(out / "private.pdf", "an older private file");
    // A target that already exists keeps its mode through the replace, so a private file does not
    // become readable to others.
    fs::permissions(out / "private.pdf", fs::perms(0600));
    EXPECT_EQ(save(route, 1, out / "private.pdf"), std::nullopt);

    // Only the targets remain, so every temporary file was renamed into place or removed.
    EXPECT_EQ(names_in(out), (std::set<std::string>{"new.pdf", "private.pdf"}));
    EXPECT_EQ(fs::status(out / "new.pdf").permissions(), fs::perms(0644 & ~umask_now));
    EXPECT_EQ(fs::status(out / "private.pdf").permissions(), fs::perms(0600));
    const std::string written = fixtures::read_file(out / "private.pdf");
    EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
    // Two saves of the unchanged document give the same bytes. This also shows the older content
    // of private.pdf was fully replaced.
    EXPECT_EQ(written, fixtures::read_file(out / "new.pdf"));
    // Reopens the replaced file to check it is a whole two-page document and not just a "%PDF-"
    // header.
    e_.only<DocumentOpened>(OpenDocument{out / "private.pdf", std::nullopt, 2});
    EXPECT_EQ(e_.engine->document(2)->page_count(), 2u);
  }
}

TEST_F(Saving, AFailedSaveLeavesTheOldTargetAndNoTemporaryFile) {
  open(1, dir_ / "text.pdf");
  // Writes half the data before failing, so a partly written temporary file really exists and must
  // then be removed.
  const WriteStep half_then_full_disk = [](int fd, std::span<const uint8_t> data) {
    write_all(fd, data.first(data.size() / 2));
    errno = ENOSPC;
    return false;
  };
  enum class Fault { WriteError, ReadOnlyFolder, TargetIsAFolder };
  const struct {
    const char* what;
    Fault fault;
  } faults[] = {
      {"a write fails part-way", Fault::WriteError},
      {"the folder is read-only", Fault::ReadOnlyFolder},
      {"the rename cannot replace the target", Fault::TargetIsAFolder},
  };
  // Each fault starts from a fresh "out" folder that holds either an old report or a folder at the
  // target's name.
  for (Route route : {Route::Streamed, Route::Bytes}) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(route_name(route)) + ": " + fault.what);
      const fs::path out = dir_ / "out";
      fs::remove_all(out);
      fs::create_directory(out);
      const fs::path target = out / "report.pdf";
      if (fault.fault == Fault::TargetIsAFolder) {
        fs::create_directory(target);
        fixtures::write_file(target / "inside", "kept");
      } else {
        fixtures::write_file(target, "the old report");
      }
      // Names taken before the save. After the failure nothing may be added, not even a temporary
      // file.
      const std::set<std::string> before = names_in(out);

      std::optional<Message> failed;
      switch (fault.fault) {
        case Fault::WriteError: failed = save(route, 1, target, half_then_full_disk); break;
        case Fault::ReadOnlyFolder:
          // The save runs inside a lambda so the helper can run it as "nobody" when the test runs
          // as root.
          failed = in_read_only_folder(out, [&] { return save(route, 1, target); });
          break;
        case Fault::TargetIsAFolder: failed = save(route, 1, target); break;
      }

      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->rfind(could_not_save(), 0), 0u) << *failed;
      // Only the streamed save names the system's reason, and only for create and rename.
      if (route == Route::Bytes || fault.fault == Fault::WriteError) {
        EXPECT_EQ(*failed, could_not_save());
      } else {
        // Besides the plain message, the cause is appended: more than just a separator and a
        // couple of characters.
        EXPECT_GT(failed->size(), could_not_save().size() + 2) << *failed;
      }
      // The failure left no new entry, and the old target's contents are checked right below.
      EXPECT_EQ(names_in(out), before);
      if (fault.fault == Fault::TargetIsAFolder) {
        EXPECT_EQ(fixtures::read_file(target / "inside"), "kept");
      } else {
        EXPECT_EQ(fixtures::read_file(target), "the old report");
      }
    }
  }
}

// A file or link already holding "x.pdf.part" must be left as it is. The save must still succeed,
// so it has to put its temporary data under some other name.
TEST_F(Saving, NeverTouchesWhatAlreadyHoldsTheTemporaryName) {
  open(1, dir_ / "text.pdf");
  enum class Holder { File, LinkToFile, DanglingLink };
  const struct {
    const char* what;
    Holder holder;
  } holders[] = {
      {"an unrelated file", Holder::File},
      {"a symbolic link to a file", Holder::LinkToFile},
      {"a symbolic link to nothing", Holder::DanglingLink},
  };
  for (Route route : {Route::Streamed, Route::Bytes}) {
    for (const auto& holder : holders) {
      SCOPED_TRACE(std::string(route_name(route)) + ": " + holder.what);
      const fs::path out = dir_ / "out";
      fs::remove_all(out);
      fs::create_directory(out);
      // The plain temporary name for "x.pdf", per the naming rule tested above.
      const fs::path part = out / "x.pdf.part";
      const fs::path sentinel = out / "sentinel";
      switch (holder.holder) {
        case Holder::File: fixtures::write_file(part, "somebody's file"); break;
        case Holder::LinkToFile:
          fixtures::write_file(sentinel, "somebody's file");
          fs::create_symlink(sentinel, part);
          break;
        case Holder::DanglingLink: fs::create_symlink(sentinel, part); break;
      }
      const std::set<std::string> before = names_in(out);

      // The save must succeed despite the taken name. A dangling link must not be followed to
      // create the sentinel.
      ASSERT_EQ(save(route, 1, out / "x.pdf"), std::nullopt);

      std::set<std::string> expected = before;
      expected.insert("x.pdf");
      // Exactly one new entry, the target. Whatever temporary name was used is gone again.
      EXPECT_EQ(names_in(out), expected);
      if (holder.holder == Holder::File) {
        EXPECT_EQ(fixtures::read_file(part), "somebody's file");
      } else {
        EXPECT_TRUE(fs::is_symlink(part));
        EXPECT_EQ(fs::read_symlink(part), sentinel);
      }
      if (holder.holder == Holder::LinkToFile) {
        EXPECT_EQ(fixtures::read_file(sentinel), "somebody's file");
      }
      if (holder.holder == Holder::DanglingLink) {
        EXPECT_FALSE(fs::exists(sentinel));
      }
      EXPECT_EQ(fixtures::read_file(out / "x.pdf").rfind("%PDF-", 0), 0u);
    }
  }
}

// Saving document 1 onto its own file, or onto another open document's file through "./", must
// fail. Nothing may be created and the other file's bytes may not change.
TEST_F(Saving, SaveAsRefusesAnOpenDocumentAndWritesNothing) {
  open(1, dir_ / "text.pdf");
  fs::copy_file(dir_ / "text.pdf", dir_ / "second.pdf");
  open(2, dir_ / "second.pdf");
  const std::string original = fixtures::read_file(dir_ / "second.pdf");
  add_highlight(1, 0, {20, 200, 120, 180});
  const std::set<std::string> before = names_in(dir_.path());

  for (const fs::path& target : {dir_ / "text.pdf", dir_ / "." / "second.pdf"}) {
    const ToolOutcome result = run_save_as(*e_.engine, SaveAs{1, target});
    ASSERT_TRUE(std::holds_alternative<Failure>(result)) << target;
    EXPECT_EQ(std::get<Failure>(result).message, open_document_refused());
  }
  EXPECT_EQ(names_in(dir_.path()), before);
  EXPECT_EQ(fixtures::read_file(dir_ / "second.pdf"), original);

  // A document closed in the meantime cannot be saved.
  const ToolOutcome gone = run_save_as(*e_.engine, SaveAs{9, dir_ / "copy.pdf"});
  // An id that is not open gives the plain save failure, from both run_save_as and
  // current_document_bytes.
  EXPECT_EQ(std::get<Failure>(gone).message, could_not_save());
  EXPECT_FALSE(fs::exists(dir_ / "copy.pdf"));
  EXPECT_EQ(std::get<Failure>(current_document_bytes(*e_.engine, 9)).message, could_not_save());
}

// A RunTool job goes through the engine's event path. The ToolFinished it sends carries the same
// job id, and on success the list holds just the target path.
TEST_F(Saving, TheEngineAnswersASaveAsJobWithThePath) {
  open(1, dir_ / "text.pdf");
  const fs::path target = dir_ / "text (edited).pdf";
  ToolFinished finished = e_.only<ToolFinished>(RunTool{SaveAs{1, target}, 7});
  EXPECT_EQ(finished.job_id, 7u);
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result));
  EXPECT_EQ(std::get<std::vector<fs::path>>(finished.result), std::vector<fs::path>{target});
  EXPECT_TRUE(fs::is_regular_file(target));

  // A refusal comes back as a Message in the result, and the job id is still echoed.
  finished = e_.only<ToolFinished>(RunTool{SaveAs{1, dir_ / "text.pdf"}, 8});
  EXPECT_EQ(finished.job_id, 8u);
  EXPECT_EQ(std::get<Message>(finished.result), open_document_refused());
}

TEST_F(Saving, AnnotationsReachTheSavedFile) {
  open(1, dir_ / "text.pdf");
  const std::string original = fixtures::read_file(dir_ / "text.pdf");
  const FS_RECTF rect{20, 200, 120, 180};
  // The highlight goes on the second page (index 1), so the check below can tell the pages apart.
  add_highlight(1, 1, rect);
  const fs::path target = dir_ / "annotated.pdf";

  const ToolOutcome result = run_save_as(*e_.engine, SaveAs{1, target});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result))
      << std::get<Failure>(result).message;
  // The source file is untouched, because "Save as" writes only to the target.
  EXPECT_EQ(fixtures::read_file(dir_ / "text.pdf"), original);

  QPDF pdf;
  pdf.processFile(target.c_str());
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  // The first page must have no annotations: either no /Annots key or an empty array.
  EXPECT_FALSE(pages[0].getKey("/Annots").isArray() &&
               pages[0].getKey("/Annots").getArrayNItems() > 0);
  QPDFObjectHandle annots = pages[1].getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  ASSERT_EQ(annots.getArrayNItems(), 1);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Subtype").getName(), "/Highlight");

  open(2, target);
  FPDF_PAGE page = e_.engine->page(2, 1);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(lib().FPDFPage_GetAnnotCount(page), 1);
  pdfium::AnnotationHandle annot(&lib(), lib().FPDFPage_GetAnnot(page, 0));
  FS_RECTF read{};
  ASSERT_TRUE(lib().FPDFAnnot_GetRect(annot.get(), &read));
  EXPECT_FLOAT_EQ(read.left, rect.left);
  EXPECT_FLOAT_EQ(read.right, rect.right);
  // Top and bottom may come back in either order, so the larger must equal the given top and the
  // smaller the given bottom.
  EXPECT_FLOAT_EQ(std::max(read.top, read.bottom), rect.top);
  EXPECT_FLOAT_EQ(std::min(read.top, read.bottom), rect.bottom);
}

// A document opened with its user password is saved still encrypted. Reopening it without a
// password fails and asks for one, and with "u" it opens with the added highlight.
TEST_F(Saving, AnEncryptedDocumentStaysEncryptedWithItsPassword) {
  open(1, dir_ / "enc_user.pdf", "u");
  add_highlight(1, 0, {20, 200, 120, 180});
  const fs::path target = dir_ / "copy.pdf";
  const ToolOutcome result = run_save_as(*e_.engine, SaveAs{1, target});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result))
      << std::get<Failure>(result).message;

  OpenFailed refused = e_.only<OpenFailed>(OpenDocument{target, std::nullopt, 2});
  EXPECT_TRUE(refused.needs_password);
  open(2, target, "u");
  // PDFium reports -1 for a document with no security handler, so 0 or more means the copy is
  // still encrypted.
  EXPECT_GE(lib().FPDF_GetSecurityHandlerRevision(handle(2)), 0);
  EXPECT_EQ(lib().FPDFPage_GetAnnotCount(e_.engine->page(2, 0)), 1);
}

// With only the non-incremental flag, the saved bytes stay encrypted with "u". With the
// remove-security flag they open without a password as two pages, and qpdf agrees with PDFium in
// each case.
TEST_F(Saving, RemoveSecurityGivesBytesThatOpenWithoutAPassword) {
  open(1, dir_ / "enc_user.pdf", "u");
  const struct {
    FPDF_DWORD flags;
    bool needs_password;
  } cases[] = {
      {pdfium::kSaveNoIncremental, true},
      {pdfium::kSaveRemoveSecurity, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    BytesOrFailure saved = saved_bytes(lib(), handle(1), c.flags);
    ASSERT_TRUE(std::holds_alternative<Bytes>(saved));
    const Bytes& bytes = std::get<Bytes>(saved);

    pdfium::DocumentHandle reopened(
        &lib(), lib().FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr));
    // A null password must fail to load only the still-encrypted bytes, and then PDFium's last
    // error must say a password is needed.
    EXPECT_EQ(!reopened, c.needs_password);
    if (c.needs_password) {
      EXPECT_EQ(lib().FPDF_GetLastError(), pdfium::kErrPassword);
    }
    if (reopened) {
      EXPECT_EQ(lib().FPDF_GetSecurityHandlerRevision(reopened.get()), -1);
      EXPECT_EQ(lib().FPDF_GetPageCount(reopened.get()), 2);
    }
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // The password "u" is given only for the encrypted bytes. Warnings are turned off so a plain
    // file reads quietly.
    pdf.processMemoryFile("copy", reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                          c.needs_password ? "u" : nullptr);
    EXPECT_EQ(pdf.isEncrypted(), c.needs_password);
  }
}

// Plain bytes are refused for an encrypted document, and the message points the user at making a
// copy without the password. A closed id gives the plain save failure, and an unencrypted document
// gives bytes that start with "%PDF-".
TEST_F(Saving, UnencryptedBytesAreRefusedForAnEncryptedDocument) {
  open(1, dir_ / "enc_user.pdf", "u");
  open(2, dir_ / "text.pdf");
  EXPECT_EQ(std::get<Failure>(unencrypted_document_bytes(*e_.engine, 1)).message,
            std::string(tr("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
                           "This document is password-protected. First make a copy without the "
                           "password using Remove password.")));
  EXPECT_EQ(std::get<Failure>(unencrypted_document_bytes(*e_.engine, 9)).message, could_not_save());
  BytesOrFailure plain = unencrypted_document_bytes(*e_.engine, 2);
  ASSERT_TRUE(std::holds_alternative<Bytes>(plain));
  EXPECT_EQ(as_text(std::get<Bytes>(plain)).rfind("%PDF-", 0), 0u);
}

// ---- The redaction rewrite --------------------------------------------------------------

// `text.pdf` written by qpdf with object streams, a cross-reference stream and
// an unreachable stream holding "SECRET".
std::string with_orphan(const fs::path& source) {
  // Builds the fixture in memory from the file's bytes, so the source file is not changed.
  const std::string bytes = fixtures::read_file(source);
  QPDF pdf;
  pdf.processMemoryFile("fixture", bytes.data(), bytes.size());
  // The new stream is made an object, but nothing refers to it, so it cannot be reached from the
  // document.
  pdf.makeIndirectObject(pdf.newStream(std::string("SECRET orphaned content")));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setObjectStreamMode(qpdf_o_generate);
  // Without this, qpdf would drop the unreferenced stream, and the rewrite would have nothing to
  // remove.
  writer.setPreserveUnreferencedObjects(true);
  // The stream stays uncompressed so "SECRET" can be found by a plain text search.
  writer.setCompressStreams(false);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// "startxref" leads to a cross-reference table, and nothing is packed in
// object streams or indexed by a cross-reference stream.
void expect_classic_file(const std::string& text) {
  // The last "startxref" in the file belongs to the newest cross-reference section.
  const size_t start = text.rfind("startxref");
  ASSERT_NE(start, std::string::npos);
  // stoul skips the whitespace after the keyword and stops at the first character that is not a
  // digit. The 24 characters are enough room for the offset.
  const size_t offset = std::stoul(text.substr(start + 9, 24));
  // In a classic file the offset points at the "xref" keyword. With a cross-reference stream it
  // would point at an object number.
  EXPECT_EQ(text.compare(offset, 4, "xref"), 0);
  EXPECT_FALSE(contains(text, "/ObjStm"));
  EXPECT_FALSE(contains(text, "/XRef"));  // also catches /XRefStm
}

// The rewrite must drop the unreachable "SECRET" stream and unpack the object streams into a
// classic table. It must still keep both pages.
TEST_F(Saving, RedactionRewriteKeepsOnlyReachableObjectsInAClassicFile) {
  const std::string orphaned = with_orphan(dir_ / "text.pdf");
  ASSERT_TRUE(contains(orphaned, "SECRET"));
  ASSERT_TRUE(contains(orphaned, "/ObjStm"));

  // The input is a span over the string's bytes. The string has to outlive the call.
  BytesOrFailure rewritten = rewrite_reachable_objects(
      {reinterpret_cast<const uint8_t*>(orphaned.data()), orphaned.size()});
  ASSERT_TRUE(std::holds_alternative<Bytes>(rewritten)) << std::get<Failure>(rewritten).message;
  const std::string text = as_text(std::get<Bytes>(rewritten));
  EXPECT_FALSE(contains(text, "SECRET"));
  expect_classic_file(text);
  QPDF reread;
  reread.processMemoryFile("rewritten", text.data(), text.size());
  EXPECT_EQ(reread.getAllPages().size(), 2u);
}

// With a pending rewrite, "Save as" writes the rewritten classic file through the same
// temporary-file path. The reopened copy keeps its two pages and the added highlight.
TEST_F(Saving, SaveAsWithRedactionsWritesTheRewriteAndRepeatsIt) {
  fixtures::write_file(dir_ / "orphan.pdf", with_orphan(dir_ / "text.pdf"));
  open(1, dir_ / "orphan.pdf");
  add_highlight(1, 0, {20, 200, 120, 180});

  const ToolOutcome result =
      run_save_as(*e_.engine, SaveAs{1, dir_ / "redacted.pdf"}, PendingRewrites{true});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result))
      << std::get<Failure>(result).message;
  const std::string written = fixtures::read_file(dir_ / "redacted.pdf");
  expect_classic_file(written);
  // The temporary file was renamed away after the rewrite too.
  EXPECT_EQ(names_in(dir_.path()).count("redacted.pdf.part"), 0u);

  open(2, dir_ / "redacted.pdf");
  EXPECT_EQ(e_.engine->document(2)->page_count(), 2u);
  EXPECT_EQ(lib().FPDFPage_GetAnnotCount(e_.engine->page(2, 0)), 1);

  // The open document keeps its pending rewrite: saving again writes the same
  // file, and that file is the rewrite, not PDFium's own output.
  BytesOrFailure again = current_document_bytes(*e_.engine, 1, PendingRewrites{true});
  ASSERT_TRUE(std::holds_alternative<Bytes>(again));
  EXPECT_EQ(as_text(std::get<Bytes>(again)), written);
  BytesOrFailure plain = current_document_bytes(*e_.engine, 1);
  ASSERT_TRUE(std::holds_alternative<Bytes>(plain));
  // Without the pending flag the bytes are PDFium's own output. So the saved file can only be the
  // rewrite.
  EXPECT_NE(as_text(std::get<Bytes>(plain)), written);
}

// Encrypted documents are refused by the rewrite, whether they opened with a password or without
// one, and no target file is created. Bytes qpdf cannot parse, and empty input, give the plain
// save failure too.
TEST_F(Saving, RedactionRewriteRefusesWhatItCannotRead) {
  // Opens without a password, but is still encrypted.
  open(1, dir_ / "enc_owner.pdf");
  open(2, dir_ / "enc_user.pdf", "u");
  // Both ids run the same check, once for each kind of encryption.
  for (DocId doc : {1u, 2u}) {
    SCOPED_TRACE(doc);
    const fs::path target = dir_ / ("copy" + std::to_string(doc) + ".pdf");
    const ToolOutcome result = run_save_as(*e_.engine, SaveAs{doc, target}, PendingRewrites{true});
    EXPECT_EQ(std::get<Failure>(result).message, could_not_save());
    EXPECT_FALSE(fs::exists(target));
  }
  // A header alone does not make a file qpdf can read.
  const std::string garbage = "%PDF-1.7\nnot really\n";
  const BytesOrFailure unreadable = rewrite_reachable_objects(
      {reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()});
  ASSERT_TRUE(std::holds_alternative<Failure>(unreadable));
  EXPECT_EQ(std::get<Failure>(unreadable).message, could_not_save());
  // The user sees the plain message; qpdf's own complaint is kept as the cause.
  EXPECT_EQ(std::get<Failure>(unreadable).cause.rfind("qpdf: ", 0), 0u)
      << std::get<Failure>(unreadable).cause;
  // An empty span must fail the same way and not reach qpdf as an empty file.
  EXPECT_EQ(std::get<Failure>(rewrite_reachable_objects({})).message, could_not_save());
}

// ---- The form "Save as" writes in ----------------------------------------------------------

constexpr FS_RECTF kHighlight{20, 200, 120, 180};

// Needs the external signed files, and is skipped when the folder is not set or a file is missing.
// Each file must pass pdfsig before the edit, then gain a highlight and be saved. The original
// bytes must then be an exact prefix of the result, and each signature must still verify under
// both pdfsig and openssl.
TEST_F(Saving, ASignedDocumentGetsAnIncrementalUpdateThatKeepsEverySignature) {
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  if (!corpus) GTEST_SKIP() << "BRISVEL_CORPUS is not set";
  const struct {
    const char* name;
    size_t signatures;
  } cases[] = {
      {"sig-valid-adbe-pkcs7-linearized.pdf", 1},  // one signature over the whole file
      {"sig-two-sigs-incremental.pdf", 2},         // two revisions, two signatures
  };
  DocId doc = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path signed_file = fs::path(corpus) / c.name;
    // The shared corpus lies beside the checkout; a copy of the tree elsewhere has none.
    if (!fs::exists(signed_file)) GTEST_SKIP() << signed_file << " is not there";
    const std::string original = fixtures::read_file(signed_file);
    // This checks the input itself first, so a failure later on can be put down to the save.
    ASSERT_EQ(count_of(output_of("pdfsig '" + signed_file.string() + "' 2>&1"),
                       "Signature is Valid."),
              c.signatures);

    open(++doc, signed_file);
    // -1 stands for a page that could not be loaded. In that case the final check also expects a
    // count that cannot be reached.
    const int before = e_.engine->page(doc, 0) ? lib().FPDFPage_GetAnnotCount(
                                                     e_.engine->page(doc, 0))
                                               : -1;
    add_highlight(doc, 0, kHighlight);
    const fs::path target = dir_ / c.name;
    save_as(doc, target);

    // Every signed byte is where it was: the update only appends.
    const std::string saved = fixtures::read_file(target);
    // An update that only appends must grow the file and keep every original byte at its offset.
    // Each /ByteRange refers to those offsets.
    ASSERT_GT(saved.size(), original.size());
    EXPECT_EQ(saved.compare(0, original.size(), original), 0);
    const std::string report = output_of("pdfsig '" + target.string() + "' 2>&1");
    EXPECT_EQ(count_of(report, "Signature is Valid."), c.signatures) << report;
    EXPECT_EQ(count_of(report, "Digest Mismatch"), 0u) << report;
    // Checks against a second tool, over each /ByteRange found in the saved file. The count must
    // still match the number of signatures the file came with.
    const auto [verified, found] = signatures_verified_by_openssl(saved, dir_.path());
    EXPECT_EQ(found, c.signatures);
    EXPECT_EQ(verified, c.signatures);
    // The copy is opened under a new id, and its first page has one more annotation than before.
    EXPECT_EQ(annotations_on_first_page(++doc, target), before + 1);
  }
}

// A file that came with object streams must keep them, and adding one highlight must grow it by
// less than 16 KiB. A classic file must be saved classic.
TEST_F(Saving, AFileWithObjectStreamsIsWrittenWithThemAndGrowsByKilobytes) {
  // Many small objects: written one by one they take several times the room
  // they take packed into object streams.
  FixtureDocument many;
  for (int i = 0; i < 1500; ++i)
    many.pages.push_back({200, 300, 0, fixtures::filled_rect(0, 0, 10.0f + i % 50, 10, 1, 0, 0)});
  // 1500 pages with small drawings: 50 different rectangle widths, from 10 to 59, repeated over
  // the pages.
  fixtures::write_file(dir_ / "classic.pdf", fixtures::make_pdf(many));
  {
    // qpdf repacks the classic file into object streams, and the writer is done within this scope.
    QPDF pdf;
    pdf.processFile((dir_ / "classic.pdf").c_str());
    QPDFWriter writer(pdf, (dir_ / "packed.pdf").c_str());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
  }
  ASSERT_TRUE(qpdf::uses_object_streams(dir_ / "packed.pdf"));
  ASSERT_FALSE(qpdf::uses_object_streams(dir_ / "classic.pdf"));

  const struct {
    const char* name;
    bool packed;
  } cases[] = {{"packed.pdf", true}, {"classic.pdf", false}};
  DocId doc = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = dir_ / c.name;
    open(++doc, source);
    add_highlight(doc, 0, kHighlight);
    const fs::path target = dir_ / (std::string("saved-") + c.name);
    save_as(doc, target);
    // The saved file uses object streams exactly when its source did.
    EXPECT_EQ(qpdf::uses_object_streams(target), c.packed);
    const auto grown = static_cast<long long>(fs::file_size(target)) -
                       static_cast<long long>(fs::file_size(source));
    // Only the packed file has a size bound. Writing the whole file out one object at a time would
    // have grown it by far more than this.
    if (c.packed) {
      EXPECT_LT(grown, 16 * 1024) << "bytes added to " << fs::file_size(source);
    }
    // Each source had no annotations, so after one highlight the reopened copy has exactly one on
    // page 0.
    EXPECT_EQ(annotations_on_first_page(++doc, target), 1);
  }
}

}  // namespace
}  // namespace brisvel
