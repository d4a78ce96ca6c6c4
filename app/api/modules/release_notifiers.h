// Release notifiers: tell the other end of a page's channel that a script object it refers to by
// an id has been collected.
//
//   // main process: the page of `view` hears of `object`'s collection
//   app::PageViewReleaseNotifier::Watch(isolate, object, 7, view);
//   // page process: the main process hears through the frame whose script runs now
//   app::CurrentFrameReleaseNotifier::Watch(isolate, object, 7);
//
// PageViewReleaseNotifier sends ChannelDeliverMessage (not to all frames) on
// kReleasedInMainChannel with the arguments [id] to the view's page. It observes the view's
// contents and goes without sending anything when the contents is destroyed first.
// CurrentFrameReleaseNotifier keeps the routing id of the frame of the script running at its
// creation (kNoFrameRoutingId without one) and sends ChannelMessage on kReleasedInPageChannel
// with [kReleasedInPageNotice, id] through that frame, found again by its id at collection time;
// a frame that has gone, or none, sends nothing. Both own themselves (CollectedObjectWatcher) and
// live on the script engine's thread: the main thread of their process.

#ifndef APP_API_MODULES_RELEASE_NOTIFIERS_H_
#define APP_API_MODULES_RELEASE_NOTIFIERS_H_

#include <stdint.h>

#include <string_view>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/modules/collected_object_watcher.h"
#include "runtime_base/page/page_contents.h"

namespace runtime_base {
class HostedPageContents;
}

namespace app {

// The channel the page hears the main process's collections on.
inline constexpr char kReleasedInMainChannel[] = "kiln:main-process-object-collected";
// The channel and the first argument the main process hears a page's collections with.
inline constexpr char kReleasedInPageChannel[] = "kiln:remote";
inline constexpr char kReleasedInPageNotice[] = "page-object-collected-notice";
inline constexpr int32_t kNoFrameRoutingId = -2;

static_assert(std::string_view(kReleasedInMainChannel).size() == 34);
static_assert(std::string_view(kReleasedInPageChannel).size() == 11);
static_assert(std::string_view(kReleasedInPageNotice).size() == 28);

class PageViewReleaseNotifier final : public CollectedObjectWatcher,
                                      private runtime_base::PageContentsObserver {
 public:
  // Watches `object` for the page of `contents` (null: the notifier never sends and goes with
  // the object).
  static void Watch(v8::Isolate* isolate, v8::Local<v8::Object> object, int32_t id,
                    runtime_base::HostedPageContents* contents);

  void OnObjectCollected() override;

 private:
  PageViewReleaseNotifier(v8::Isolate* isolate, v8::Local<v8::Object> object, int32_t id,
                          runtime_base::HostedPageContents* contents);
  ~PageViewReleaseNotifier() override;

  void OnContentsDestroyed() override;
  void StopObserving();

  runtime_base::HostedPageContents* contents_;
  const int32_t id_;
};

class CurrentFrameReleaseNotifier final : public CollectedObjectWatcher {
 public:
  static void Watch(v8::Isolate* isolate, v8::Local<v8::Object> object, int32_t id);

  void OnObjectCollected() override;

  int32_t frame_routing_id() const { return frame_routing_id_; }

 private:
  CurrentFrameReleaseNotifier(v8::Isolate* isolate, v8::Local<v8::Object> object, int32_t id);
  ~CurrentFrameReleaseNotifier() override = default;

  const int32_t id_;
  const int32_t frame_routing_id_;
};

}  // namespace app

#endif  // APP_API_MODULES_RELEASE_NOTIFIERS_H_
