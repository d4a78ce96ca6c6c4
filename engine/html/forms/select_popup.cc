/*
 * Records what a select asks of its popup. Each popup writes its calls and open state back into
 * the factory that made it, which answers HasOpenedPopup from the count; an installed factory
 * takes precedence over the per-thread default.
 */
#include "engine/html/forms/select_popup.h"

#include <string>

#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/select_element.h"

namespace engine {
namespace {

class RecordingSelectPopup final : public SelectPopup {
 public:
  RecordingSelectPopup(SelectElement* select, RecordingSelectPopupFactory* factory)
      : select_(select), factory_(factory) {}
  void Trace(runtime_base::GcTracer* tracer) const override { tracer->TraceMember(select_); }

  void Show() override {
    factory_->calls.push_back("show");
    // Counts a popup once however often it is shown: two Show calls and one Hide leave the count
    // where it began.
    if (!open_) ++factory_->open_count;
    open_ = true;
  }
  void Hide() override {
    factory_->calls.push_back("hide");
    if (!open_) return;
    // State and count are settled before the select is told, so code run from PopupDidHide already
    // sees this popup as closed.
    open_ = false;
    --factory_->open_count;
    if (select_ != nullptr) select_->PopupDidHide();
  }
  void Update(int32_t reason) override {
    factory_->calls.push_back("update " + std::to_string(reason));
  }
  void DisconnectClient() override {
    factory_->calls.push_back("disconnect");
    if (open_) --factory_->open_count;
    open_ = false;
    // With the pointer dropped, a later Hide cannot reach the select.
    select_ = nullptr;
  }

 private:
  SelectElement* select_;
  // Not traced, so the factory must outlive its popups.
  RecordingSelectPopupFactory* factory_;
  bool open_ = false;
};

RecordingSelectPopupFactory& DefaultFactory() {
  thread_local RecordingSelectPopupFactory factory;
  return factory;
}

thread_local SelectPopupFactory* g_factory = nullptr;

}  // namespace

SelectPopup* RecordingSelectPopupFactory::CreatePopup(SelectElement& select) {
  return MakeGarbageCollected<RecordingSelectPopup>(&select, this);
}

bool RecordingSelectPopupFactory::HasOpenedPopup(const Document&) const { return open_count > 0; }

SelectPopupFactory& SelectPopupFactoryForThread() {
  return g_factory != nullptr ? *g_factory : DefaultFactory();
}

SelectPopupFactory* SetSelectPopupFactory(SelectPopupFactory* factory) {
  SelectPopupFactory* previous = g_factory;
  g_factory = factory;
  return previous;
}

}  // namespace engine
