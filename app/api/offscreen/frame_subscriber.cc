/*
 * Passes page frames and the outcome of a page save from native code to script functions. For a
 * frame, ShouldCaptureFrame works out a rectangle and asks the view for a copy, and
 * OnFrameDelivered later packs the copied pixels into a script buffer and calls the function with
 * it. The two steps are joined by a callback bound to a weak link. SavePageCompletion is
 * independent: it observes one item, and both of its observer methods end in Report, which
 * destroys the object.
 */
#include "app/api/offscreen/frame_subscriber.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include <node.h>
#include <node_buffer.h>
#include <v8-array-buffer.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/callback/bind.h"
#include "runtime_base/ui/views/display_provider.h"

namespace app {
namespace {

// `extent` cut so that `origin + extent` stays within int32; negative extents become 0.
int32_t ClampExtent(int32_t origin, int64_t extent) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  extent = std::clamp<int64_t>(extent, 0, kMax);
  // With origin 10 and extent 2147483647 the far edge would pass the int32 limit, so the extent
  // becomes 2147483637. An origin of 0 or less cannot push the sum past it, as the extent is
  // already capped.
  if (origin > 0 && origin + extent > kMax) extent = kMax - origin;
  return static_cast<int32_t>(extent);
}

int64_t ScaleUp(int32_t value, double scale) {
  // Rounding up keeps a partly covered last pixel: 3 at scale 1.5 is 4.5 and gives 5. The limit is
  // tested on the double, before the cast, because casting a double that int64 cannot hold is
  // undefined.
  const double scaled = ceil(static_cast<double>(value) * scale);
  return scaled >= 2147483647.0 ? int64_t{2147483647} : static_cast<int64_t>(scaled);
}

}  // namespace

FrameSubscriber::FrameSubscriber(v8::Isolate* isolate, ViewHost* view,
                                 base::RefPtr<ScriptFunctionHolder> callback, bool only_repainted)
    : isolate_(isolate),
      view_(view),
      callback_(std::move(callback)),
      only_repainted_(only_repainted) {}

FrameSubscriber::~FrameSubscriber() = default;

gfx2d::IntRect FrameSubscriber::ComputeCopyRect(const gfx2d::IntRect& area, double scale) {
  int64_t width = area.width, height = area.height;
  if (scale > 1.0) {
    width = ScaleUp(area.width, scale);
    height = ScaleUp(area.height, scale);
  }
  return {area.x, area.y, ClampExtent(area.x, width), ClampExtent(area.y, height)};
}

bool FrameSubscriber::ShouldCaptureFrame(const gfx2d::IntRect& repainted,
                                         base::MonotonicTime present_time) {
  (void)present_time;
  // An empty repaint asks for no copy even when the whole view would be copied.
  if (view_ == nullptr || repainted.width == 0 || repainted.height == 0) return false;
  const gfx2d::IntRect area =
      only_repainted_ ? repainted : gfx2d::IntRect{0, 0, view_->size().width, view_->size().height};
  // A view that is not in a window of ours is shown on the primary display.
  const double scale =
      runtime_base::DisplayProvider::Get()->GetDisplayNearestWindow(nullptr).scale_factor;
  const gfx2d::IntRect copy = ComputeCopyRect(area, scale);
  // The rectangle is bound into the callback, so the script is told the area that was asked for,
  // not one derived from the bitmap.
  view_->CopyFromSurface(
      copy, kFrameColorType,
      base::BindRepeating(&FrameSubscriber::OnFrameDelivered, weak_links_.GetWeakLink(), copy));
  return false;
}

void FrameSubscriber::OnFrameDelivered(const gfx2d::IntRect& rect, const gfx2d::Bitmap& bitmap,
                                       int32_t response) {
  if (response != 0 || bitmap.IsNull() || callback_ == nullptr) return;
  // The handles made for this frame are released on return, so they do not pile up from frame to
  // frame.
  v8::HandleScope scope(isolate_);
  // The buffer is made in the function's own context, where the runtime's buffers live.
  v8::Local<v8::Function> function = callback_->Get();
  v8::Local<v8::Context> context;
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  // Sized from the delivered bitmap itself, in size_t: rows of its width, packed.
  const size_t row_length =
      static_cast<size_t>(bitmap.width()) * static_cast<size_t>(bitmap.info().bytes_per_pixel());
  // For example, 600 pixels of 4 bytes make rows of 2400 bytes, and 400 rows make 960000.
  const size_t length = row_length * static_cast<size_t>(bitmap.height());
  // The runtime's pixel buffer; where no runtime runs (a bare engine), a byte array.
  v8::Local<v8::Object> buffer;
  char* data = nullptr;
  if (node::GetCurrentEnvironment(context) != nullptr) {
    // When the buffer cannot be made, the frame is dropped without a call.
    if (!node::Buffer::New(isolate_, length).ToLocal(&buffer)) return;
    data = node::Buffer::Data(buffer);
  } else {
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return;
    v8::Local<v8::ArrayBuffer> bytes = v8::ArrayBuffer::New(isolate_, length);
    data = static_cast<char*>(bytes->Data());
    buffer = v8::Uint8Array::New(bytes, 0, length);
  }
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    // Rows are copied one by one because the bitmap's rows may be padded, while row y of the
    // buffer starts exactly at y * row_length.
    memcpy(data + static_cast<size_t>(y) * row_length, bitmap.GetRow(y), row_length);
  }
  const GeometryRect script_rect{rect.x, rect.y, rect.width, rect.height};
  v8::Local<v8::Value> arguments[2] = {buffer, RectToScriptObject(isolate_, script_rect)};
  CallScriptFunction(isolate_, function, function, 2, arguments);
}

SavePageCompletion::SavePageCompletion(base::RefPtr<ScriptFunctionHolder> callback,
                                       runtime_base::Item* item)
    : callback_(std::move(callback)) {
  item->AddObserver(this);
}

void SavePageCompletion::OnItemUpdated(runtime_base::Item* item) {
  // Progress updates leave the observer in place; the first update in another state reports, and
  // any state but complete counts as a failure.
  if (item->GetState() == runtime_base::kItemInProgress) return;
  Report(item, item->GetState() == runtime_base::kItemComplete);
}

void SavePageCompletion::OnItemDestroyed(runtime_base::Item* item) { Report(item, false); }

void SavePageCompletion::Report(runtime_base::Item* item, bool complete) {
  // Observing ends before the script runs, so whatever the callback does to the item cannot lead
  // back into this object. The item is not touched after this line.
  item->RemoveObserver(this);
  base::RefPtr<ScriptFunctionHolder> callback = std::move(callback_);
  if (callback != nullptr) {
    v8::Isolate* isolate = callback->isolate();
    RunHeldScriptFunction(isolate, callback, [&] {
      return std::array<v8::Local<v8::Value>, 1>{
          complete ? v8::Local<v8::Value>(v8::Null(isolate))
                   : v8::Local<v8::Value>(MakeErrorKindB(isolate, kSaveFailedMessage))};
    });
  }
  // This has to stay the last statement. The callers return straight after Report and must not use
  // a member once it is back.
  delete this;
}

}  // namespace app
