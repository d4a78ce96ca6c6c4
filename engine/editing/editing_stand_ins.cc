#include "engine/editing/editing_stand_ins.h"

namespace engine {

std::u16string SerializeNodeSubtree(const Node*, bool, bool) { return u""; }

}  // namespace engine
