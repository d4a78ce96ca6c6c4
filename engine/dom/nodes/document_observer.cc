#include "engine/dom/nodes/document_observer.h"

#include "engine/dom/nodes/document.h"

namespace engine {

void DocumentObserver::SetDocument(Document* document) {
  ClearDocument();
  document_ = document;
  if (document != nullptr) document->shutdown_notifier().AddObserver(this);
}

void DocumentObserver::ClearDocument() {
  if (document_ != nullptr) document_->shutdown_notifier().RemoveObserver(this);
  document_ = nullptr;
}

void Document::NotifyDocumentShutdown() {
  shutdown_notifier_.NotifyAll([this](DocumentObserver* observer) {
    observer->DocumentShutdown(this);
    observer->ClearDocument();
  });
}

void Document::PreFinalize() {
  // Dead observers are still intact here, so clearing their pointers is safe; nothing is told,
  // since they may be dying in this collection too, and nothing here may allocate.
  auto& observers = shutdown_notifier_.observers();
  for (uint32_t i = 0; i < observers.table_size(); ++i) {
    auto& bucket = observers.buckets()[i];
    if (WeakObserverNotifier<DocumentObserver>::Set::IsLive(bucket))
      bucket.key->document_ = nullptr;
  }
  DetachLifecycleObservers();
  // A dead document's timer and posted tasks find nothing to run into.
  load_event_delay_timer_.Stop();
  page_client_notification_timer_.Stop();
  layout_timer_.Stop();
  if (alive_ != nullptr) *alive_ = nullptr;
}

}  // namespace engine
