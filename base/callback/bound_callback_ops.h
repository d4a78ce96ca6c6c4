// The generic operations on bound-callback handles that every bind site shares.
//
// A handle is one word: a pointer to a BoundCallbackState (base/callback/bound_callback_state.h)
// that owns one reference, or null for an empty callback. These operations work on such words; most
// code uses the owning handle class base::BoundCallback, which is built on them.
//
//   base::BoundCallbackState* copy;
//   base::CopyBoundCallback(&copy, &original);   // one more reference
//   base::ReleaseBoundCallback(&copy);           // the destroy entry runs if that was the last one
//   copy = nullptr;                             // releasing does not clear the word
//
// Any thread may use them: the count is changed only by atomic read-modify-write, and the destroy
// entry runs on the thread that drops the last reference. One word must not be used by two
// threads at once.

#ifndef BASE_CALLBACK_BOUND_CALLBACK_OPS_H_
#define BASE_CALLBACK_BOUND_CALLBACK_OPS_H_

#include <stdint.h>

#include "base/callback/bound_callback_state.h"

namespace base {

// Stores a newly built state (count already 1) in the handle word without adding a reference.
// A null state gives an empty handle.
void AdoptBoundCallbackState(BoundCallbackState** handle, BoundCallbackState* state);

// Copy construction: `destination` is treated as uninitialised (what it held is not released),
// then refers to the source's state with one added reference. An empty source gives an empty
// destination and touches no count.
void CopyBoundCallback(BoundCallbackState** destination, BoundCallbackState* const* source);

// Releases the handle's reference: when the handle is not empty, decrements the count and, when
// the previous count was 1, runs the state's destroy entry with the state. The word itself is not
// cleared: the caller must clear or drop it, since a second release could act on a destroyed
// state.
void ReleaseBoundCallback(BoundCallbackState* const* handle);

// The same release, answering the count before the decrement (0 for an empty handle).
int64_t ReleaseBoundCallbackWithCount(BoundCallbackState* const* handle);

}  // namespace base

#endif  // BASE_CALLBACK_BOUND_CALLBACK_OPS_H_
