// UserActivationScope: marks the time the frame's input handling spends on an input event that the
// user made on purpose (a button pressed or released), so that what a page may only do in answer
// to the user (show an element full-screen) can ask whether such an event is being handled.
//
//   {
//     engine::UserActivationScope gesture(frame);     // entered by the input handling
//     ...                                          // listeners run; a request asks:
//     if (engine::UserActivationScope::IsProcessingUserGesture()) ...
//   }
//
// The frame the event is for (and every ancestor) is marked as having seen the user's activation,
// which stays: a request that needs one asks both. Scopes nest; the answer is yes while any is
// open. A scope opened inside an open gesture belongs
// to that gesture and shares its token; otherwise it makes a new token, which work the listeners
// start for later (short timers) keeps. Each thread keeps its own state: main thread only in
// practice.

#ifndef ENGINE_FRAME_USER_ACTIVATION_SCOPE_H_
#define ENGINE_FRAME_USER_ACTIVATION_SCOPE_H_

#include "engine/dom/events/user_gesture_token.h"
#include "engine/frame/frame.h"

namespace engine {

class UserActivationScope {
 public:
  // `frame` may be null (a gesture that no frame receives).
  explicit UserActivationScope(Frame* frame) : gesture_(TokenForNewScope()) {
    if (frame != nullptr) frame->NotifyUserActivation();
  }
  UserActivationScope(const UserActivationScope&) = delete;
  UserActivationScope& operator=(const UserActivationScope&) = delete;

  static bool IsProcessingUserGesture() { return GestureTokenScope::IsProcessingUserGesture(); }
  // Whether a gesture is being handled and `frame` has seen the user's activation.
  static bool IsProcessingUserGestureFor(const Frame* frame) {
    return IsProcessingUserGesture() && frame != nullptr && frame->has_received_user_activation();
  }

 private:
  static base::RefPtr<UserGestureToken> TokenForNewScope() {
    base::RefPtr<UserGestureToken> current = GestureTokenScope::CurrentToken();
    return current != nullptr ? current : UserGestureToken::Create();
  }

  GestureTokenScope gesture_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_USER_ACTIVATION_SCOPE_H_
