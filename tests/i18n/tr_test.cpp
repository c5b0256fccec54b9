#include "i18n/tr.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

TEST(Fill, ReplacesEveryPlaceholder) {
  EXPECT_EQ(fill("Page {}", "12"), "Page 12");
  EXPECT_EQ(fill("{} / {}", "3"), "3 / 3");
  EXPECT_EQ(fill("no placeholder", "x"), "no placeholder");
  EXPECT_EQ(fill("{", "x"), "{");
}

}  // namespace
}  // namespace brisvel
