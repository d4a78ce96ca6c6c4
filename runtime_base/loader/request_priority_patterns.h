// RequestPriorityPatterns: the domains whose requests go first. A request to a host in one of
// the domains is raised to the highest priority and freed of the connection limits.
//
//   runtime_base::RequestPriorityPatterns patterns =
//       runtime_base::RequestPriorityPatterns::FromSwitchValue(" a.test, b.test");
//   patterns.Apply(request);   // before the request's job is made
//
// A plain value; Apply runs on the thread that owns the request (the network thread).

#ifndef RUNTIME_BASE_LOADER_REQUEST_PRIORITY_PATTERNS_H_
#define RUNTIME_BASE_LOADER_REQUEST_PRIORITY_PATTERNS_H_

#include <string>
#include <utility>
#include <vector>

namespace runtime_base {

class UrlRequest;

class RequestPriorityPatterns {
 public:
  RequestPriorityPatterns() = default;
  explicit RequestPriorityPatterns(std::vector<std::string> patterns)
      : patterns_(std::move(patterns)) {}

  // The patterns of a comma-separated list: pieces trimmed of white space, empty ones dropped.
  // A value that is not ASCII gives none.
  static RequestPriorityPatterns FromSwitchValue(const std::string& value);

  const std::vector<std::string>& patterns() const { return patterns_; }

  // When the request's host lies in a pattern's domain, sets its priority to kPriorityHighest
  // and adds kLoadIgnoreLimits to its load flags; true when a pattern matched.
  bool Apply(UrlRequest* request) const;

 private:
  std::vector<std::string> patterns_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_PRIORITY_PATTERNS_H_
