// The main routine of every test executable.
//
// Death tests use the thread-safe style: many tests start threads, and a forked child that only
// inherits the calling thread must re-execute itself to run a death test soundly.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
