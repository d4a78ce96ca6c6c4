#include "runtime_base/url/security_origin.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(SecurityOriginTest, TuplesCompareByEveryPartAndUniqueOriginsOnlyWithThemselves) {
  base::RefPtr<SecurityOrigin> origin = SecurityOrigin::Create("https", "example.org", 0);
  EXPECT_EQ(origin->ToString(), "https://example.org");
  EXPECT_EQ(SecurityOrigin::Create("http", "localhost", 8080)->ToString(), "http://localhost:8080");

  struct Case {
    const char* scheme;
    const char* host;
    uint16_t port;
    bool same;
  } cases[] = {
      {"https", "example.org", 0, true},
      {"http", "example.org", 0, false},
      {"https", "example.com", 0, false},
      {"https", "example.org", 8443, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scheme << "://" << c.host << ":" << c.port);
    EXPECT_EQ(origin->IsSameSchemeHostPort(*SecurityOrigin::Create(c.scheme, c.host, c.port)),
              c.same);
  }

  base::RefPtr<SecurityOrigin> unique = SecurityOrigin::CreateUnique();
  EXPECT_TRUE(unique->IsUnique());
  EXPECT_EQ(unique->ToString(), "null");
  EXPECT_TRUE(unique->IsSameSchemeHostPort(*unique));
  EXPECT_FALSE(unique->IsSameSchemeHostPort(*SecurityOrigin::CreateUnique()));
  EXPECT_FALSE(origin->IsSameSchemeHostPort(*unique));
}

}  // namespace
}  // namespace runtime_base
