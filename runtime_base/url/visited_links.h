// Visited links: the 64-bit hash that names a link's resolved address, and the process's
// question "was this address visited". Style resolution asks it for every link it styles.
//
//   uint64_t hash = runtime_base::LinkHashForUrl("https://example.test/a/", "../b");
//   bool visited = runtime_base::IsVisitedLinkHash(hash);
//
// The runtime keeps no browsing history: without an installed query every link is unvisited.
// The query is installed once at start-up, before any page is styled.

#ifndef RUNTIME_BASE_URL_VISITED_LINKS_H_
#define RUNTIME_BASE_URL_VISITED_LINKS_H_

#include <stdint.h>

#include <string_view>

namespace runtime_base {

// The hash of `link` resolved against `base`: 0 when it does not resolve to a valid address
// (such a link is never visited), never 0 otherwise.
uint64_t LinkHashForUrl(std::string_view base, std::string_view link);

using VisitedLinkQuery = bool (*)(uint64_t hash);
// Null removes the query.
void SetVisitedLinkQuery(VisitedLinkQuery query);
bool IsVisitedLinkHash(uint64_t hash);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_VISITED_LINKS_H_
