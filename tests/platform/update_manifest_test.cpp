/*
 * Pins down the update manifest helpers: parse_version splits a version string into numeric parts,
 * compare_versions orders two strings part by part, parse_manifest turns JSON text into an
 * UpdateInfo or the single error text kManifestError, and manifest_request_url builds the query
 * URL. Version parsing is lenient, while the manifest's own version member is strict.
 */
#include "platform/update_manifest.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

using Parts = std::vector<std::uint32_t>;

// Spaces and leading lowercase v's are dropped and one plus sign is read, but any part that isn't
// plain digits within uint32 becomes 0: "V1.2" gives {0, 2}, "1.2a" gives {1, 0}, "4294967296"
// gives {0}, and an empty part, as in "1..2" or "1.", adds a 0.
TEST(UpdateVersion, ParsesLeniently) {
  struct Case {
    const char* text;
    Parts parts;
  } cases[] = {
      {"1.1.0", {1, 1, 0}},     {"1.1", {1, 1}},          {" v1.2 ", {1, 2}},
      {"vv2", {2}},             {"V1.2", {0, 2}},         {"+3.1", {3, 1}},
      {"++3", {0}},             {"-3", {0}},              {"1..2", {1, 0, 2}},
      {"", {0}},                {"01.002", {1, 2}},       {"4294967295", {4294967295u}},
      {"4294967296", {0}},      {"1.2a", {1, 0}},         {"1.", {1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_version(c.text), c.parts) << '"' << c.text << '"';
}

TEST(UpdateVersion, ComparesPaddedWithZeros) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.1.0", "1.1", 0},   {"1.1", "1.1.0.0", 0}, {"1.10", "1.9", 1},
      {"1.1.0.1", "1.1", 1}, {"2", "1.99", 1},      {"1.2", "1.10", -1},
      // A part too large counts as 0, so such a version is never newer.
      {"4294967296.0", "1.0", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Reversing the pair must negate the order.
    EXPECT_EQ(compare_versions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(UpdateManifest, FollowsTheRules) {
  const std::string url = "\"url\":\"https://example.test/brisvel/setup.run\"";
  const std::string sha = "\"sha256\":\"ABCdef01\"";
  // version is raw JSON, so a case can pass an unquoted number; rest goes after sha256, before the
  // closing brace.
  auto with = [&](const std::string& version, const std::string& rest = "") {
    return "{\"version\":" + version + "," + url + "," + sha + rest + "}";
  };
  // size only matters for accepted cases; a size that isn't a non-negative JSON integer, such as
  // -1, 1.5, 1e3 or "123", leaves 0 instead of failing the manifest.
  struct Case {
    std::string text;
    bool ok;
    std::uint64_t size = 0;
  } cases[] = {
      {with("\"1.2.0\""), true},
      {with("\"" + std::string(32, '1') + "\""), true},
      {with("\"" + std::string(33, '1') + "\""), false},
      {with("\"v1.2.0\""), false},
      {with("\"1.2.0-beta\""), false},
      {with("\"\""), false},
      {with("1.2"), false},
      {with("\"1.2\"", ",\"size\":123"), true, 123},
      {with("\"1.2\"", ",\"size\":0"), true, 0},
      {with("\"1.2\"", ",\"size\":-1"), true, 0},
      {with("\"1.2\"", ",\"size\":1.5"), true, 0},
      {with("\"1.2\"", ",\"size\":\"123\""), true, 0},
      {with("\"1.2\"", ",\"size\":1e3"), true, 0},
      {with("\"1.2\"", ",\"other\":[1,2],\"size\":7"), true, 7},
      {with("\"1.2\"", ",\"version\":\"2.0\""), true},  // the last of a repeated member
      {"{\"version\":\"1.2\",\"url\":\"http://example.test/x\"," + sha + "}", false},
      {"{\"version\":\"1.2\",\"url\":\"HTTPS://example.test/x\"," + sha + "}", false},
      {"{\"version\":\"1.2\"," + url + "}", false},
      {"{\"version\":\"1.2\"," + url + ",\"sha256\":5}", false},
      {"{\"version\":\"1.2\"," + url + ",\"sha256\":\"\"}", true},
      {"[]", false},
      {"\"x\"", false},
      {"{", false},
      {"", false},
      {"\xEF\xBB\xBF" + with("\"1.2\""), false},
      {with("\"1.2\"") + " // note", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_manifest(c.text);
    // Every failure gives the same text, whether the scheme is http or upper-case HTTPS, sha256 is
    // missing or not a string, the top level isn't an object, or a byte-order mark or a comment
    // surrounds the JSON.
    if (!c.ok) {
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
      EXPECT_EQ(std::get<std::string>(parsed), kManifestError);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<UpdateInfo>(parsed));
    EXPECT_EQ(std::get<UpdateInfo>(parsed).size, c.size);
  }
  // The last of two version members wins, and sha256 comes back lower-cased.
  const auto first = std::get<UpdateInfo>(parse_manifest(with("\"1.2\"", ",\"version\":\"2.0\"")));
  EXPECT_EQ(first.version, "2.0");
  EXPECT_EQ(first.url, "https://example.test/brisvel/setup.run");
  EXPECT_EQ(first.sha256, "abcdef01");
}

// No version is passed in, so the v=1.1.0 placed before lang comes from the function itself.
TEST(UpdateManifest, RequestNamesTheVersionAndLanguage) {
  EXPECT_EQ(manifest_request_url("https://h.test/brisvel/update.json", "zh-Hans"),
            "https://h.test/brisvel/update.json?v=1.1.0&lang=zh-Hans");
}

}  // namespace
}  // namespace brisvel
