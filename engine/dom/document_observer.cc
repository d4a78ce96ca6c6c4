/*
 * Ties an observer to one document's shutdown notifier at a time: setting a document leaves the
 * previous one first.
 */
#include "engine/dom/document_observer.h"

#include "engine/dom/document.h"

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
    // The observer is told before it is detached, so document_ is still set during the call.
    observer->DocumentShutdown(this);
    observer->ClearDocument();
  });
}

}  // namespace engine
