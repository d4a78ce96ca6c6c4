// FontCachePurgePreventer: a token that keeps the platform font cache from purging while it lives.
// Code that is about to ask for the same fonts again soon (a cache of font texts filling during a
// task) holds one until the end of that work.
//
//   auto token = std::make_unique<runtime_base::FontCachePurgePreventer>();   // count + 1
//   ... fonts asked for and let go stay matched ...
//   token.reset();                      // count - 1; at 0 the cache purges what nobody holds
//
// The count is process-wide and atomic; tokens may be made and released on any thread.
// PurgeFontCache drops the cache's records of fonts that no owner holds any more, and does
// nothing while the count is above 0.

#ifndef RUNTIME_BASE_FONTS_FONT_CACHE_PURGE_H_
#define RUNTIME_BASE_FONTS_FONT_CACHE_PURGE_H_

#include <stddef.h>
#include <stdint.h>

namespace runtime_base {

class FontCachePurgePreventer {
 public:
  FontCachePurgePreventer();
  // The last token to go lets the cache purge.
  ~FontCachePurgePreventer();
  FontCachePurgePreventer(const FontCachePurgePreventer&) = delete;
  FontCachePurgePreventer& operator=(const FontCachePurgePreventer&) = delete;
};

// The number of live tokens.
int32_t FontCachePurgePreventionCount();

// Drops the records of fonts nobody holds; false (nothing done) while a token lives. The number
// of records dropped goes to `purged` when given.
bool PurgeFontCache(size_t* purged = nullptr);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_FONTS_FONT_CACHE_PURGE_H_
