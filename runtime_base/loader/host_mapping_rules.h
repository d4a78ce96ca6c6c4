// HostMappingRules: rules that send requests for some hosts to other hosts, for tests and for
// developers pointing a made-up name at a local server.
//
//   runtime_base::HostMappingRules rules;
//   rules.SetRulesFromText("MAP *.test 127.0.0.1:8080, EXCLUDE real.test");
//   std::string host; int port = 80;
//   rules.Rewrite("a.test", &host, &port);            // true: host "127.0.0.1", port 8080
//
// Rules are separated by commas; each is "MAP pattern replacement" or "EXCLUDE pattern". A
// pattern is a host name that may hold '*' for any run of characters (compared without case);
// a replacement is a host with an optional ":port" (without one the port stays). The first MAP
// whose pattern matches applies, unless an EXCLUDE matches the host. A rule that does not parse is
// skipped. The request keeps its own URL (its Host header and cookies stay those of the named
// host); only the connection goes elsewhere. A value type; any thread.

#ifndef RUNTIME_BASE_LOADER_HOST_MAPPING_RULES_H_
#define RUNTIME_BASE_LOADER_HOST_MAPPING_RULES_H_

#include <string>
#include <vector>

namespace runtime_base {

class HostMappingRules {
 public:
  // Replaces the rules; answers how many rules were kept.
  size_t SetRulesFromText(const std::string& text);
  // Rewrites `host` and `port` by the first matching rule; false (both unchanged) when none.
  bool Rewrite(const std::string& host, std::string* new_host, int* new_port) const;
  bool empty() const { return maps_.empty(); }

 private:
  struct Map {
    std::string pattern;
    std::string host;
    int port = -1;  // -1: keep the request's
  };
  std::vector<Map> maps_;
  std::vector<std::string> excludes_;
};

// Whether `text` matches `pattern`, where '*' stands for any run of characters; ASCII case is
// ignored.
bool MatchesHostPattern(const std::string& text, const std::string& pattern);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HOST_MAPPING_RULES_H_
