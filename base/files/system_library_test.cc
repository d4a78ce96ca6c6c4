/*
 * Exercises loading, function lookup, the test refusal and the fatal exit against the C library's
 * own libm and libc.
 */
#include "base/files/system_library.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

TEST(SystemLibraryTest, LoadsByRunTimeNameAndResolvesFunctions) {
  base::NativeLibrary library = base::LoadSystemLibrary("libm.so.6");
  ASSERT_NE(library, nullptr);
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(base::ResolveLibraryFunction(library, "cos", &cosine));
  // Calling through the pointer shows that the address really is the cosine function.
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  // A name the library lacks leaves the slot as it was.
  double (*missing)(double) = nullptr;
  EXPECT_FALSE(base::ResolveLibraryFunction(library, "kiln_no_such_function", &missing));
  EXPECT_EQ(missing, nullptr);
}

TEST(SystemLibraryTest, MissingLibraryGivesNull) {
  EXPECT_EQ(base::LoadSystemLibrary("libkiln-no-such-library.so.1"), nullptr);
}

TEST(SystemLibraryTest, ARefusedLibraryIsMissingUntilTheRefusalEnds) {
  base::RefuseSystemLibraryForTesting("libm.so.6");
  EXPECT_EQ(base::LoadSystemLibrary("libm.so.6"), nullptr);
  // The refusal compares whole names, so other libraries still load.
  EXPECT_NE(base::LoadSystemLibrary("libc.so.6"), nullptr);
  // The refused name is shared by the whole process and would make later loads of libm fail if
  // left set.
  base::RefuseSystemLibraryForTesting(nullptr);
  EXPECT_NE(base::LoadSystemLibrary("libm.so.6"), nullptr);
}

TEST(SystemLibraryTest, MissingRequiredLibraryEndsWithMessageNotCrash) {
  // The exit happens in a child process, so the test run goes on. The expected message is a
  // regular expression, hence the escaped parentheses.
  EXPECT_EXIT(base::ExitForMissingSystemLibrary("the codec library", "libcodec.so.1"),
              testing::ExitedWithCode(127),
              "kiln: the codec library \\(libcodec.so.1\\) cannot be loaded");
}

}  // namespace
