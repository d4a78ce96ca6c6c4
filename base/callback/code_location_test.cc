#include "base/callback/code_location.h"

#include <string.h>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(CodeLocationTest, FromHereNamesTheWritingSite) {
  int expected_line = __LINE__ + 1;
  CodeLocation here = KILN_FROM_HERE;
  EXPECT_STREQ(here.function_name(), "TestBody");
  EXPECT_NE(strstr(here.file_name(), "code_location_test.cc"), nullptr);
  EXPECT_EQ(here.line(), expected_line);
  EXPECT_NE(here.program_counter(), nullptr);
  EXPECT_EQ(here.ToText(),
            std::string("TestBody@") + here.file_name() + ":" + std::to_string(expected_line));
}

TEST(CodeLocationTest, DefaultLocationHasNoLineAndNoProgramCounter) {
  CodeLocation unknown;
  EXPECT_EQ(unknown.function_name(), unknown.file_name());
  EXPECT_EQ(unknown.line(), -1);
  EXPECT_EQ(unknown.program_counter(), nullptr);
  EXPECT_EQ(unknown.ToText(), "[unknown]@[unknown]:-1");
  EXPECT_EQ(CodeLocation("f", "g.cc", 3, nullptr).ToText(), "f@g.cc:3");
}

// One call site each, whatever the optimiser does with the callers. The empty statement after the
// call keeps it from becoming a tail call, which would report the helper's caller, and noipa keeps
// the two from being folded into one.
#if defined(__clang__)
#define KILN_NO_INTERPROCEDURAL_OPTIMIZATION __attribute__((noinline, optnone))
#else
#define KILN_NO_INTERPROCEDURAL_OPTIMIZATION __attribute__((noipa))
#endif
KILN_NO_INTERPROCEDURAL_OPTIMIZATION const void* AddressFromFirstSite() {
  const void* address = GetCallerAddress();
  asm volatile("" ::: "memory");
  return address;
}
KILN_NO_INTERPROCEDURAL_OPTIMIZATION const void* AddressFromSecondSite() {
  const void* address = GetCallerAddress();
  asm volatile("" ::: "memory");
  return address;
}

TEST(CodeLocationTest, CallerAddressNamesTheCallSite) {
  EXPECT_EQ(AddressFromFirstSite(), AddressFromFirstSite());
  EXPECT_NE(AddressFromFirstSite(), AddressFromSecondSite());
  EXPECT_NE(AddressFromFirstSite(), nullptr);
}

}  // namespace
}  // namespace base
