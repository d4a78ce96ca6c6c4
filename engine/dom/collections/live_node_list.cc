/*
 * Packs a live list's kind, invalidation type and all-lists bit into one flags word, registers the
 * list with its root's document, and decides which attribute changes make its cached results
 * stale. A change reaches a list through the hooks set at the end, is tested against the list's
 * type, and on a match ends in the subclass's InvalidateCache.
 */
#include "engine/dom/collections/live_node_list.h"

#include "base/check/check.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/live_collection_hooks.h"

namespace engine {
namespace {

// The fixed attribute names of invalidation types 4 to 6, made once and kept for the process.
const QualifiedName* ForAttribute() {
  // Made on the first call and then reused, because TypeFollowsAttribute compares names by
  // address.
  static const QualifiedName* name = AttributeName("for");
  return name;
}
const QualifiedName* FormAttribute() {
  static const QualifiedName* name = AttributeName("form");
  return name;
}
const QualifiedName* TypeAttribute() {
  static const QualifiedName* name = AttributeName("type");
  return name;
}
const QualifiedName* HrefAttribute() {
  static const QualifiedName* name = AttributeName("href");
  return name;
}

}  // namespace

LiveListBase::LiveListBase(Node* root, uint32_t kind, uint32_t invalidation_type,
                           bool in_all_lists_set)
    : root_(root),
      flags_((in_all_lists_set ? kLiveListInAllListsSet : 0) |
             (invalidation_type << kLiveListInvalidationShift) | (kind << kLiveListKindShift)) {
  // The kind must fit its five bits: 32 or more would be cut off by the mask when read back. Kind
  // 19 with type 2 in the all-lists set gives 608 + 4 + 1 = 0x265.
  KILN_CHECK(invalidation_type < kLiveListInvalidationTypes && kind < 32,
             "a live list of an unknown type");
  if (Document* document = root->document()) document->RegisterLiveNodeList(this);
}

void LiveListBase::Trace(GcTracer* tracer) const { tracer->TraceMember(root_); }

bool LiveListBase::TypeFollowsAttribute(uint32_t type, const QualifiedName* name) {
  const DomNames& names = GetDomNames();
  switch (type) {
    case 0:
      return false;
    case 1:
      return name == names.class_attr;
    case 2:
      return name == names.id_attr || name == names.name_attr;
    case 3:
      return name == names.name_attr;
    case 4:
      return name == ForAttribute();
    case 5:
      return name == names.name_attr || name == names.id_attr || name == ForAttribute() ||
             name == FormAttribute() || name == TypeAttribute();
    case 6:
      return name == HrefAttribute();
    case 7:
      return true;
    default:
      return false;
  }
}

void LiveListBase::InvalidateCacheForAttribute(const QualifiedName* name) {
  // A null name skips the test, so even a type 0 list drops its cache then.
  if (name != nullptr && !AttributeMatters(name)) return;
  InvalidateCache();
}

void LiveListBase::DidMoveToDocument(Document* old_document, Document* new_document) {
  // Results found under the old document are dropped before the registration changes hands; either
  // document may be null.
  InvalidateCache();
  if (old_document != nullptr) old_document->UnregisterLiveNodeList(this);
  if (new_document != nullptr) new_document->RegisterLiveNodeList(this);
}

// The document and the nodes' caches pass the changes their live lists follow, and trace the
// lists they cache, through these
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kLiveListLiveCollectionHooksFilledIn = [] {
  // Runs during static initialization; the returned value only gives the constant something to
  // hold.
  SetLiveCollectionHooks(
      {.list_invalidate_for_attribute =
           [](LiveListBase* list, const QualifiedName* name) {
             list->InvalidateCacheForAttribute(name);
           },
       .list_moved_to_document =
           [](LiveListBase* list, Document* old_document, Document* new_document) {
             list->DidMoveToDocument(old_document, new_document);
           },
       .trace_list =
           [](const LiveListBase* list, GcTracer* tracer) { tracer->TraceMember(list); }});
  return true;
}();

}  // namespace engine
