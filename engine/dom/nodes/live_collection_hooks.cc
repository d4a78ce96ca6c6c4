/*
 * Holds the one table of function pointers through which the node tree calls the steps of live
 * ranges, iterators and lists. SetLiveCollectionHooks merges a partly filled record into it, and
 * GetLiveCollectionHooks hands it out for reading. The table is constant-initialised, so it is
 * ready before any unit's dynamic initialiser fills in its fields, in whatever order those run.
 */
#include "engine/dom/nodes/live_collection_hooks.h"

namespace engine {
namespace {

// Only these come without a live object to ask about: with no list nothing follows an
// attribute, and the document's sets are empty.
constinit LiveCollectionHooks g_hooks = {
    .should_invalidate_node_list_caches = [](const Document&, const QualifiedName*) {
      return false;
    },
    .trace_live_collections = [](const GcPointerHashSet<LiveListBase>*, size_t,
                                 const GcPointerHashSet<Range>&,
                                 const GcPointerHashSet<NodeIterator>&,
                                 runtime_base::GcTracer*) {}};

// A null value means "not set here" and leaves the field alone, so one unit's record does not wipe
// out another's; it also means a field cannot be set back to null.
template <typename Field>
void Take(Field* field, Field value) {
  if (value != nullptr) *field = value;
}

}  // namespace

const LiveCollectionHooks& GetLiveCollectionHooks() { return g_hooks; }

// Each field is copied by its own line, so a new field of LiveCollectionHooks needs one here too,
// or its value is silently dropped.
void SetLiveCollectionHooks(const LiveCollectionHooks& hooks) {
  Take(&g_hooks.range_node_will_be_removed, hooks.range_node_will_be_removed);
  Take(&g_hooks.range_children_removed, hooks.range_children_removed);
  Take(&g_hooks.range_text_inserted, hooks.range_text_inserted);
  Take(&g_hooks.range_text_removed, hooks.range_text_removed);
  Take(&g_hooks.range_text_split, hooks.range_text_split);
  Take(&g_hooks.range_texts_merged, hooks.range_texts_merged);
  Take(&g_hooks.range_follow_container_document, hooks.range_follow_container_document);
  Take(&g_hooks.iterator_node_will_be_removed, hooks.iterator_node_will_be_removed);
  Take(&g_hooks.iterator_root, hooks.iterator_root);
  Take(&g_hooks.move_node_iterator, hooks.move_node_iterator);
  Take(&g_hooks.list_invalidate_for_attribute, hooks.list_invalidate_for_attribute);
  Take(&g_hooks.tag_list_invalidate_for_attribute, hooks.tag_list_invalidate_for_attribute);
  Take(&g_hooks.list_moved_to_document, hooks.list_moved_to_document);
  Take(&g_hooks.tag_list_moved_to_document, hooks.tag_list_moved_to_document);
  Take(&g_hooks.trace_list, hooks.trace_list);
  Take(&g_hooks.trace_tag_list, hooks.trace_tag_list);
  Take(&g_hooks.should_invalidate_node_list_caches, hooks.should_invalidate_node_list_caches);
  Take(&g_hooks.trace_live_collections, hooks.trace_live_collections);
  Take(&g_hooks.drop_class_list_tokens, hooks.drop_class_list_tokens);
  Take(&g_hooks.class_list_value_updated, hooks.class_list_value_updated);
}

}  // namespace engine
