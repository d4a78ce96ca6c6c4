// HTMLCollection's wrapper type record itself, held by the collections' folder and filled in by
// its bindings (engine/bindings/support/wrapper_type_record.h); declared here so that the window's
// list of interface records (engine/html/window_interface_records.h) takes it up. Code that wraps
// collections reaches it through HtmlCollectionWrapperRecord() (engine/dom/names/node_sequence.h).

#ifndef ENGINE_DOM_COLLECTIONS_HTML_COLLECTION_RECORD_H_
#define ENGINE_DOM_COLLECTIONS_HTML_COLLECTION_RECORD_H_

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

extern WrapperTypeRecord kHtmlCollectionRecord;

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_HTML_COLLECTION_RECORD_H_
