// EmptyPageClient: the page client of a frame that has no page. Every operation does nothing and
// every answer is neutral, so code may ask a detached frame's client without testing for a page.
//
//   engine::PageClient& client = engine::EmptyPageClient::Instance();
//
// One instance for the process, made on first request and kept until the process ends. It keeps
// no state, so any thread may hold it; its callers are on the main thread.

#ifndef ENGINE_FRAME_EMPTY_PAGE_CLIENT_H_
#define ENGINE_FRAME_EMPTY_PAGE_CLIENT_H_

#include "engine/frame/page_client.h"

namespace engine {

class EmptyPageClient final : public PageClient {
 public:
  static EmptyPageClient& Instance();
};

}  // namespace engine

#endif  // ENGINE_FRAME_EMPTY_PAGE_CLIENT_H_
