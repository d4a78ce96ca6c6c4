// FrameSubscriber: hands every repainted frame of an off-screen page view to a script function
// as a pixel buffer (rows of width x 4 bytes, top row first, packed) with the repainted
// rectangle; and SavePageCompletion: waits for the item of a request to save the page and calls
// the script back once, with null or an error.
//
//   auto subscriber = std::make_unique<app::FrameSubscriber>(isolate, view, callback,
//                                                            /*only_repainted=*/false);
//   view->set_frame_subscriber(subscriber.get());   // callback(buffer, {x, y, width, height})
//   new app::SavePageCompletion(callback, item);      // reports once, then deletes itself
//
// Engine thread (the main thread) only. The subscriber does not own its view and must be taken
// off it before either goes; copies that arrive after the subscriber is gone are dropped.

#ifndef APP_API_OFFSCREEN_FRAME_SUBSCRIBER_H_
#define APP_API_OFFSCREEN_FRAME_SUBSCRIBER_H_

#include <stdint.h>

#include <string>

#include <v8-isolate.h>

#include "app/api/binding/script_function_holder.h"
#include "app/api/offscreen/view_host.h"
#include "base/memory/weak_link.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"
#include "runtime_base/loader/item_manager.h"

namespace app {

class FrameSubscriber final : public ViewFrameSubscriber {
 public:
  // The colour type of the delivered pixels (4 bytes a pixel).
  static constexpr gfx2d::ColorType kFrameColorType = gfx2d::ColorType::kRgb888x;

  FrameSubscriber(v8::Isolate* isolate, ViewHost* view, base::RefPtr<ScriptFunctionHolder> callback,
                  bool only_repainted);
  ~FrameSubscriber() override;

  // Asks the view for a copy of the frame (the visible area, or only the repainted rectangle),
  // scaled up by the display's scale when it is above 1; never takes the frame itself (false).
  bool ShouldCaptureFrame(const gfx2d::IntRect& repainted,
                          base::MonotonicTime present_time) override;
  // A copy came: the callback runs with the pixels and `rect`; a failed copy calls nothing.
  void OnFrameDelivered(const gfx2d::IntRect& rect, const gfx2d::Bitmap& bitmap, int32_t response);

  // The copy rectangle ShouldCaptureFrame asks for at `scale`.
  static gfx2d::IntRect ComputeCopyRect(const gfx2d::IntRect& area, double scale);

 private:
  v8::Isolate* const isolate_;
  ViewHost* const view_;
  base::RefPtr<ScriptFunctionHolder> callback_;
  const bool only_repainted_;
  base::WeakLinkIssuerFor<FrameSubscriber> weak_links_{this};
};

class SavePageCompletion final : public runtime_base::ItemObserver {
 public:
  static constexpr char kSaveFailedMessage[] = "The page could not be saved.";

  // Observes `item` (which must outlive the completion's registration).
  SavePageCompletion(base::RefPtr<ScriptFunctionHolder> callback, runtime_base::Item* item);

  // Once the item is done: the callback runs with null (complete) or an error, and the
  // completion stops observing and deletes itself. Updates in progress call nothing.
  void OnItemUpdated(runtime_base::Item* item) override;
  // An item that goes before it is done reports the error.
  void OnItemDestroyed(runtime_base::Item* item) override;

 private:
  ~SavePageCompletion() override = default;
  void Report(runtime_base::Item* item, bool complete);

  base::RefPtr<ScriptFunctionHolder> callback_;
};

}  // namespace app

#endif  // APP_API_OFFSCREEN_FRAME_SUBSCRIBER_H_
