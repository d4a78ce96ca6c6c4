// UserActivationScope: marks the time the frame's input handling spends on an input event that the
// user made on purpose (a button pressed or released), so that what a page may only do in answer
// to the user (show an element full-screen) can ask whether such an event is being handled.
//
//   {
//     engine::UserActivationScope gesture;            // entered by the input handling
//     ...                                          // listeners run; a request asks:
//     if (engine::UserActivationScope::IsProcessingUserGesture()) ...
//   }
//
// Scopes nest; the answer is yes while any is open. Each thread keeps its own count: main
// thread only in practice.

#ifndef ENGINE_FRAME_INPUT_USER_ACTIVATION_SCOPE_H_
#define ENGINE_FRAME_INPUT_USER_ACTIVATION_SCOPE_H_

#include <stdint.h>

namespace engine {

class UserActivationScope {
 public:
  UserActivationScope() { ++depth_; }
  ~UserActivationScope() { --depth_; }
  UserActivationScope(const UserActivationScope&) = delete;
  UserActivationScope& operator=(const UserActivationScope&) = delete;

  static bool IsProcessingUserGesture() { return depth_ > 0; }

 private:
  static inline thread_local int32_t depth_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_USER_ACTIVATION_SCOPE_H_
