// LoadEventDelayToken: holds a document's load event back for as long as it lives. Making one
// raises the document's load-event delay count; Release (or destroying the token unreleased)
// lowers it again, and the document checks whether its loading completed once the count is 0.
//
//   auto token = std::make_unique<engine::LoadEventDelayToken>(*document);
//   PostTask(base::BindOnce(&Fire, std::move(token)));   // the task releases it when it ran
//
// The token keeps its document alive through a root handle. It may be moved (the moved-from
// token holds nothing back), not copied. Main thread only.

#ifndef ENGINE_HTML_LOAD_EVENT_DELAY_TOKEN_H_
#define ENGINE_HTML_LOAD_EVENT_DELAY_TOKEN_H_

#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class LoadEventDelayToken {
 public:
  explicit LoadEventDelayToken(Document& document);
  LoadEventDelayToken(LoadEventDelayToken&& other) noexcept;
  LoadEventDelayToken(const LoadEventDelayToken&) = delete;
  LoadEventDelayToken& operator=(const LoadEventDelayToken&) = delete;
  LoadEventDelayToken& operator=(LoadEventDelayToken&&) = delete;
  // A token dropped unreleased (its task never ran) gives its delay back here.
  ~LoadEventDelayToken() { Release(); }

  // The document held back; null once released.
  Document* document() const { return document_.Get(); }
  // Lowers the document's delay count and lets go of the document; nothing the second time.
  void Release();

 private:
  GcRootHandle<Document> document_;
};

}  // namespace engine

#endif  // ENGINE_HTML_LOAD_EVENT_DELAY_TOKEN_H_
