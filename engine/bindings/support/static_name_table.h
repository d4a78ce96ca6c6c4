// Static name tables: the engine's fixed vocabularies (event type names, the tag and attribute
// names of a namespace) as process-wide arrays of interned strings in table order, made once from
// the generated rows of static_name_data.h. Code compares against them by record.
//
//   engine::InitializeStaticNameTables();                      // once, at engine start-up
//   if (type.record() == engine::EventNames()[engine::kErrorEventName].record()) ...
//   const engine::StaticQualifiedName& math = engine::MathTagNames()[0];
//
// Each name is a never-freed string record interned on the initialising thread; a text interned
// there earlier (from parsed text, say) keeps its record, which the array then shares. Start-up
// initialisation runs on the main thread before any name is used and later calls do nothing; the
// lazily made set is made on the main thread on its first use. The arrays are never freed.

#ifndef ENGINE_BINDINGS_SUPPORT_STATIC_NAME_TABLE_H_
#define ENGINE_BINDINGS_SUPPORT_STATIC_NAME_TABLE_H_

#include <stddef.h>

#include "engine/bindings/support/static_name_data.h"
#include "engine/heap/ref_string.h"

namespace engine {

// A qualified name made from a table: no prefix, the local name, the namespace (null for
// attributes).
struct StaticQualifiedName {
  RefString prefix;
  RefString local_name;
  RefString namespace_uri;
};

// Positions in EventNames(), in table order.
enum EventNameIndex : size_t {
  kErrorEventName = 0,
  kLoadEventName = 1,
  kMessageEventName = 2,
  kRejectionHandledEventName = 3,
  kUnhandledRejectionEventName = 4,
};

// The interned string of one row: a never-freed record carrying the row's hash, or the record
// already interned for the same text (with a reference added).
RefString MakeStaticName(const StaticNameEntry& entry);

// Fills `out[0]` to `out[count - 1]` with the interned strings of `entries`.
void InitializeStaticNameSet(const StaticNameEntry* entries, size_t count, RefString* out);

// Makes the interned namespace name into `*namespace_name` and, for each entry in order, its
// interned local name into `local_names`, a tag qualified name into the next slot of `tags` when
// the entry is a tag name and an attribute qualified name into the next slot of `attributes` when
// it is an attribute name. The arrays must be large enough.
void InitializeQualifiedNameSet(const StaticNameEntry* entries, size_t count,
                                const char* namespace_uri, RefString* namespace_name,
                                RefString* local_names, StaticQualifiedName* tags,
                                StaticQualifiedName* attributes);

// Makes every start-up set (see above).
void InitializeStaticNameTables();

// The sets; valid after InitializeStaticNameTables (LazyEventNames: always).
const RefString* EventNames();
const RefString* LazyEventNames();
const RefString& MathNamespaceName();
const RefString* MathLocalNames();
const StaticQualifiedName* MathTagNames();
size_t MathTagNameCount();
const StaticQualifiedName* MathAttributeNames();
size_t MathAttributeNameCount();

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_STATIC_NAME_TABLE_H_
