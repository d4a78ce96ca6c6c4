// ListTargetObserver: the observer of the id an input element's list attribute names. It is
// registered under that id in the tree scope's id-target observers while the input is connected,
// and tells the input when the element carrying the id changes (another element, or a data list
// whose options changed).
//
//   observer = ListTargetObserver::Create(&scope->EnsureIdTargetObservers(), id, input);
//   ...
//   observer->Unregister();     // before it is dropped
//
// Collected; traced by its input. Main thread only.

#ifndef ENGINE_HTML_FORMS_LIST_TARGET_OBSERVER_H_
#define ENGINE_HTML_FORMS_LIST_TARGET_OBSERVER_H_

#include "engine/dom/nodes/id_target_observer_registry.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InputElement;

class ListTargetObserver final : public IdTargetObserver {
 public:
  // Registers with `registry` for `id`.
  static ListTargetObserver* Create(IdTargetObserverRegistry* registry, const InternedString& id,
                                    InputElement* input);
  ListTargetObserver(IdTargetObserverRegistry* registry, const InternedString& id,
                     InputElement* input);
  void Trace(runtime_base::GcTracer* tracer) const;
  void IdTargetChanged() override;
  // Leaves the registry (once; later calls do nothing).
  void Unregister();

 private:
  IdTargetObserverRegistry* registry_;
  InternedString id_;
  InputElement* input_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_LIST_TARGET_OBSERVER_H_
