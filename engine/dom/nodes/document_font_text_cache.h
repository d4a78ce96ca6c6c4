// DocumentFontTextCache: the document's slot for its cache of font texts (the fonts drawing code
// asks for as style text). The node tree holds the cache without knowing its type: the layer that
// owns the cache derives from this and installs the factory Document::FontTextCache calls on
// first request. Collected on the document's heap; main thread only.

#ifndef ENGINE_DOM_NODES_DOCUMENT_FONT_TEXT_CACHE_H_
#define ENGINE_DOM_NODES_DOCUMENT_FONT_TEXT_CACHE_H_

#include "engine/heap/gc_trace_traits.h"

namespace engine {

class DocumentFontTextCache : public GcMixin {
 public:
  // Forgets every font text; the document calls it when it stops being visible.
  virtual void PruneAll() = 0;

 protected:
  ~DocumentFontTextCache() = default;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_FONT_TEXT_CACHE_H_
