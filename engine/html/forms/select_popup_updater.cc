/*
 * Keeps an open popup in step with its select by observing mutations in the select's subtree.
 * Create registers the observer, Deliver passes each batch to OnMutations, and that asks the popup
 * for at most one update per batch, skipping records that changed nothing. Dispose ends the
 * observation.
 */
#include "engine/html/forms/select_popup_updater.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/mutation_record.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_popup.h"

namespace engine {
namespace {

// The attributes that change what an item of the popup shows.
const char* const kWatchedAttributes[] = {"disabled", "label", "selected", "value"};

RefString MakeText(const char* text) {
  RefString value;
  MakeRefString(&value, text);
  return value;
}

// Whether the record left its target as it was (an attribute or text rewritten unchanged).
bool RecordChangedNothing(MutationRecord& record) {
  Node* target = record.target();
  if (target == nullptr) return false;
  if (record.type_code() == MutationRecord::kAttributes && target->IsElementNode()) {
    // Compares with the value at delivery, not the one just after the record. If a label goes from
    // a to b and back to a in one batch, the first record (old a) counts as unchanged but the
    // second (old b) still counts as a change. The null check tells a missing attribute from an
    // empty one.
    RefString now = static_cast<Element*>(target)->GetAttributeByName(record.attribute_name());
    return now == record.old_value() && now.IsNull() == record.old_value().IsNull();
  }
  if (record.type_code() == MutationRecord::kCharacterData) {
    return target->nodeValue() == record.old_value();
  }
  // Child list records end here and so count as changes.
  return false;
}

}  // namespace

SelectPopupUpdater* SelectPopupUpdater::Create(SelectElement& select) {
  auto* updater = MakeGarbageCollected<SelectPopupUpdater>(&select);
  updater->observer_ = MutationObserver::Create(updater);
  MutationObserverInit init;
  init.child_list = true;
  init.subtree = true;
  init.character_data = true;
  // Both old-value flags are needed, since RecordChangedNothing compares against old_value().
  init.character_data_old_value = true;
  init.attributes = true;
  init.attribute_old_value = true;
  std::vector<RefString> filter;
  for (const char* name : kWatchedAttributes) filter.push_back(MakeText(name));
  init.attribute_filter = std::move(filter);
  // A refused registration leaves the popup without updates; nothing else depends on it.
  BindingErrorState errors;
  updater->observer_->Observe(&select, init, &errors);
  return updater;
}

void SelectPopupUpdater::Trace(GcTracer* tracer) const {
  tracer->TraceMember(select_);
  tracer->TraceMember(observer_);
}

void SelectPopupUpdater::Deliver(const std::vector<MutationRecord*>& records, MutationObserver&) {
  OnMutations(records);
}

ExecutionContext* SelectPopupUpdater::GetExecutionContext() const {
  return select_ != nullptr ? select_->document() : nullptr;
}

void SelectPopupUpdater::OnMutations(const std::vector<MutationRecord*>& records) {
  // Records delivered while the popup is hidden are dropped, not kept for its next opening.
  if (select_ == nullptr || !select_->popup_is_visible() || select_->popup() == nullptr) return;
  for (MutationRecord* record : records) {
    if (record != nullptr && RecordChangedNothing(*record)) continue;
    select_->popup()->Update(kSelectPopupUpdateContents);
    return;
  }
}

void SelectPopupUpdater::Dispose() {
  if (observer_ != nullptr) observer_->Disconnect();
  // Clearing the pointer makes a second Dispose do nothing.
  observer_ = nullptr;
}

}  // namespace engine
