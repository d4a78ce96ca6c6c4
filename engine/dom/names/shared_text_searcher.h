// SharedTextSearcher: the one ICU string searcher of the process, opened on first use for the
// default locale's search collation and reused by every text search (opening one is expensive).
// Each search sets its own pattern and text and puts the dummy ones back when it is done.
//
//   int32_t at = engine::SharedTextSearcher::FindFirst(u"na", 2, u"banana", 6);   // 2
//
// A searcher that failed to open is never kept: the slot stays null and every search through it
// finds nothing. The one-time opening is thread-safe; searches run one at a time on the engine's
// main thread.

#ifndef ENGINE_DOM_NAMES_SHARED_TEXT_SEARCHER_H_
#define ENGINE_DOM_NAMES_SHARED_TEXT_SEARCHER_H_

#include <stdint.h>

struct UStringSearch;

namespace engine {

class SharedTextSearcher {
 public:
  // The slot holding the shared searcher (null when it could not be opened); never closed.
  static UStringSearch** Instance();
  // Opens a searcher for the default locale's search collation over the dummy pattern and text;
  // null when ICU reports a failure.
  static UStringSearch* Create();

  // The offset of the first match of `pattern` in `text` by the shared searcher, or -1 (no match,
  // an empty pattern or text, or no searcher).
  static int32_t FindFirst(const char16_t* pattern, int32_t pattern_length, const char16_t* text,
                           int32_t text_length);
  // The same with `searcher` (null finds nothing); it is left holding the dummy pattern and text.
  static int32_t FindFirstWith(UStringSearch* searcher, const char16_t* pattern,
                               int32_t pattern_length, const char16_t* text, int32_t text_length);
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_SHARED_TEXT_SEARCHER_H_
