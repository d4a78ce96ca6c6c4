/*
 * Keeps a per-thread chain of open gesture scopes: each saves the current token, installs its own
 * and restores the saved one on closing, so scopes must close in reverse order.
 */
#include "engine/dom/events/user_gesture_token.h"

#include <utility>

namespace engine {
namespace {

// The innermost open scope's token; the scopes hold the references.
thread_local UserGestureToken* g_current_token = nullptr;

}  // namespace

base::RefPtr<UserGestureToken> UserGestureToken::Create() {
  return base::RefPtr<UserGestureToken>(new UserGestureToken());
}

GestureTokenScope::GestureTokenScope(base::RefPtr<UserGestureToken> token)
    : token_(std::move(token)) {
  if (token_ == nullptr) return;
  outer_ = g_current_token;
  g_current_token = token_.get();
}

GestureTokenScope::~GestureTokenScope() {
  // This scope installed nothing; restoring its null outer_ would end an enclosing gesture.
  if (token_ == nullptr) return;
  g_current_token = outer_;
}

bool GestureTokenScope::IsProcessingUserGesture() { return g_current_token != nullptr; }

base::RefPtr<UserGestureToken> GestureTokenScope::CurrentToken() {
  return base::RefPtr<UserGestureToken>(g_current_token);
}

}  // namespace engine
