/*
 * Tests the settings stores. The same typed cases run against an in-memory store and an INI-file
 * store. In both, each setting holds one value of one type (text, unsigned 32-bit number or
 * bytes), and a read of another type reports nothing. Further cases cover where the INI file
 * lives, that each write reaches the file at once, how hand-edited values are read, and that a
 * write which cannot be saved does not throw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ini_settings_store.h"
#include "platform/settings_store.h"
#include "test_support.h"

namespace brisvel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Both stores must behave alike: the program's code is tested against one and
// runs against the other.
class AnyStore : public ::testing::TestWithParam<const char*> {
 protected:
  // Builds a fresh store of the kind named by the test parameter. The INI store writes into this
  // fixture's own temporary folder, so each test starts without a file.
  std::unique_ptr<SettingsStore> make() {
    if (std::string_view(GetParam()) == "memory") return std::make_unique<MemorySettingsStore>();
    return std::make_unique<IniSettingsStore>(dir_ / "brisvel.conf");
  }
  TempDir dir_;
};

TEST_P(AnyStore, AValueReadsBackOnlyAsTheTypeItWasWritten) {
  auto store = make();
  store->write_text(setting::kRecent, "[]");
  store->write_u32(setting::kSide, 2);
  store->write_bytes(setting::kPlacement, Bytes{0, 1, 0xFF, 0});

  EXPECT_EQ(store->read_text(setting::kRecent), "[]");
  EXPECT_EQ(store->read_u32(setting::kSide), 2u);
  EXPECT_EQ(store->read_bytes(setting::kPlacement), (Bytes{0, 1, 0xFF, 0}));

  // A value never converts when read as another type, even when it looks convertible, such as the
  // text "[]".
  EXPECT_FALSE(store->read_u32(setting::kRecent));
  EXPECT_FALSE(store->read_bytes(setting::kRecent));
  EXPECT_FALSE(store->read_text(setting::kSide));
  EXPECT_FALSE(store->read_bytes(setting::kSide));
  EXPECT_FALSE(store->read_text(setting::kPlacement));
  EXPECT_FALSE(store->read_u32(setting::kPlacement));
  // A setting that was never written reads as missing.
  EXPECT_FALSE(store->read_text(setting::kLanguage));
}

TEST_P(AnyStore, AWriteOfAnotherTypeReplacesTheValue) {
  auto store = make();
  // The text "1" is not read as the number 1.
  store->write_text(setting::kSide, "1");
  EXPECT_FALSE(store->read_u32(setting::kSide));
  store->write_u32(setting::kSide, 1);
  EXPECT_EQ(store->read_u32(setting::kSide), 1u);
  EXPECT_FALSE(store->read_text(setting::kSide));
  // Writing bytes replaces the number, which then no longer reads.
  store->write_bytes(setting::kSide, Bytes{1});
  EXPECT_FALSE(store->read_u32(setting::kSide));
  EXPECT_EQ(store->read_bytes(setting::kSide), Bytes{1});
}

TEST_P(AnyStore, ValuesSurviveExactly) {
  auto store = make();
  // Each text must come back unchanged: the empty text, separators and backslashes, texts starting
  // with @, padding spaces, line breaks, tabs, quotes, comment signs and non-ASCII text.
  const std::string texts[] = {
      "",
      "[{\"page\":0,\"path\":\"/a, b; c=d\\\\e\"}]",
      "@ByteArray(not bytes)",
      "@Variant(x)",
      "  leading and trailing  ",
      "line\nbreak\ttab \"quoted\" #hash ;semicolon",
      "한국어 日本語 😀",
  };
  for (const std::string& text : texts) {
    store->write_text(setting::kSession, text);
    EXPECT_EQ(store->read_text(setting::kSession), text);
  }
  // Both ends of the unsigned 32-bit range, 0 and 4294967295, plus 1.
  for (std::uint32_t value : {0u, 1u, 4294967295u}) {
    store->write_u32(setting::kSessionActive, value);
    EXPECT_EQ(store->read_u32(setting::kSessionActive), value);
  }
  // Every byte value from 0 to 255 once; the loop also checks an empty byte string.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  for (const Bytes& bytes : {Bytes{}, all}) {
    store->write_bytes(setting::kPlacement, bytes);
    EXPECT_EQ(store->read_bytes(setting::kPlacement), bytes);
  }
}

// Each parameterized test runs once per store kind, and the names match the branch in make.
INSTANTIATE_TEST_SUITE_P(Stores, AnyStore, ::testing::Values("memory", "ini"));

TEST(IniSettingsStore, LivesInTheConfigFolderAndIsWrittenAtOnce) {
  TempDir config;
  ScopedEnv env("XDG_CONFIG_HOME", config.path());
  // The path is XDG_CONFIG_HOME followed by a fixed folder and the file name.
  EXPECT_EQ(settings_file_path(), config / "RadovaDUV/brisvel.conf");
  {
    IniSettingsStore store;
    store.write_u32(setting::kSplitSync, 0);
    // Another process (here: a plain read of the file) sees it at once.
    const auto text = testing::read_file(config / "RadovaDUV/brisvel.conf");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("SplitSync=0"), std::string::npos) << *text;
  }
  // A new store on the same file reads the value written by the earlier one after that store was
  // destroyed.
  IniSettingsStore again;
  EXPECT_EQ(again.read_u32(setting::kSplitSync), 0u);
}

TEST(IniSettingsStore, FallsBackToDotConfigInHome) {
  TempDir home;
  // With XDG_CONFIG_HOME unset, the file goes under HOME/.config.
  ScopedEnv no_config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home_env("HOME", home.path());
  EXPECT_EQ(settings_file_path(), home / ".config/RadovaDUV/brisvel.conf");
  // A relative XDG_CONFIG_HOME is ignored just like an unset one.
  ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(settings_file_path(), home / ".config/RadovaDUV/brisvel.conf");
}

TEST(IniSettingsStore, HandEditedValuesThatAreNotOursReadAsMissing) {
  TempDir dir;
  // Values sit under one section per type; a key placed under the section of another type does not
  // read as its own type.
  testing::write_file(dir / "brisvel.conf",
                      "[u32]\n"
                      "Side=abc\n"
                      "SplitSync=4294967296\n"
                      "SessionActive=-1\n"
                      "SignTimestamp=0x10\n"
                      "AutoUpdate= 7\n"
                      "Placement=7\n"
                      "[text]\n"
                      "Recent=a, b\n"
                      "Language=de\n"
                      "[bytes]\n"
                      "Session=plain text\n");
  IniSettingsStore store(dir / "brisvel.conf");
  EXPECT_FALSE(store.read_u32(setting::kSide));
  // 4294967296 is one past the u32 maximum, so it is rejected rather than wrapped; a minus sign, a
  // hex prefix and letters are rejected too.
  EXPECT_FALSE(store.read_u32(setting::kSplitSync));
  EXPECT_FALSE(store.read_u32(setting::kSessionActive));
  EXPECT_FALSE(store.read_u32(setting::kSignTimestamp));
  EXPECT_FALSE(store.read_text(setting::kRecent));  // INI reads it as a list
  // Session sits under the bytes section, so it is not text, and "plain text" is not in the form
  // the store reads as bytes either.
  EXPECT_FALSE(store.read_text(setting::kSession));
  EXPECT_FALSE(store.read_bytes(setting::kSession));
  EXPECT_FALSE(store.read_bytes(setting::kPlacement));
  // Placement=7 sits under the u32 section, so it reads as a number, although other tests write
  // this setting as bytes.
  EXPECT_EQ(store.read_u32(setting::kPlacement), 7u);
  EXPECT_EQ(store.read_u32(setting::kAutoUpdate), 7u);  // INI trims the spaces
  EXPECT_EQ(store.read_text(setting::kLanguage), "de");
}

TEST(IniSettingsStore, AnUnwritableFileFailsSilently) {
  TempDir dir;
  testing::write_file(dir / "not-a-folder", "");
  // The parent is a file, so the folder cannot be made and nothing can be saved.
  IniSettingsStore store(dir / "not-a-folder/brisvel.conf");
  store.write_u32(setting::kSide, 1);  // no crash, no exception
  // The listing shows only the file itself: the failed write left nothing else in the folder.
  EXPECT_EQ(testing::list_folder(dir.path()), "not-a-folder");
}

}  // namespace
}  // namespace brisvel
