// ParsedMediaQueryList: a counted list of media queries, parsed from media attributes and the
// preludes of media and import rules. Parsing never fails as a whole: a malformed query becomes
// "not all" and parsing resumes after the next top-level comma. An empty list matches every
// medium.
//
//   ParsedMediaQueryList* list = ParsedMediaQueryList::ParseText(text);   // one reference
//   RefString canonical = list->ToText();          // "screen, not all"
//   ParsedMediaQueryList::Release(list);
//
// Counts are plain: main thread only.

#ifndef ENGINE_CSS_MEDIA_PARSED_MEDIA_QUERY_LIST_H_
#define ENGINE_CSS_MEDIA_PARSED_MEDIA_QUERY_LIST_H_

#include <stdint.h>

#include "engine/css/media/media_query.h"
#include "engine/css/properties/style_token_range.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class MediaEvaluator;
struct MediaQueryResult;

class ParsedMediaQueryList {
 public:
  // Each returns a list holding one reference for the caller.
  static ParsedMediaQueryList* Create();
  static ParsedMediaQueryList* ParseText(const RefString& text);
  // A comma-separated list of queries.
  static ParsedMediaQueryList* Parse(StyleTokenRange range);
  // One media condition: no media type, no commas.
  static ParsedMediaQueryList* ParseCondition(StyleTokenRange range);
  // A deep copy with one reference.
  static ParsedMediaQueryList* Copy(const ParsedMediaQueryList& list);

  static void AddReference(ParsedMediaQueryList* list) {
    if (list != nullptr) ++list->count_;
  }
  // Drops a reference; the last one destroys the queries. Null does nothing.
  static void Release(ParsedMediaQueryList* list);

  uint32_t size() const { return queries_.size(); }
  const MediaQuery& query(uint32_t i) const { return *queries_[i]; }
  void Append(MediaQuery* query) { queries_.Append(query); }
  // Destroys query `index` and moves the later ones down.
  void RemoveAt(uint32_t index);
  // Replaces the queries by those of `text` (an empty text gives an empty list).
  void Set(const RefString& text);
  // Appends the one query of `text` unless a query of equal text is there already; a text that
  // does not hold exactly one query changes nothing.
  void Add(const RefString& text);
  // Removes every query whose text equals that of the one query of `text`; false when `text`
  // holds one query and none matched (a text of several queries removes nothing, and is true).
  bool Remove(const RefString& text);
  // Whether the list matches: true when it is empty, else when any query matches (evaluation
  // stops at the first). The results of viewport- and device-dependent expressions evaluated on
  // the way are appended to the lists given.
  bool Evaluate(const MediaEvaluator& evaluator, BufferVector<MediaQueryResult>* viewport = nullptr,
                BufferVector<MediaQueryResult>* device = nullptr) const;
  // The queries' texts joined by ", ".
  RefString ToText() const;
  int32_t reference_count() const { return count_; }

 private:
  ParsedMediaQueryList() = default;
  ~ParsedMediaQueryList();
  // Destroys every query and empties the list.
  void DestroyQueries();

  int32_t count_ = 1;
  BufferVector<MediaQuery*> queries_;  // owned
};

}  // namespace engine

#endif  // ENGINE_CSS_MEDIA_PARSED_MEDIA_QUERY_LIST_H_
