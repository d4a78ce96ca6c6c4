// The fixed name sets of the engine as generated rows (tools/gen-static-names writes
// static_name_data.cc): each row holds a name's characters, its precomputed plain string hash
// (the hash a RefString record of the text caches) and length, and for qualified-name sets
// whether the name is a tag name, an attribute name or both.
//
//   for (size_t i = 0; i < engine::kEventNameCount; ++i) use(engine::kEventNameEntries[i]);
//
// Constant data: any thread may read it. StaticNameTable turns the rows into interned strings.

#ifndef ENGINE_BINDINGS_SUPPORT_STATIC_NAME_DATA_H_
#define ENGINE_BINDINGS_SUPPORT_STATIC_NAME_DATA_H_

#include <stddef.h>
#include <stdint.h>

namespace engine {

struct StaticNameEntry {
  const char* text;  // `length` 8-bit characters
  uint32_t hash;
  uint8_t length;
  uint8_t is_tag_name;
  uint8_t is_attribute_name;
};

// Event type names, made at start-up.
extern const StaticNameEntry kEventNameEntries[];
extern const size_t kEventNameCount;
// Further event type names, made on the first use of any of them.
extern const StaticNameEntry kLazyEventNameEntries[];
extern const size_t kLazyEventNameCount;
// The tag and attribute names of the mathematical markup namespace.
extern const StaticNameEntry kMathNameEntries[];
extern const size_t kMathNameCount;
extern const char kMathNamespaceUri[];
// The attribute names of the link namespace (href third) and of the namespace-declaration
// namespace (xmlns alone), each with its namespace name.
extern const StaticNameEntry kXLinkNameEntries[];
extern const size_t kXLinkNameCount;
extern const char kXLinkNamespaceUri[];
extern const StaticNameEntry kXmlnsNameEntries[];
extern const size_t kXmlnsNameCount;
extern const char kXmlnsNamespaceUri[];

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_STATIC_NAME_DATA_H_
