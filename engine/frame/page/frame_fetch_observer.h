// FrameFetchObserver: hears of the fetches of page frames (their scripts, style sheets, style
// images and fonts) as they leave and as they end, and may hold one back. The inspection layer
// installs one while a page is inspected, so its traffic agents see each request; without one,
// fetches go as they are.
//
//   engine::SetFrameFetchObserver(&observer);   // later: SetFrameFetchObserver(nullptr)
//
// The page frame's request identifiers name the fetches; a fetch the observer holds back fails as
// a load error. Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_FETCH_OBSERVER_H_
#define ENGINE_FRAME_PAGE_FRAME_FETCH_OBSERVER_H_

#include <stdint.h>

#include <string>

#include "runtime_base/page/engine_view.h"

namespace engine {

class InProcessFrame;

class FrameFetchObserver {
 public:
  virtual ~FrameFetchObserver() = default;
  // Before fetch `identifier` of `url` leaves `frame`; false holds it back.
  virtual bool WillFetch(InProcessFrame* frame, uint32_t identifier, const std::string& url) = 0;
  // The fetch ended: `loaded` when the network answered with success and the bytes arrived;
  // `facts` tell what the frame's client knows of the response (a status of 0 when nothing, as
  // for a fetch held back or one that got no response; a 404 comes with no bytes).
  virtual void DidFetch(InProcessFrame* frame, uint32_t identifier, const std::string& url,
                        bool loaded, const std::string& bytes,
                        const runtime_base::FetchResponseFacts& facts) = 0;
};

// The observer of the thread (null: none).
void SetFrameFetchObserver(FrameFetchObserver* observer);
FrameFetchObserver* GetFrameFetchObserver();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_FETCH_OBSERVER_H_
