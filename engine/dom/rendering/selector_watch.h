// SelectorWatch: one per document, it tells the embedder which of its watched style selectors
// match at least one element of the document. Style resolution lists on each computed style the
// watched selectors (their texts) that matched the element; elements report every change of
// their list (Element::ReconcileWatchedSelectors and its attach and detach forms). The watch
// counts the matching elements per selector text, collects the selectors that gained their
// first match (added) or lost their last (removed), and once the changes have settled for one
// full zero-delay timer turn hands both lists to the document's frame (DomFrameHooks::
// SelectorMatchesChanged). A selector added and removed between two reports is in neither list.
//
//   SelectorWatch* watch = SelectorWatch::From(document);   // made and kept on first use
//   watch->UpdateSelectorMatches(removed_texts, added_texts);
//
// The document keeps the watch as a supplement for as long as it lives. Main thread only.

#ifndef ENGINE_DOM_RENDERING_SELECTOR_WATCH_H_
#define ENGINE_DOM_RENDERING_SELECTOR_WATCH_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/dom/nodes/document_timer.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/pointer_hash_set.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class StyleRule;

class SelectorWatch final : public ContextAttachment {
  KILN_GC_MIXIN(SelectorWatch)

 public:
  explicit SelectorWatch(Document* document);
  ~SelectorWatch();
  SelectorWatch(const SelectorWatch&) = delete;
  SelectorWatch& operator=(const SelectorWatch&) = delete;

  // The document's watch, made and registered when it has none.
  static SelectorWatch* From(Document* document);
  // The document's watch, or null when none was made.
  static SelectorWatch* FromIfExists(const Document* document);

  // One element stopped matching `removed` and started matching `added` (texts; a text that was
  // never counted is ignored on removal). Arms the report timer when a change is left to tell;
  // stops it when every change since the last report cancelled out.
  void UpdateSelectorMatches(const std::vector<RefString>& removed,
                             const std::vector<RefString>& added);

  // The report timer's operation: waits one more turn after a change, then reports (when the
  // document has a frame) and forgets the added and removed selectors.
  void TimerFired();

  // The rules of the selectors the embedder watches (the style layer matches them).
  void SetWatchedRules(std::vector<StyleRule*> rules) { watched_rules_ = std::move(rules); }
  const std::vector<StyleRule*>& watched_rules() const { return watched_rules_; }

  void Trace(runtime_base::GcTracer* tracer) const;

  // For tests and inspection.
  int32_t MatchCount(const RefString& text) const;
  const InternedStringSet& added() const { return added_; }
  const InternedStringSet& removed() const { return removed_; }
  const DocumentTimer& report_timer() const { return report_timer_; }

 private:
  Document* document_;
  // The style rules of the watched selectors, as the embedder last set them.
  std::vector<StyleRule*> watched_rules_;
  StringCountMap match_counts_;
  InternedStringSet added_;
  InternedStringSet removed_;
  DocumentTimer report_timer_;
  int32_t settle_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_SELECTOR_WATCH_H_
