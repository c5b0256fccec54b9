/*
 * Tests registering the program as a PDF handler through a desktop entry. desktop_exec_value
 * quotes a program path into an Exec value, desktop_entry_text builds the entry around it, and
 * desktop_exec_of reads the Exec value back out. register_desktop_entry and
 * unregister_desktop_entry write and remove the file in a given applications folder.
 * register_file_association finds the program's own path and the XDG data folder by itself.
 * launcher_arguments parses Exec values independently of the code under test, so quoting is
 * checked by a round trip back to the original path, not only by matching text.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/desktop_entry.h"
#include "platform/desktop_exec.h"
#include "platform/program_path.h"
#include "test_support.h"

namespace brisvel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// How a launcher turns an Exec= value back into arguments: the file format's
// escapes first, then the quoting, then "%%" to "%". Written from the desktop
// entry rules independently of the code under test.
std::vector<std::string> launcher_arguments(std::string_view value) {
  // The first pass undoes the file format's escapes: \s, \n, \t and \r become their characters,
  // and any other escaped character stands for itself. A final lone backslash is kept.
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      text += value[i];
    }
  }
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false, quoted = false;
  // The second pass splits on spaces outside double quotes. Inside quotes, a backslash escapes
  // only ", `, $ and \. in_arg records that an argument has begun, so a bare "" still yields an
  // empty argument.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\' && i + 1 < text.size() && std::string_view("\"`$\\").find(text[i + 1]) != std::string_view::npos) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ') {
      if (in_arg) args.push_back(std::exchange(current, {}));
      in_arg = false;
    } else {
      in_arg = true;
      if (c == '"') {
        quoted = true;
      } else {
        current += c;
      }
    }
  }
  if (in_arg) args.push_back(current);
  for (std::string& arg : args) {
    // The launcher replaces %f with the file, so it is kept as is.
    if (arg == "%f") continue;
    std::string plain;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (arg[i] == '%') {
        // An undoubled % is a field code this test never expects, so a marker is returned that
        // fails any comparison.
        if (i + 1 >= arg.size() || arg[i + 1] != '%') return {"<stray field code>"};
        ++i;
      }
      plain += arg[i];
    }
    arg = plain;
  }
  return args;
}

TEST(DesktopExec, QuotesThePathByTheDesktopEntryRules) {
  struct Case {
    std::string_view path, exec;
  };
  const Case cases[] = {
      {"/usr/bin/brisvel", R"("/usr/bin/brisvel" %f)"},
      {"/opt/my apps/brisvel", R"("/opt/my apps/brisvel" %f)"},
      {R"(/opt/say "hi"/brisvel)", R"("/opt/say \\"hi\\"/brisvel" %f)"},
      {"/opt/$HOME/brisvel", R"("/opt/\\$HOME/brisvel" %f)"},
      {"/opt/`id`/brisvel", R"("/opt/\\`id\\`/brisvel" %f)"},
      {R"(/opt/a\b/brisvel)", R"("/opt/a\\\\b/brisvel" %f)"},
      {"/opt/100%/brisvel", R"("/opt/100%%/brisvel" %f)"},
      {"/opt/%f %u/brisvel", R"("/opt/%%f %%u/brisvel" %f)"},
      {"/opt/'it';a=b#c&|<>*?~(){}[]/brisvel", R"("/opt/'it';a=b#c&|<>*?~(){}[]/brisvel" %f)"},
      {"/opt/한국어/brisvel", R"("/opt/한국어/brisvel" %f)"},
  };
  for (const Case& c : cases) {
    const auto exec = desktop_exec_value(c.path);
    ASSERT_TRUE(exec) << c.path;
    EXPECT_EQ(*exec, c.exec) << c.path;
    EXPECT_EQ(launcher_arguments(*exec), (std::vector<std::string>{std::string(c.path), "%f"}))
        << c.path;
  }
}

TEST(DesktopExec, APathThatCannotBeCarriedIsNotRegistered) {
  const std::string_view paths[] = {
      "",
      "brisvel",                 // relative
      "/opt/a\nb/brisvel",       // would end the line
      "/opt/a\rb/brisvel",
      "/opt/a\tb/brisvel",
      std::string_view("/opt/a\0b", 8),
      "/opt/a\x7f/brisvel",
      "/opt/\xc2\x85/brisvel",   // U+0085, a C1 line break
      "/opt/\xff/brisvel",       // not UTF-8
      "/opt/\xc0\xaf/brisvel",   // overlong "/"
      "/opt/\xed\xa0\x80/brisvel",  // a surrogate
      "/opt/\xf4\x90\x80\x80/b",    // past U+10FFFF
      "/opt/brisvel\xe2\x82",       // cut short
  };
  for (std::string_view path : paths) {
    // Refused: empty and relative paths, control characters that would break or alter the line,
    // and byte sequences that are not valid UTF-8.
    EXPECT_FALSE(desktop_exec_value(path)) << ::testing::PrintToString(std::string(path));
  }
  // The neighbours of the refused ones are fine.
  EXPECT_TRUE(desktop_exec_value("/opt/\xc2\xa0/b"));        // U+00A0
  EXPECT_TRUE(desktop_exec_value("/opt/\xf4\x8f\xbf\xbf/b"));  // U+10FFFF
}

TEST(DesktopEntryText, TheWholeEntry) {
  EXPECT_EQ(desktop_entry_text(R"("/p/brisvel" %f)", "Fast PDF viewer"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=brisvel\n"
            "Comment=Fast PDF viewer\n"
            "Exec=\"/p/brisvel\" %f\n"
            "MimeType=application/pdf;\n"
            "Terminal=false\n"
            "Categories=Office;Viewer;\n");
  EXPECT_NE(desktop_entry_text("x", " a\\b\nc").find("Comment=\\sa\\\\b\\nc\n"), std::string::npos);
}

TEST(DesktopExecOf, ReadsTheMainGroupsExecLine) {
  struct Case {
    std::string_view text;
    std::optional<std::string> exec;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nName=a\nExec=\"/p\" %f\n", "\"/p\" %f"},
      {"[Desktop Entry]\nExec = /p %f\n", "/p %f"},
      {"[Desktop Entry]\r\nExec=/p\r\n", "/p"},
      {"[Desktop Entry]\n#Exec=/old\nTryExec=/t\nExecutable=/e\nExec=/p", "/p"},
      {"[Desktop Action New]\nExec=/other\n[Desktop Entry]\nName=a\n", std::nullopt},
      {"[Desktop Entry]\nName=a\n[Desktop Action New]\nExec=/other\n", std::nullopt},
      {"Exec=/before-any-group\n", std::nullopt},
      {"", std::nullopt},
  };
  // Spaces around "=" and a trailing CR are allowed. Comments, TryExec and Executable do not
  // count. Only an Exec line inside the [Desktop Entry] group is read.
  for (const Case& c : cases) EXPECT_EQ(desktop_exec_of(c.text), c.exec) << c.text;
}

class DesktopEntry : public ::testing::Test {
 protected:
  // data_ stands in for the data folder; entries go in its applications subfolder.
  std::string folder() const { return data_ / "applications"; }
  std::string entry() const { return folder() + "/RadovaDUV.Document.desktop"; }
  std::optional<std::string> entry_exec() const {
    auto text = testing::read_file(entry());
    // nullopt when the entry file cannot be read.
    return text ? desktop_exec_of(*text) : std::nullopt;
  }
  TempDir data_;
};

TEST_F(DesktopEntry, WritesOnlyWhenTheCommandDiffers) {
  EXPECT_EQ(register_desktop_entry(folder(), "/opt/b/brisvel", "Viewer"), Registration::Written);
  // The first registration writes exactly desktop_entry_text for the quoted path.
  EXPECT_EQ(testing::read_file(entry()),
            desktop_entry_text(*desktop_exec_value("/opt/b/brisvel"), "Viewer"));
  EXPECT_EQ(testing::list_folder(folder()), "RadovaDUV.Document.desktop");  // no temporary left

  // The user's own additions survive as long as the command matches, and so
  // does a description in another language.
  testing::write_file(entry(), *testing::read_file(entry()) + "NoDisplay=true\n");
  // Unchanged is returned even though the description passed in differs from the one on disk.
  EXPECT_EQ(register_desktop_entry(folder(), "/opt/b/brisvel", "Betrachter"),
            Registration::Unchanged);
  EXPECT_NE(testing::read_file(entry())->find("NoDisplay=true"), std::string::npos);

  // The program moved.
  EXPECT_EQ(register_desktop_entry(folder(), "/opt/new place/brisvel", "Viewer"),
            Registration::Written);
  // After the move, the entry is rewritten and parses back to the new path, space included.
  EXPECT_EQ(launcher_arguments(*entry_exec()),
            (std::vector<std::string>{"/opt/new place/brisvel", "%f"}));
}

TEST_F(DesktopEntry, AnUnrepresentablePathWritesNothing) {
  EXPECT_EQ(register_desktop_entry(folder(), "/opt/a\nb", "Viewer"), Registration::NotRepresentable);
  // A refused path does not even create the folder.
  EXPECT_FALSE(testing::exists(folder()));
  ASSERT_EQ(register_desktop_entry(folder(), "/opt/old", "Viewer"), Registration::Written);
  EXPECT_EQ(register_desktop_entry(folder(), "/opt/\xff", "Viewer"), Registration::NotRepresentable);
  // A refused path leaves an existing entry as it was.
  EXPECT_EQ(entry_exec(), desktop_exec_value("/opt/old"));
}

TEST_F(DesktopEntry, AFolderThatCannotBeMadeFails) {
  testing::write_file(folder(), "a file where the folder should be");
  // A file standing where the folder goes makes registration report Failed.
  EXPECT_EQ(register_desktop_entry(folder(), "/opt/b", "Viewer"), Registration::Failed);
}

TEST_F(DesktopEntry, UnregisteringTwiceIsHarmless) {
  ASSERT_EQ(register_desktop_entry(folder(), "/opt/b", "Viewer"), Registration::Written);
  EXPECT_TRUE(unregister_desktop_entry(folder()));
  EXPECT_FALSE(testing::exists(entry()));
  EXPECT_TRUE(unregister_desktop_entry(folder()));
  // Removing an entry that is already gone, or from a folder never made, still returns true.
  EXPECT_TRUE(unregister_desktop_entry(data_ / "never-made"));
}

TEST_F(DesktopEntry, TheProgramRegistersItselfInTheDataFolder) {
  TempDir config;
  ScopedEnv data_env("XDG_DATA_HOME", data_.path());
  ScopedEnv config_env("XDG_CONFIG_HOME", config.path());
  const std::optional<std::string> program = current_program_path();
  ASSERT_TRUE(program);
  // The program path is the target of /proc/self/exe.
  EXPECT_EQ(*program, std::filesystem::read_symlink("/proc/self/exe").string());

  EXPECT_EQ(register_file_association(), Registration::Written);
  EXPECT_EQ(launcher_arguments(*entry_exec()), (std::vector<std::string>{*program, "%f"}));
  const std::string text = *testing::read_file(entry());
  EXPECT_NE(text.find("\nComment=Fast PDF viewer\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=application/pdf;\n"), std::string::npos) << text;
  // A second registration finds the same command and leaves the file alone.
  EXPECT_EQ(register_file_association(), Registration::Unchanged);
  // Offered as a choice only: the user's default-application lists stay untouched.
  EXPECT_FALSE(testing::exists(config / "mimeapps.list"));
  EXPECT_FALSE(testing::exists(folder() + "/mimeapps.list"));

  unregister_file_association();
  EXPECT_FALSE(testing::exists(entry()));
  unregister_file_association();
}

TEST_F(DesktopEntry, WithoutXdgDataHomeTheEntryGoesUnderHome) {
  ScopedEnv home("HOME", data_.path());
  ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
  // With XDG_DATA_HOME unset, the folder falls back to $HOME/.local/share/applications.
  EXPECT_EQ(applications_folder(), data_ / ".local/share/applications");
  EXPECT_EQ(register_file_association(), Registration::Written);
  EXPECT_TRUE(testing::exists(data_ / ".local/share/applications/RadovaDUV.Document.desktop"));
  struct stat info {};
  // .local/share did not exist under the temporary home, so registration created it.
  ASSERT_EQ(::stat((data_ / ".local/share").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // folders we create are private
}

TEST(WriteFileAtomically, ReplacesTheFileAndNeverWritesThroughALink) {
  TempDir dir;
  const std::string target = dir / "entry";
  ASSERT_TRUE(write_file_atomically(target, "one", 0644));
  ASSERT_TRUE(write_file_atomically(target, "two", 0644));
  EXPECT_EQ(testing::read_file(target), "two");

  testing::write_file(dir / "elsewhere", "keep");
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
  // Writing to "link" replaces the link itself with a regular file, so "elsewhere" keeps its text.
  ASSERT_TRUE(write_file_atomically(dir / "link", "new", 0644));
  EXPECT_EQ(testing::read_file(dir / "elsewhere"), "keep");
  EXPECT_EQ(testing::read_file(dir / "link"), "new");
  EXPECT_EQ(testing::list_folder(dir.path()), "elsewhere entry link");

  EXPECT_FALSE(write_file_atomically(dir / "missing/entry", "x", 0644));
  // A missing folder makes the write fail and leaves no temporary behind.
  EXPECT_EQ(testing::list_folder(dir.path()), "elsewhere entry link");
}

}  // namespace
}  // namespace brisvel
