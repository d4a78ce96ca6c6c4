/*
 * Parses comma-separated rules into two lists and applies them to a host. SetRulesFromText starts
 * from empty lists and keeps only rules that parse in full; Rewrite asks the excludes first, then
 * the maps in text order. Both lists are matched by a recursive wildcard search.
 */
#include "runtime_base/loader/host_mapping_rules.h"

#include <sstream>

#include "base/text/ascii_case.h"

namespace runtime_base {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches the text from t on against the pattern from p on. For "a.test" and "*.test" the star
// first takes nothing and fails on 'a' against '.', then takes "a" and the rest matches.
bool MatchFrom(const std::string& text, size_t t, const std::string& pattern, size_t p) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      // Any run: try every rest of the text.
      for (size_t rest = t; rest <= text.size(); ++rest) {
        if (MatchFrom(text, rest, pattern, p + 1)) return true;
      }
      return false;
    }
    if (t >= text.size() || Lower(text[t]) != Lower(pattern[p])) return false;
    ++t;
    ++p;
  }
  return t == text.size();
}

}  // namespace

bool MatchesHostPattern(const std::string& text, const std::string& pattern) {
  return MatchFrom(text, 0, pattern, 0);
}

size_t HostMappingRules::SetRulesFromText(const std::string& text) {
  maps_.clear();
  excludes_.clear();
  std::stringstream rules(text);
  std::string rule;
  while (std::getline(rules, rule, ',')) {
    std::stringstream words(rule);
    std::string kind, pattern, replacement, extra;
    words >> kind >> pattern;
    if (pattern.empty()) continue;
    if (base::EqualIgnoringAsciiCase(kind, "EXCLUDE")) {
      if (!(words >> extra)) excludes_.push_back(pattern);
      continue;
    }
    if (!base::EqualIgnoringAsciiCase(kind, "MAP") || !(words >> replacement) || (words >> extra)) {
      continue;
    }
    Map map{pattern, replacement, -1};
    size_t colon = replacement.rfind(':');
    // A ']' after the last colon means the colon is inside a bracketed IPv6 address: "[::1]" has
    // no port, "[::1]:80" has port 80.
    if (colon != std::string::npos && replacement.find(']', colon) == std::string::npos) {
      std::string digits = replacement.substr(colon + 1);
      // At most five digits, so std::stoi cannot overflow; the range check then drops values such
      // as 99999.
      if (digits.empty() || digits.size() > 5 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        continue;
      }
      int port = std::stoi(digits);
      if (port <= 0 || port > 65535) continue;
      map.host = replacement.substr(0, colon);
      map.port = port;
    }
    if (map.host.empty()) continue;
    maps_.push_back(std::move(map));
  }
  return maps_.size() + excludes_.size();
}

bool HostMappingRules::Rewrite(const std::string& host, std::string* new_host,
                               int* new_port) const {
  for (const std::string& exclude : excludes_) {
    if (MatchesHostPattern(host, exclude)) return false;
  }
  for (const Map& map : maps_) {
    if (!MatchesHostPattern(host, map.pattern)) continue;
    *new_host = map.host;
    if (map.port != -1) *new_port = map.port;
    return true;
  }
  return false;
}

}  // namespace runtime_base
