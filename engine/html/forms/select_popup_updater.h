// SelectPopupUpdater: while a menu list's popup is open, watches the select's subtree (children,
// text, and the attributes that change what an item shows) and asks the popup to update when a
// change really altered something: a record whose attribute or text still reads its old value is
// passed over.
//
//   auto* updater = engine::SelectPopupUpdater::Create(*select);   // when the popup shows
//   updater->Dispose();                                            // when it hides
//
// Owned by its select (which traces it); the observer is its own. Main thread only.

#ifndef ENGINE_HTML_FORMS_SELECT_POPUP_UPDATER_H_
#define ENGINE_HTML_FORMS_SELECT_POPUP_UPDATER_H_

#include <vector>

#include "engine/dom/observers/mutation_observer.h"

namespace engine {

class MutationRecord;
class SelectElement;

class SelectPopupUpdater final : public MutationObserverDelegate {
  KILN_GC_MIXIN(SelectPopupUpdater);

 public:
  static SelectPopupUpdater* Create(SelectElement& select);
  explicit SelectPopupUpdater(SelectElement* select) : select_(select) {}
  void Trace(GcTracer* tracer) const;

  void Deliver(const std::vector<MutationRecord*>& records, MutationObserver& observer) override;
  ExecutionContext* GetExecutionContext() const override;
  // The records in order: the popup updates (contents) at the first that changed something.
  void OnMutations(const std::vector<MutationRecord*>& records);
  void Dispose();

 private:
  SelectElement* select_;
  MutationObserver* observer_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_SELECT_POPUP_UPDATER_H_
