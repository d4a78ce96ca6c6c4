// The page view's capture, frame, drag and save members (an off-screen view's painting and
// frames are in page_view_offscreen.cc).
//
// A capture copies the view's pixels (SizedPageView::CopyBitmap: the frame the page process
// painted last for a view that shows it, the background colour where it painted none) and
// answers in a later task; a frame subscription of a view that is not off-screen receives each
// frame the page process paints, as an off-screen view's does, while it is the latest
// subscription and the view lives; a
// save writes the committed document and the resources it loaded (page_document_saver.h) and
// becomes an item of the session that is done in a later task, its completion answering the script;
// an output goes through the contents' output driver (page_output_driver.h) to a printer of the
// desktop.

#include <math.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>

#include <v8-container.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_loading.h"
#include "app/api/offscreen/frame_subscriber.h"
#include "app/api/page/page_document_saver.h"
#include "app/api/page/page_output_driver.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/windowed_frame_subscription.h"
#include "app/api/printing/output_targets.h"
#include "app/api/session/session_context.h"
#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/loader/item_manager.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/drag_drop.h"
#include "win/desktop/monitors.h"

namespace app {
namespace {

// Calls `holder`'s function with the one argument `make_argument` gives inside its context.
template <typename MakeArgument>
void CallWithArgument(const base::RefPtr<ScriptFunctionHolder>& holder,
                      MakeArgument make_argument) {
  v8::Isolate* isolate = holder->isolate();
  RunHeldScriptFunction(
      isolate, holder, [&] { return std::array<v8::Local<v8::Value>, 1>{make_argument(isolate)}; });
}

v8::Local<v8::Value> ImageObject(v8::Isolate* isolate, const gfx2d::Bitmap& bitmap) {
  v8::Local<v8::Object> image =
      bitmap.IsNull() ? AppImage::CreateEmpty(isolate).first
                      : AppImage::Wrap(isolate, runtime_base::ImageValue::FromBitmap(bitmap)).first;
  if (image.IsEmpty()) return v8::Undefined(isolate);
  return image;
}

// The view's pixels in `area`, scaled to `size` by taking the nearest pixel; outside the view
// transparent. Marked premultiplied, as the engine's surface copies are.
gfx2d::Bitmap CopyViewArea(const runtime_base::SizedPageView& view, GeometryRect area,
                           GeometrySize size) {
  gfx2d::Bitmap bitmap;
  // Sizes come from scripts: copies too large to make answer an empty image.
  constexpr int64_t kLimit = PageViewObject::kMaxCapturePixels;
  if (int64_t{size.width} * size.height > kLimit ||
      int64_t{view.width()} * std::max(view.height(), 0) > kLimit) {
    return gfx2d::Bitmap();
  }
  if (size.width <= 0 || size.height <= 0 ||
      !bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) {
    return gfx2d::Bitmap();
  }
  const std::vector<uint32_t> pixels = view.CopyBitmap();
  for (int32_t y = 0; y < size.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap.GetRow(y));
    const int64_t source_y = area.y + int64_t{y} * area.height / size.height;
    for (int32_t x = 0; x < size.width; ++x) {
      const int64_t source_x = area.x + int64_t{x} * area.width / size.width;
      const bool inside =
          source_x >= 0 && source_y >= 0 && source_x < view.width() && source_y < view.height();
      row[x] = inside ? pixels[source_y * view.width() + source_x] : 0;
    }
  }
  bitmap.SetAlphaType(gfx2d::AlphaType::kPremul);
  return bitmap;
}

// The scale factor of the display that shows the view: a view not in a window is laid out for
// the primary display.
double ViewDisplayScale() {
  win::HMONITOR monitor = win::MonitorFromPoint({0, 0}, win::kMonitorDefaultToPrimary);
  win::UINT dpi_x = win::kDefaultDpi, dpi_y = win::kDefaultDpi;
  if (monitor == nullptr ||
      win::GetDpiForMonitor(monitor, win::kMdtEffectiveDpi, &dpi_x, &dpi_y) != 0) {
    return 1.0;
  }
  return static_cast<double>(dpi_x) / win::kDefaultDpi;
}

// `extent` cut so that `origin + extent` stays within 32 bits; an origin or extent of 0 or
// below is left alone, and a negative extent becomes 0.
int32_t ClampExtent(int32_t origin, int32_t extent) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (origin > 0 && extent > 0 && int64_t{origin} + extent > kMax) {
    extent = static_cast<int32_t>(kMax - origin);
  }
  return std::max(extent, 0);
}

}  // namespace

PageViewObject::CaptureGeometry PageViewObject::ComputeCaptureGeometry(GeometryRect requested,
                                                                       int32_t view_width,
                                                                       int32_t view_height,
                                                                       double scale) {
  CaptureGeometry geometry{requested, {}};
  GeometryRect& area = geometry.area;
  if (area.width == 0 || area.height == 0) {
    area.width = view_width;
    area.height = view_height;
  }
  geometry.size = {area.width, area.height};
  if (scale > kCaptureScaleThreshold) {
    geometry.size = {static_cast<int32_t>(std::min(ceil(area.width * scale), 2147483647.0)),
                     static_cast<int32_t>(std::min(ceil(area.height * scale), 2147483647.0))};
  }
  area.width = ClampExtent(area.x, area.width);
  area.height = ClampExtent(area.y, area.height);
  geometry.size.width = std::max(geometry.size.width, 0);
  geometry.size.height = std::max(geometry.size.height, 0);
  return geometry;
}

void PageViewObject::CapturePage(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  GeometryRect area;
  if (cursor->count() == 2) {
    if (!ScriptObjectToRect(isolate, cursor->PeekNext(), &area)) return (void)cursor->ThrowError();
    cursor->Advance();
  }
  if (cursor->count() != 1 && cursor->count() != 2) {
    if (!cursor->HasNext()) cursor->SetInsufficient();
    return (void)cursor->ThrowError();
  }
  if (!cursor->PeekNext()->IsFunction()) return (void)cursor->ThrowError();
  base::RefPtr<ScriptFunctionHolder> callback =
      ScriptFunctionHolder::Create(isolate, cursor->PeekNext().As<v8::Function>());
  cursor->Advance();
  if (contents_ == nullptr) {
    return CallWithArgument(callback, [](v8::Isolate* i) { return ImageObject(i, {}); });
  }
  runtime_base::SizedPageView* view = contents_->view();
  const CaptureGeometry geometry =
      ComputeCaptureGeometry(area, view->width(), view->height(), ViewDisplayScale());
  gfx2d::Bitmap bitmap = CopyViewArea(*view, geometry.area, geometry.size);
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(
          [](base::RefPtr<ScriptFunctionHolder> callback, gfx2d::Bitmap bitmap) {
            CallWithArgument(callback, [&](v8::Isolate* i) { return ImageObject(i, bitmap); });
          },
          std::move(callback), std::move(bitmap)));
}

WindowedFrameSubscription::WindowedFrameSubscription(v8::Isolate* isolate,
                                                     runtime_base::SizedPageView* view,
                                                     base::RefPtr<ScriptFunctionHolder> callback,
                                                     bool only_repainted)
    : isolate_(isolate),
      view_(view),
      callback_(std::move(callback)),
      only_repainted_(only_repainted) {
  view_->AddPaintedFrameObserver(this);
}

WindowedFrameSubscription::~WindowedFrameSubscription() { view_->RemovePaintedFrameObserver(this); }

void WindowedFrameSubscription::OnPaintedFrame(const gfx2d::IntRect& repainted) {
  if (repainted.width <= 0 || repainted.height <= 0) return;
  const gfx2d::IntRect area =
      only_repainted_ ? repainted : gfx2d::IntRect{0, 0, view_->width(), view_->height()};
  const gfx2d::IntRect copy = FrameSubscriber::ComputeCopyRect(area, ViewDisplayScale());
  gfx2d::Bitmap native =
      CopyViewArea(*view_, {area.x, area.y, area.width, area.height}, {copy.width, copy.height});
  gfx2d::Bitmap pixels;
  if (native.IsNull() || !native.CopyTo(FrameSubscriber::kFrameColorType, &pixels)) return;
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(
                                     [](base::WeakLink<WindowedFrameSubscription> subscription,
                                        gfx2d::IntRect rect, gfx2d::Bitmap bitmap) {
                                       if (!subscription) return;
                                       // Made for this delivery: the callback may end the
                                       // subscription.
                                       FrameSubscriber deliverer(
                                           subscription->isolate_, /*view=*/nullptr,
                                           subscription->callback_, subscription->only_repainted_);
                                       deliverer.OnFrameDelivered(rect, bitmap, 0);
                                     },
                                     weak_links_.GetWeakLink(), copy, std::move(pixels)));
}

void PageViewObject::SubscribeFrames(ArgumentCursor* cursor) {
  bool only_repainted = false;
  if (cursor->HasNext() && cursor->PeekNext()->IsBoolean()) {
    only_repainted = cursor->PeekNext()->IsTrue();
    cursor->Advance();
  }
  if (!cursor->HasNext()) cursor->SetInsufficient();
  if (!cursor->HasNext() || !cursor->PeekNext()->IsFunction()) return (void)cursor->ThrowError();
  base::RefPtr<ScriptFunctionHolder> callback =
      ScriptFunctionHolder::Create(cursor->isolate(), cursor->PeekNext().As<v8::Function>());
  cursor->Advance();
  if (contents_ == nullptr) return;
  if (mode_ == kPageViewOffscreen) {
    return SubscribeOffscreenFrames(std::move(callback), only_repainted);
  }
  windowed_frames_ = std::make_unique<WindowedFrameSubscription>(
      cursor->isolate(), contents_->view(), std::move(callback), only_repainted);
}

void PageViewObject::EndFrameSubscription() {
  if (mode_ == kPageViewOffscreen) return EndOffscreenFrameSubscription();
  // Frames copied for the ended subscription and not yet delivered are dropped.
  windowed_frames_.reset();
}

void PageViewObject::StartDrag(const ScriptDictionary& options) {
  v8::Isolate* isolate = options.isolate();
  std::vector<std::u16string> files;
  v8::Local<v8::Value> value;
  if (options.GetValue(kDragFilesKey, &value)) {
    ScriptArrayToWideStringList(isolate, value, &files);
  } else {
    std::u16string file;
    if (options.GetWideString(kDragFileKey, &file)) files.push_back(std::move(file));
  }
  AppImage::Wrapped icon;
  if (!options.GetValue(kDragIconKey, &value) || !ConvertImageArgument(isolate, value, &icon) ||
      icon.second->image().IsEmpty()) {
    return (void)ThrowErrorKindB(isolate, kDragNoIconMessage);
  }
  if (files.empty()) return (void)ThrowErrorKindB(isolate, kDragNoFileMessage);
  const runtime_base::ImageSize size = icon.second->image().GetSize();
  // A page view is not shown in a window of ours yet, so it has no native view to drag from.
  win::DragFileItems(files, size.width, size.height, nullptr);
}

bool PageViewObject::SavePage(const std::u16string& path_text, const std::string& format_text,
                              ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  const std::optional<PageSaveFormat> format = ParseSaveFormat(format_text);
  if (!format) {
    cursor->ThrowMessage("unknown save format \"" + format_text + "\"");
    return false;
  }
  if (!cursor->HasNext()) cursor->SetInsufficient();
  if (!cursor->HasNext() || !cursor->PeekNext()->IsFunction()) {
    cursor->ThrowError();
    return false;
  }
  base::RefPtr<ScriptFunctionHolder> callback =
      ScriptFunctionHolder::Create(isolate, cursor->PeekNext().As<v8::Function>());
  cursor->Advance();

  // A save that cannot start still answers, with the reason, so no completion is left waiting.
  const base::FilePath path = base::FilePath::FromUtf16(path_text);
  std::string error;
  bool started = false;
  if (!IsSafeSavePath(path)) {
    error = kSaveRefusedPathMessage;
  } else if (contents_ == nullptr || contents_->url().text().empty()) {
    error = "the page has no document to save";
  } else {
    started = true;
    if (!SavePageDocument(path, SaveResourceDirectory(path), *format, contents_->document_bytes(),
                          contents_->loaded_resources(), &error)) {
      error = "the page could not be saved: " + error;
    }
  }
  // A page that was written becomes an item of the session, done in a later task: the item's
  // completion answers the script once (a listener that cancels the item makes it an error).
  if (started && error.empty() && host_ != nullptr && host_->backend() != nullptr) {
    runtime_base::ItemManager* items = host_->backend()->GetItemManager();
    runtime_base::ItemDescription description;
    description.url_chain = {contents_->url()};
    description.path = path;
    description.mime_type = "text/html";
    description.start_time = base::WallTime::Now();
    if (runtime_base::Item* item = items->RestoreItem(description)) {
      new SavePageCompletion(std::move(callback), item);
      runtime_base::PostTaskToThread(
          runtime_base::kHostThreadMain, KILN_FROM_HERE,
          base::BindOnce(
              [](base::WeakLink<runtime_base::ItemManager> items, uint32_t id) {
                runtime_base::Item* item = items ? items->FindItem(id) : nullptr;
                if (item != nullptr && item->GetState() == runtime_base::kItemInterrupted) {
                  item->OnDone(runtime_base::kItemReasonNone, 0, item->GetReceivedBytes());
                }
              },
              items->GetWeakLink(), item->id()));
      return started;
    }
    error = SavePageCompletion::kSaveFailedMessage;
  }
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(
          [](base::RefPtr<ScriptFunctionHolder> callback, std::string error) {
            CallWithArgument(callback, [&](v8::Isolate* i) -> v8::Local<v8::Value> {
              if (error.empty()) return v8::Null(i);
              return MakeErrorKindB(i, error);
            });
          },
          std::move(callback), std::move(error)));
  return started;
}

bool ReadOutputOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                       PageViewObject::OutputOptions* out) {
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  ScriptDictionary options(isolate, value.As<v8::Object>());
  PageViewObject::OutputOptions read;
  options.GetBoolean(PageViewObject::kOutputDirectKey, &read.direct);
  options.GetBoolean(PageViewObject::kOutputBackgroundsKey, &read.with_backgrounds);
  options.GetWideString(PageViewObject::kOutputTargetKey, &read.target);
  *out = std::move(read);
  return true;
}

v8::Local<v8::Object> OutputTargetToScript(v8::Isolate* isolate, const OutputTarget& target) {
  ScriptDictionary record = ScriptDictionary::Create(isolate);
  record.SetString(PageViewObject::kTargetNameKey, target.name);
  record.SetString(PageViewObject::kTargetDisplayTextKey, target.display_text);
  record.SetUnsignedNumber(PageViewObject::kTargetStatusKey, target.status);
  record.SetBoolean(PageViewObject::kTargetPrimaryKey, target.is_primary);
  record.SetStringMap(PageViewObject::kTargetDetailsKey, target.details);
  return record.GetHandle();
}

void PageViewObject::OutputPage(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  OutputOptions options;
  if (cursor->HasNext()) {
    if (!ReadOutputOptions(isolate, cursor->PeekNext(), &options)) {
      return (void)cursor->ThrowError();
    }
    cursor->Advance();
  }
  base::RefPtr<ScriptFunctionHolder> completion;
  if (cursor->count() == 2) {
    if (!cursor->PeekNext()->IsFunction()) return (void)cursor->ThrowError();
    completion = ScriptFunctionHolder::Create(isolate, cursor->PeekNext().As<v8::Function>());
    cursor->Advance();
  }
  PageOutputDriver* driver = PageOutputDriver::Find(contents_);
  if (driver == nullptr) return;
  if (completion != nullptr) driver->set_completion(std::move(completion));
  driver->StartOutput(options.direct, options.with_backgrounds, options.target);
}

v8::Local<v8::Value> PageViewObject::ListOutputTargets(v8::Isolate* isolate) {
  const std::vector<OutputTarget> targets = app::ListOutputTargets();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(targets.size()));
  for (size_t i = 0; i < targets.size(); ++i) {
    if (list->Set(context, static_cast<uint32_t>(i), OutputTargetToScript(isolate, targets[i]))
            .IsNothing()) {
      return v8::Undefined(isolate);
    }
  }
  return list;
}

}  // namespace app
