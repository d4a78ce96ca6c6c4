// AttributeRecordSink: where an element's attribute changes go as DOM Standard attributes
// mutation records: the observers interested in the element and the attribute name. The sink
// comes from the installed finder: by default the one that asks the installed mutation hooks
// (DomMutationHooks::FindAttributeObservers, the mutation observers' own once their folder
// installed them), or a test's. Asked only while the element's document records attribute
// observers (kAttributeObservers).
//
//   auto previous = engine::SetAttributeObserverFinder(&FindTestSink);   // a test's
//   ...
//   engine::SetAttributeObserverFinder(previous);
//
// Main thread only.

#ifndef ENGINE_DOM_HOOKS_ATTRIBUTE_RECORD_SINK_H_
#define ENGINE_DOM_HOOKS_ATTRIBUTE_RECORD_SINK_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class QualifiedName;

class AttributeRecordSink {
 public:
  virtual ~AttributeRecordSink() = default;
  // One attributes record: the element, the attribute's name and its old value (the null string
  // when it was added).
  virtual void EnqueueAttributeRecord(Element* element, const QualifiedName* name,
                                      const RefString& old_value) = 0;
};

// Finds the observers interested in changes of `name` on `element` (null: none).
using AttributeObserverFinder = AttributeRecordSink* (*)(Element* element,
                                                         const QualifiedName* name);
// Installs the finder (null: none) and returns the one it replaces.
AttributeObserverFinder SetAttributeObserverFinder(AttributeObserverFinder finder);
AttributeObserverFinder GetAttributeObserverFinder();

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_ATTRIBUTE_RECORD_SINK_H_
