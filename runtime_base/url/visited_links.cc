#include "runtime_base/url/visited_links.h"

#include <atomic>

#include "runtime_base/url/parsed_url.h"

namespace runtime_base {
namespace {

std::atomic<VisitedLinkQuery> g_query{nullptr};

// FNV-1a over the bytes: stable across runs, so a stored history keeps its meaning.
uint64_t HashBytes(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

uint64_t LinkHashForUrl(std::string_view base, std::string_view link) {
  ParsedUrl base_url(base);
  ParsedUrl resolved = base_url.is_valid() ? base_url.Resolve(link) : ParsedUrl(link);
  if (!resolved.is_valid()) return 0;
  uint64_t hash = HashBytes(resolved.text());
  // 0 means "no address"; -1 is the hash sets' deleted marker.
  if (hash == 0 || hash == ~uint64_t{0}) hash = 1;
  return hash;
}

void SetVisitedLinkQuery(VisitedLinkQuery query) { g_query.store(query); }

bool IsVisitedLinkHash(uint64_t hash) {
  VisitedLinkQuery query = g_query.load();
  return hash != 0 && query != nullptr && query(hash);
}

}  // namespace runtime_base
