/*
 * Serves the class list from one of two token sets. Outside quirks mode it reads the set in the
 * element's attribute store; in quirks mode it builds its own from the attribute text and holds it
 * until DropQuirksTokens. Length, Item and Contains first ask HasClasses, then go through
 * ClassNames, while writes go to the attribute, and DidUpdateValue discards the stale set.
 */
#include "engine/dom/collections/class_token_list.h"

#include "base/check/check.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

ClassTokenList::ClassTokenList(Element* element) : element_(element) {}

// The set is released by hand here because Trace covers the element alone.
ClassTokenList::~ClassTokenList() { DropQuirksTokens(); }

void ClassTokenList::Trace(GcTracer* tracer) const { tracer->TraceMember(element_); }

RefString ClassTokenList::Value() const {
  return element_->GetAttributeByQualifiedName(GetDomNames().class_attr);
}

void ClassTokenList::SetValue(const RefString& value) {
  element_->SetAttribute(GetDomNames().class_attr, value);
}

bool ClassTokenList::HasClasses() const {
  const ElementAttributeStore* store = element_->attribute_store();
  return store != nullptr && store->class_tokens() != nullptr;
}

const SharedTokenSet* ClassTokenList::ClassNames() const {
  Document* document = element_->document();
  if (document == nullptr || !document->InQuirksMode()) {
    const ElementAttributeStore* store = element_->attribute_store();
    return store != nullptr ? store->class_tokens() : nullptr;
  }
  if (!has_quirks_tokens_) {
    // Set before the text is looked at, so an empty attribute is remembered as a null set and not
    // read again on each call.
    has_quirks_tokens_ = true;
    RefString text = Value();
    if (!text.IsNull() && !text.IsEmpty()) {
      SharedTokenSet::Assign(&quirks_tokens_, SharedTokenSet::GetOrCreate(InternedString(text)));
    }
  }
  return quirks_tokens_;
}

void ClassTokenList::DropQuirksTokens() {
  SharedTokenSet::Release(&quirks_tokens_);
  has_quirks_tokens_ = false;
}

uint32_t ClassTokenList::Length() const {
  if (!HasClasses()) return 0;
  const SharedTokenSet* names = ClassNames();
  return names != nullptr ? names->size() : 0;
}

RefString ClassTokenList::Item(uint32_t index) const {
  if (!HasClasses()) return RefString();
  const SharedTokenSet* names = ClassNames();
  if (names == nullptr || index >= names->size()) return RefString();
  return (*names)[index].string();
}

bool ClassTokenList::Contains(const InternedString& token) const {
  if (!HasClasses()) return false;
  const SharedTokenSet* names = ClassNames();
  if (names == nullptr) return false;
  for (uint32_t i = 0; i < names->size(); ++i) {
    // Equal interned strings share one record, so comparing pointers is enough. In quirks mode the
    // set keeps the written case: for class "Foo", the token "foo" is not found.
    if ((*names)[i].record() == token.record()) return true;
  }
  return false;
}

void ClassTokenList::DidUpdateValue(const RefString&) {
  // Dropped before the notice, so an observer that reads the list gets tokens of the new value.
  DropQuirksTokens();
  NotifyObserver();
}

DomTokenList* Element::ClassList() {
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  if (extra->class_list() == nullptr) extra->set_class_list(MakeGarbageCollected<ClassTokenList>(this));
  return extra->class_list();
}

// An element drops its class list's quirks-mode tokens through this
// (engine/dom/nodes/live_collection_hooks.h).
[[maybe_unused]] const bool kClassTokenListLiveCollectionHooksFilledIn = [] {
  SetLiveCollectionHooks({.drop_class_list_tokens = [](DomTokenList* list) {
    // The cast holds for lists made by ClassList, which creates a ClassTokenList.
    static_cast<ClassTokenList*>(list)->DropQuirksTokens();
  }});
  return true;
}();

}  // namespace engine
