// main() of test programs that draw with Qt: a QGuiApplication on the
// offscreen platform exists before any test runs.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication qt(argc, argv);
  return RUN_ALL_TESTS();
}
