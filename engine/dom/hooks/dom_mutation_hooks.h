// DomMutationHooks: how the node tree hands its changes to the mutation observers, declared here
// and implemented by the observers folder, which installs them at start-up: the observers
// interested in a child-list or an attribute change (as the record sinks the mutation sites
// fill), the characterData record of a data change, and the two moments the observers' delivery
// queues follow: a paused execution context resumed, a document torn down.
//
//   engine::InstallMutationObserverDomHooks();        // start-up (mutation_observer_dom_hooks.h)
//   engine::DomServices::Current().mutations->QueueCharacterDataRecord(text, old_data);
//
// The node tree asks for sinks only while the document records observers of the change's type
// (Document::mutation_observer_types). The default hooks find no observers and do nothing, so a
// tree without the observers folder queues no records. Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_MUTATION_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_MUTATION_HOOKS_H_

namespace engine {

class AttributeRecordSink;
class ChildListRecordSink;
class Document;
class Element;
class Node;
class QualifiedName;
class RefString;

class DomMutationHooks {
 public:
  virtual ~DomMutationHooks() = default;
  // The observers interested in child-list changes of `target`, or null for none.
  virtual ChildListRecordSink* FindChildListObservers(Node* /*target*/) { return nullptr; }
  // The observers interested in changes of attribute `name` on `element`, or null for none.
  virtual AttributeRecordSink* FindAttributeObservers(Element* /*element*/,
                                                      const QualifiedName* /*name*/) {
    return nullptr;
  }
  // The data of `node` changed from `old_value`: a characterData record for the observers that
  // want one.
  virtual void QueueCharacterDataRecord(Node* /*node*/, const RefString& /*old_value*/) {}
  // An execution context stopped being paused: the observers that waited for it are delivered
  // again.
  virtual void ExecutionContextResumed() {}
  // `slot` has a slot change to signal: a slotchange event is queued for it with the delivery of
  // the observers' records (the slot keeps it from being queued twice).
  virtual void SignalSlotChange(Element* /*slot*/) {}
  // `document` is torn down: the slotchange events pending for its slots are dropped.
  virtual void DocumentTornDown(Document* /*document*/) {}
  // An element that has intersection records was inserted into a document (`connected`) or
  // removed from one: the intersection observers rooted at it resume or stop being measured.
  virtual void IntersectionRecordsElementMoved(Element* /*element*/, bool /*connected*/) {}
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_MUTATION_HOOKS_H_
