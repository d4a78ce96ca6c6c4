// StyleResource: the object a style value that names an outside resource by URL (a referenced
// document, say) creates the first time it is asked for it. The loading layer installs, once at
// start-up, the creator through which every such value makes its resource; without one no value
// gets a resource.
//
//   SetStyleResourceCreator([](const std::string& url, Document& document,
//                              uint32_t flags) -> StyleResource* { ... });
//   StyleResource* resource = CreateStyleResource(url, document, flags);  // null without creator
//
// Resources are collected (made with MakeGarbageCollected) and traced by the value that holds
// them. Main thread.

#ifndef ENGINE_CSS_VALUES_STYLE_RESOURCE_CREATOR_H_
#define ENGINE_CSS_VALUES_STYLE_RESOURCE_CREATOR_H_

#include <stdint.h>

#include <string>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;

class StyleResource {
 public:
  virtual ~StyleResource() = default;
  virtual void Trace(GcTracer* tracer) const {}
};

using StyleResourceCreator = StyleResource* (*)(const std::string& url, Document& document,
                                                uint32_t flags);
// Stores the process-wide creator (null removes it).
void SetStyleResourceCreator(StyleResourceCreator creator);
StyleResourceCreator GetStyleResourceCreator();
// The creator's resource for `url`, or null when no creator is installed.
StyleResource* CreateStyleResource(const std::string& url, Document& document, uint32_t flags);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_STYLE_RESOURCE_CREATOR_H_
