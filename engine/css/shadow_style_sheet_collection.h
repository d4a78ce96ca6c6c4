// ShadowStyleSheetCollection: the style sheets of one shadow tree: the list sheets (the sheet
// objects of the tree's style-sheet owners in tree order, as scripts see them, each entry naming
// the collection that holds it) and the active sheets, each with its rule set, in owner order.
// The style engine collects a new collection whenever the tree's active sheets are refreshed
// (CollectShadowTreeStyleSheets) and swaps it with the tree's current one.
//
//   ShadowStyleSheetCollection* fresh = ShadowStyleSheetCollection::Create();
//   CollectShadowTreeStyleSheets(*record, *state, fresh);
//   ShadowStyleSheetCollection::Swap(*current, *fresh);   // entries re-parented to `current`
//
// The list entries keep their sheets' wrappers alive for as long as the collection lives: every
// store of one passes the wrapper barrier, and an entry always names the collection that holds
// it. Both vectors live on the collected heap (growth as GcHeapVector's, at most 2^23 entries;
// growing while the heap forbids it is a fatal trap). Collected; main thread.

#ifndef ENGINE_CSS_SHADOW_STYLE_SHEET_COLLECTION_H_
#define ENGINE_CSS_SHADOW_STYLE_SHEET_COLLECTION_H_

#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class ScopeStyleRecord;
class StyleEngineState;
class StyleSheet;
class WrapperEdgeVisitor;

class ShadowStyleSheetCollection final {
 public:
  // A list sheet and the collection that holds the entry.
  struct ListSheet {
    StyleSheet* sheet = nullptr;
    ShadowStyleSheetCollection* holder = nullptr;
    void Trace(GcTracer* tracer) const;
  };

  static ShadowStyleSheetCollection* Create();
  ShadowStyleSheetCollection() = default;
  ShadowStyleSheetCollection(const ShadowStyleSheetCollection&) = delete;
  ShadowStyleSheetCollection& operator=(const ShadowStyleSheetCollection&) = delete;

  const GcHeapVector<ListSheet>& list_sheets() const { return list_sheets_; }
  const GcHeapVector<ActiveSheetEntry>& active_sheets() const { return active_sheets_; }
  void AppendActiveSheet(const ActiveSheetEntry& entry) { active_sheets_.Append(entry); }

  // Exchanges the contents of `a` and `b`: the list entries are re-parented to the collection
  // that now holds them, the active vectors are exchanged as they are.
  static void Swap(ShadowStyleSheetCollection& a, ShadowStyleSheetCollection& b);
  // Appends {sheet, collection} to the collection's list.
  static void AppendSheetForList(ShadowStyleSheetCollection& collection, StyleSheet* sheet);
  // Exchanges the collection's list sheets with `sheets`: the collection's list becomes the
  // vector's sheets, held by `holder`; the vector receives the list's former sheets.
  static void SwapSheetListWith(ShadowStyleSheetCollection& collection,
                                GcHeapVector<StyleSheet*>* sheets,
                                ShadowStyleSheetCollection* holder);

  void Trace(GcTracer* tracer) const;
  // Tells the snapshot's wrapper tracing of every list sheet (whose wrappers the list keeps).
  void TraceWrappers(WrapperEdgeVisitor* visitor) const;

 private:
  // The list exchange of Swap.
  static void SwapSheetLists(ShadowStyleSheetCollection& a, ShadowStyleSheetCollection& b);
  void AppendListEntry(StyleSheet* sheet, ShadowStyleSheetCollection* holder);

  GcHeapVector<ListSheet> list_sheets_;
  GcHeapVector<ActiveSheetEntry> active_sheets_;
};

// Collects the sheets of the candidates of `record` (a shadow tree's record) into `collection`
// (a new, empty one), in candidate order: a candidate without a sheet object adds nothing; one
// with a sheet joins the list sheets, and joins the active sheets, with its rule set from
// `state`, when it can be activated.
void CollectShadowTreeStyleSheets(const ScopeStyleRecord& record, StyleEngineState& state,
                                  ShadowStyleSheetCollection* collection);

}  // namespace engine

#endif  // ENGINE_CSS_SHADOW_STYLE_SHEET_COLLECTION_H_
