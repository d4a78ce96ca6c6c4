#include "base/process/process_environment.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace base {
namespace {

class ProcessEnvironmentTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"KILN_TEST_EMPTY", "KILN_TEST_UPPER", "kiln_test_lower", "_KILN_TEST",
                             "KILN_TEST_TEXT"}) {
      unsetenv(name);
    }
  }
  std::unique_ptr<ProcessEnvironment> environment_ = ProcessEnvironment::Create();
};

TEST_F(ProcessEnvironmentTest, EmptyValueIsSet) {
  ASSERT_TRUE(environment_->Write("KILN_TEST_EMPTY", ""));
  EXPECT_TRUE(environment_->Has("KILN_TEST_EMPTY"));
  std::string value = "junk";
  EXPECT_TRUE(environment_->Read("KILN_TEST_EMPTY", &value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(environment_->Erase("KILN_TEST_EMPTY"));
  EXPECT_FALSE(environment_->Has("KILN_TEST_EMPTY"));
}

TEST_F(ProcessEnvironmentTest, SecondAttemptInTheOppositeCase) {
  ASSERT_TRUE(environment_->Write("KILN_TEST_UPPER", "1"));
  ASSERT_TRUE(environment_->Write("kiln_test_lower", "2"));
  ASSERT_TRUE(environment_->Write("_KILN_TEST", "3"));
  std::string value;
  EXPECT_TRUE(environment_->Read("kiln_test_upper", &value));
  EXPECT_EQ(value, "1");
  EXPECT_TRUE(environment_->Read("KILN_TEST_LOWER", &value));
  EXPECT_EQ(value, "2");
  EXPECT_TRUE(environment_->Has("Kiln_Test_Lower"));  // tried again wholly in lower case
  EXPECT_FALSE(environment_->Has("_kiln_test"));      // no second attempt after '_'
}

TEST_F(ProcessEnvironmentTest, NonAsciiValuesReadBackAndBadNamesFail) {
  ASSERT_TRUE(environment_->Write("KILN_TEST_TEXT", "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD"));
  std::string value;
  EXPECT_TRUE(environment_->Read("KILN_TEST_TEXT", &value));
  EXPECT_EQ(value, "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD");
  EXPECT_FALSE(environment_->Write("", "x"));
  EXPECT_FALSE(environment_->Write("A=B", "x"));
  EXPECT_FALSE(environment_->Has(""));
}

}  // namespace
}  // namespace base
