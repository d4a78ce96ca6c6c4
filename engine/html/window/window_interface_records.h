// The wrapper type records of every interface of the document engine, in one list that
// tools/list-interface-records writes from the engine's sources at build time: a class whose
// record is defined appears here with it, and nobody keeps the list by hand. The window exposes
// the interface object of each (see window_object_bindings.cc), but for records without an
// interface template and those flagged kWrapperNotExposedOnWindow.
//
//   for (size_t i = 0; i < engine::kEngineInterfaceRecordCount; ++i)
//     Use(engine::kEngineInterfaceRecords[i]->interface_name);
//
// The list is constant data; any thread may read it.

#ifndef ENGINE_HTML_WINDOW_WINDOW_INTERFACE_RECORDS_H_
#define ENGINE_HTML_WINDOW_WINDOW_INTERFACE_RECORDS_H_

#include <stddef.h>

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

extern const WrapperTypeRecord* const kEngineInterfaceRecords[];
extern const size_t kEngineInterfaceRecordCount;

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_INTERFACE_RECORDS_H_
