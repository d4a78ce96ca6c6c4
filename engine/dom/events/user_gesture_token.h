// UserGestureToken and GestureTokenScope: one gesture the user made on purpose (a button pressed or
// released), and the stretch of work done in its answer. While a scope is open, what a page may
// only do in answer to the user (show an element full-screen) is allowed; work that a gesture
// starts for later (a short timer set from a click listener) keeps the gesture's token and opens a
// scope with it when it runs.
//
//   {
//     engine::GestureTokenScope gesture(engine::UserGestureToken::Create());   // input handling
//     base::RefPtr<engine::UserGestureToken> kept = engine::GestureTokenScope::CurrentToken();
//   }
//   {
//     engine::GestureTokenScope again(std::move(kept));       // later: the same gesture again
//     if (engine::GestureTokenScope::IsProcessingUserGesture()) ...
//   }
//
// Scopes nest; the innermost open scope's token is the current one. A scope made with a null
// token opens nothing, so a caller can pass on "no gesture" as it stands. Each thread keeps its
// own current token: main thread only in practice.

#ifndef ENGINE_DOM_EVENTS_USER_GESTURE_TOKEN_H_
#define ENGINE_DOM_EVENTS_USER_GESTURE_TOKEN_H_

#include "base/memory/ref_counted_object.h"

namespace engine {

class UserGestureToken final : public base::RefCountedObject {
 public:
  static base::RefPtr<UserGestureToken> Create();

 private:
  UserGestureToken() = default;
};

// Makes a gesture's token the current one while open. It holds the token only: the frame's input
// handling opens one through UserActivationScope (engine/frame/user_activation_scope.h),
// which also marks the frame as activated by the user.
class GestureTokenScope {
 public:
  // Opens a scope with `token` (null: none).
  explicit GestureTokenScope(base::RefPtr<UserGestureToken> token);
  ~GestureTokenScope();
  GestureTokenScope(const GestureTokenScope&) = delete;
  GestureTokenScope& operator=(const GestureTokenScope&) = delete;

  static bool IsProcessingUserGesture();
  // The innermost open scope's token, with a new reference; null outside any scope.
  static base::RefPtr<UserGestureToken> CurrentToken();

 private:
  base::RefPtr<UserGestureToken> token_;
  UserGestureToken* outer_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_USER_GESTURE_TOKEN_H_
