#include "engine/html/load_event_delay_token.h"

namespace engine {

LoadEventDelayToken::LoadEventDelayToken(Document& document) : document_(&document) {
  document.IncrementLoadEventDelayCount();
}

LoadEventDelayToken::LoadEventDelayToken(LoadEventDelayToken&& other) noexcept
    : document_(other.document_) {
  other.document_ = nullptr;
}

void LoadEventDelayToken::Release() {
  Document* document = document_.Get();
  if (document == nullptr) return;
  document_ = nullptr;
  // At 0 the document's zero-delay timer checks, on a later task, whether its loading completed.
  document->DecrementLoadEventDelayCount();
}

}  // namespace engine
