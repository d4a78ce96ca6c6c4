// FrameLoadRequest: what a navigation of a frame asks for, as handed to a frame client that
// carries it out elsewhere (a proxy frame's client): the URL, the request's mode fields, the
// origin that asks, whether it replaces the current history entry, whether a user's gesture was
// being processed, the load type, and, for a form's POST, the method, body and content type.
//
//   engine::FrameLoadRequest request;
//   request.url = "https://b.example/";
//   proxy->NavigateWithRequest(request);
//
// A plain value; main thread only.

#ifndef ENGINE_FRAME_FRAME_LOAD_REQUEST_H_
#define ENGINE_FRAME_FRAME_LOAD_REQUEST_H_

#include <stdint.h>

#include <string>

#include "engine/html/frame_load_types.h"

namespace engine {

// The request modes a navigation's request carries.
inline constexpr int32_t kNavigateRequestMode = 4;
inline constexpr int32_t kIncludeCredentialsMode = 2;
inline constexpr int32_t kManualRedirectMode = 2;

struct FrameLoadRequest {
  std::string url;
  int32_t request_mode = kNavigateRequestMode;
  int32_t credentials_mode = kIncludeCredentialsMode;
  int32_t redirect_mode = kManualRedirectMode;
  // The origin of the document that asks, as text (empty when none is known).
  std::string requestor_origin;
  bool replace_current_item = false;
  bool has_user_gesture = false;
  int32_t load_type = kFrameLoadStandard;
  // "GET" unless a form posts.
  std::string method = "GET";
  std::string body;
  std::string content_type;
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_LOAD_REQUEST_H_
