/*
 * Builds and exchanges the two sheet lists of a shadow tree: the list sheets, each stored with a
 * holder, and the active sheets, which carry the rule sets. CollectShadowTreeStyleSheets fills
 * both from the scope's candidates, and the swap functions then move the results between
 * collections. List entries go in through AppendListEntry, so that the write barrier runs for each
 * one.
 */
#include "engine/css/shadow_style_sheet_collection.h"

#include <vector>

#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_candidate.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/style_engine_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

void ShadowStyleSheetCollection::ListSheet::Trace(GcTracer* tracer) const {
  tracer->TraceMember(sheet);
}

ShadowStyleSheetCollection* ShadowStyleSheetCollection::Create() {
  return MakeGarbageCollected<ShadowStyleSheetCollection>();
}

void ShadowStyleSheetCollection::AppendListEntry(StyleSheet* sheet,
                                                 ShadowStyleSheetCollection* holder) {
  list_sheets_.Append({sheet, holder});
  WrapperWriteBarrier(holder, sheet);
}

void ShadowStyleSheetCollection::AppendSheetForList(ShadowStyleSheetCollection& collection,
                                                    StyleSheet* sheet) {
  collection.AppendListEntry(sheet, &collection);
}

// Entries are rebuilt one by one, not swapped as buffers, because each records its holder: a sheet
// moving from `b` to `a` must name `a` and pass the barrier for it. With a = [s1, s2] and b =
// [s3], `saved` keeps s1 and s2 while `a` becomes [s3], then `b` becomes [s1, s2].
void ShadowStyleSheetCollection::SwapSheetLists(ShadowStyleSheetCollection& a,
                                                ShadowStyleSheetCollection& b) {
  std::vector<StyleSheet*> saved;
  saved.reserve(a.list_sheets_.size());
  for (const ListSheet& entry : a.list_sheets_) saved.push_back(entry.sheet);
  a.list_sheets_.Clear();
  for (const ListSheet& entry : b.list_sheets_) a.AppendListEntry(entry.sheet, &a);
  b.list_sheets_.Clear();
  for (StyleSheet* sheet : saved) b.AppendListEntry(sheet, &b);
}

void ShadowStyleSheetCollection::Swap(ShadowStyleSheetCollection& a,
                                      ShadowStyleSheetCollection& b) {
  if (&a == &b) return;
  SwapSheetLists(a, b);
  a.active_sheets_.Swap(b.active_sheets_);
}

// Exchanges the list with a plain vector, keeping order both ways. The new entries and their
// barriers name `holder`, which the caller may choose to differ from `collection`.
void ShadowStyleSheetCollection::SwapSheetListWith(ShadowStyleSheetCollection& collection,
                                                   GcHeapVector<StyleSheet*>* sheets,
                                                   ShadowStyleSheetCollection* holder) {
  std::vector<StyleSheet*> saved;
  saved.reserve(collection.list_sheets_.size());
  for (const ListSheet& entry : collection.list_sheets_) saved.push_back(entry.sheet);
  collection.list_sheets_.Clear();
  for (StyleSheet* sheet : *sheets) collection.AppendListEntry(sheet, holder);
  sheets->Clear();
  for (StyleSheet* sheet : saved) sheets->Append(sheet);
}

void ShadowStyleSheetCollection::Trace(GcTracer* tracer) const {
  TraceVectorMember(active_sheets_, tracer);
  TraceVectorMember(list_sheets_, tracer);
}

void ShadowStyleSheetCollection::TraceWrappers(WrapperEdgeVisitor* visitor) const {
  for (const ListSheet& entry : list_sheets_) visitor->TraceWrappers(entry.sheet);
}

void CollectShadowTreeStyleSheets(const ScopeStyleRecord& record, StyleEngineState& state,
                                  ShadowStyleSheetCollection* collection) {
  for (Node* node : record.candidates()) {
    StyleSheetCandidate candidate(node);
    StyleSheet* sheet = candidate.Sheet();
    if (sheet == nullptr) continue;
    // Listed before the activation test, so a sheet that cannot be activated still appears in the
    // list but adds no active entry.
    ShadowStyleSheetCollection::AppendSheetForList(*collection, sheet);
    ParsedStyleSheet* contents = nullptr;
    const ParsedMediaQueryList* media = nullptr;
    if (!candidate.CanBeActivated(&contents, &media)) continue;
    // The sheet pointer is kept only when the sheet still uses the contents being activated;
    // otherwise the active entry carries null there.
    collection->AppendActiveSheet({contents, state.RuleSetForSheet(contents, media),
                                   sheet->contents() == contents ? sheet : nullptr});
  }
}

}  // namespace engine
