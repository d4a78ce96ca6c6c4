// The per-thread key state behind GetKeyState (win/desktop/input.h). The message queue tells it of every
// message a thread removes from its queue. Internal to win/.
//
// A thread's state is the asynchronous one (what the injector has left) while its queue holds no
// key or mouse-button message. From the first such message it removes while more are queued, the
// thread keeps a state of its own: the asynchronous one with the queued transitions undone, then
// every removed message applied, until the queue holds no more input. So a window procedure sees
// the keys held when the message it handles was injected.

#ifndef WIN_DESKTOP_INTERNAL_KEY_STATE_H_
#define WIN_DESKTOP_INTERNAL_KEY_STATE_H_

#include "win/desktop/message_queue.h"

namespace win::internal {

// The key (or mouse button) a key or mouse-button message is about and whether it goes down;
// false for every other message.
bool KeyTransitionOf(const MSG& message, UINT* key, bool* down);

// Updates the calling thread's key state from a message it has just removed from its queue;
// other messages than key and mouse-button input change nothing.
void NoteRetrievedMessage(const MSG& message);

}  // namespace win::internal

#endif  // WIN_DESKTOP_INTERNAL_KEY_STATE_H_
