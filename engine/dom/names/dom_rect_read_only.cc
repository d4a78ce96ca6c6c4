// The wrapper type record of DOMRectReadOnly; its bindings fill in its operations.

#include "engine/dom/names/dom_rect_read_only.h"

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord DomRectReadOnly::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "DOMRectReadOnly", kWrapperClassIdOther << 1};

}  // namespace engine
