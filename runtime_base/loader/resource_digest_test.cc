/*
 * Checks ComputeResourceDigest against the known digests of the three bytes "abc", compared as
 * Base64 so that one string covers both length and content, and then its refusal of an unknown
 * algorithm code.
 */
#include "runtime_base/loader/resource_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text/base64.h"

namespace runtime_base {
namespace {

TEST(ResourceDigestTest, EachAlgorithmGivesItsKnownDigestOfABC) {
  struct Case {
    int32_t algorithm;
    const char* base64;
  } cases[] = {
      {kResourceDigestSha256, "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
      {kResourceDigestSha384, "ywB1P0WjXou1oD1pmsZQBycsMqsO3tFjGotgWkP/W+2AhgcroefMI1i67KE0yCWn"},
      {kResourceDigestSha512,
       "3a81oZNherrMQXNJriBBMRLm+k6JqX6iCp7u5ktV05ohkpkqJ0/BqDa6PCOj/uu9RU1EI2Q86A4qmslPpUyknw=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algorithm);
    std::vector<uint8_t> digest;
    ASSERT_TRUE(ComputeResourceDigest(c.algorithm, "abc", 3, &digest));
    EXPECT_EQ(base::EncodeBase64(digest.data(), digest.size()), c.base64);
  }
  // The vector starts non-empty so that the last check proves a refused call clears it.
  std::vector<uint8_t> digest = {1};
  EXPECT_FALSE(ComputeResourceDigest(0, "abc", 3, &digest));
  EXPECT_TRUE(digest.empty());
}

}  // namespace
}  // namespace runtime_base
