/*
 * Adapts the node tree's mutation hooks to the observer code. Most overrides forward to a free
 * function or a static MutationObserver method; the move hook instead works on the element's own
 * intersection records. The install function puts the one shared hooks object into the current
 * DomServices.
 */
#include "engine/dom/observers/mutation_observer_dom_hooks.h"

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/intersection_observer.h"
#include "engine/dom/observers/mutation_observer.h"

namespace engine {
namespace {

class MutationObserverDomHooks final : public DomMutationHooks {
 public:
  ChildListRecordSink* FindChildListObservers(Node* target) override {
    // The engine:: qualifier picks the free function; the bare name would find this member first
    // and recurse without end.
    return engine::FindChildListObservers(target);
  }
  AttributeRecordSink* FindAttributeObservers(Element* element,
                                              const QualifiedName* name) override {
    return engine::FindAttributeObservers(element, name);
  }
  void QueueCharacterDataRecord(Node* node, const RefString& old_value) override {
    engine::QueueCharacterDataRecord(node, old_value);
  }
  void ExecutionContextResumed() override { MutationObserver::ResumeSuspendedObservers(); }
  void SignalSlotChange(Element* slot) override { MutationObserver::EnqueueSlotChange(slot); }
  void DocumentTornDown(Document* document) override {
    MutationObserver::CleanSlotChangeList(document);
  }
  void IntersectionRecordsElementMoved(Element* element, bool connected) override {
    IntersectionNodeRecords* records = element->IntersectionRecords();
    if (records == nullptr) return;
    if (connected) {
      records->ActivateObservers(element);
    } else {
      records->DeactivateObservers(element);
    }
  }
};

}  // namespace

DomMutationHooks* GetMutationObserverDomHooks() {
  // Built on the first call and kept until exit, so the raw pointer stored in the services needs
  // no owner.
  static MutationObserverDomHooks hooks;
  return &hooks;
}

void InstallMutationObserverDomHooks() {
  DomServices::Current().mutations = GetMutationObserverDomHooks();
}

}  // namespace engine
