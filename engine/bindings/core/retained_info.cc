/*
 * Hashes a record by its address, matching its identity-only equivalence.
 */
#include "engine/bindings/core/retained_info.h"

#include "engine/heap/hash_functions.h"

namespace engine {

uint32_t GroupRetainedInfo::GetHash() { return HashInt64(reinterpret_cast<uintptr_t>(this)); }

}  // namespace engine
