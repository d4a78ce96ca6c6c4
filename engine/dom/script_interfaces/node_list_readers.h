// Readers for the classes outside the node tree whose wrappers are NodeLists too. The node tree's
// own lists all answer NodeSequence under one record; a class of a higher folder that is a
// NodeList to script (a list fixed when it was made, say) keeps its own record, makes its
// wrappers from the NodeList template (NodeListWrapperRecord().template_getter) and registers a
// reader here, so that one NodeList interface object and prototype serve both: each member looks
// at the holder's record and reads through the reader registered for it.
//
//   const NodeListReader kReader = {&MyList::kWrapperTypeRecord, &MyLength, &MyItem};
//   const NodeListReaderRegistration kRegistration(&kReader);
//
// Registered during static initialisation; read on the main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_NODE_LIST_READERS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_NODE_LIST_READERS_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

struct NodeListReader {
  const WrapperTypeRecord* record;
  uint32_t (*length)(WrappableObject& list);
  // The entry at `index`, or null past the end.
  WrappableObject* (*item)(WrappableObject& list, uint32_t index);
};

struct NodeListReaderRegistration {
  explicit NodeListReaderRegistration(const NodeListReader* reader);
};

// The reader registered for `record`, or null (the node tree's own record has none).
const NodeListReader* FindNodeListReader(const WrapperTypeRecord* record);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_NODE_LIST_READERS_H_
