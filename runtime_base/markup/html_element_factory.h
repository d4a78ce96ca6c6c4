// The HTML element factory by tag name: the HTML layer registers, per tag, the function that
// makes the element of its class; the node tree's element creation asks here first and makes a
// generic HTML element for every tag no class registered.
//
//   runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("img"), &MakeImage);
//   void* element = runtime_base::CreateHtmlElementByTag(name, document, flags);  // or null
//
// Elements are the engine's; this layer sees them and their documents as opaque pointers. The
// table is the thread's (names are its interned records); main thread only.

#ifndef RUNTIME_BASE_MARKUP_HTML_ELEMENT_FACTORY_H_
#define RUNTIME_BASE_MARKUP_HTML_ELEMENT_FACTORY_H_

#include <stdint.h>

#include "runtime_base/markup/markup_text.h"

namespace runtime_base {

// Makes the element of `tag` for `document` with the creation flags, or null.
using HtmlElementFactoryFunction = void* (*)(void* tag_name, void* document, int32_t flags);

// Registers (or, with null, removes) the factory of a tag.
void RegisterHtmlElementFactory(MarkupName local_name, HtmlElementFactoryFunction factory);

// The element the registered factory of `local_name` makes, or null when none is registered.
// `tag_name` is passed through to the factory (the engine's qualified name).
void* CreateHtmlElementByTag(MarkupName local_name, void* tag_name, void* document, int32_t flags);

// A count that changes whenever the thread's table does, so that what a caller derived from the
// table (a tag found to have no factory) can be told stale.
uint64_t HtmlElementFactoryGeneration();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_HTML_ELEMENT_FACTORY_H_
