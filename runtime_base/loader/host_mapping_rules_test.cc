/*
 * Feeds one rule text with kept and skipped rules to HostMappingRules and checks a table of hosts
 * against it.
 */
#include "runtime_base/loader/host_mapping_rules.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(HostMappingRulesTest, TheFirstMatchingMapAppliesUnlessExcluded) {
  HostMappingRules rules;
  // Three of the five rules count: "MAP bad" lacks a replacement and 99999 is above the highest
  // port.
  EXPECT_EQ(rules.SetRulesFromText("MAP *.test 127.0.0.1:8080, EXCLUDE real.test, "
                                   "MAP exact.example other.example, MAP bad, MAP x y:99999"),
            3u);
  struct Case {
    const char* host;
    bool mapped;
    const char* new_host;
    int new_port;
  } cases[] = {
      {"a.test", true, "127.0.0.1", 8080},
      {"A.TEST", true, "127.0.0.1", 8080},
      {"real.test", false, "", 80},
      {"exact.example", true, "other.example", 80},  // no port: the request's stays
      {"example", false, "", 80},
      {"x", false, "", 80},  // its port did not parse, so the rule was skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // Both start anew for each host, so an unmapped one must leave the empty host and port 80
    // untouched.
    std::string host;
    int port = 80;
    EXPECT_EQ(rules.Rewrite(c.host, &host, &port), c.mapped);
    EXPECT_EQ(host, c.new_host);
    EXPECT_EQ(port, c.new_port);
  }
}

}  // namespace
}  // namespace runtime_base
