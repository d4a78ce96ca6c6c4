#include "app/api/window/page_content_view.h"

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "gfx2d/canvas.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/ui/key_codes.h"
#include "win/desktop/input.h"

namespace app {

namespace {

// The desktop's double-click time and the half size of its double-click rectangle.
constexpr double kDoubleClickSeconds = 0.5;
constexpr int32_t kDoubleClickSlopPixels = 2;

// The part of `frame` the page repainted, as its root pass says: a negative extent counts as 0,
// and the part is cut to the frame and the view.
gfx2d::IntRect RepaintedPart(const FramePass& root, const gfx2d::Bitmap& frame,
                             const runtime_base::SizedPageView& view) {
  const gfx2d::IntRect& damage = root.damage_rect;
  const int64_t right = std::min<int64_t>(int64_t{damage.x} + std::max(damage.width, 0),
                                          std::min(frame.width(), view.width()));
  const int64_t bottom = std::min<int64_t>(int64_t{damage.y} + std::max(damage.height, 0),
                                           std::min(frame.height(), view.height()));
  const int32_t left = std::max(damage.x, 0);
  const int32_t top = std::max(damage.y, 0);
  if (right <= left || bottom <= top) return {};
  return {left, top, static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

}  // namespace

// The frames of one contents, kept with it for all its views: the buffers the page announced,
// the last frame shown and the begin-frame sequence.
class PageFrameStore final : public runtime_base::PageAttachment,
                             private runtime_base::PageFrameMessageHandler {
 public:
  // The store of `contents`, made (and made its frame message handler) when the contents has
  // none and no other handler; null when another handler takes the frames.
  static PageFrameStore* For(runtime_base::HostedPageContents* contents) {
    if (auto* store = static_cast<PageFrameStore*>(contents->GetAttachment(Key()))) {
      return contents->frame_message_handler() == store ? store : nullptr;
    }
    if (contents->frame_message_handler() != nullptr) return nullptr;
    auto owned = std::make_unique<PageFrameStore>(contents);
    PageFrameStore* store = owned.get();
    contents->SetAttachment(Key(), std::move(owned));
    contents->set_frame_message_handler(store);
    return store;
  }

  explicit PageFrameStore(runtime_base::HostedPageContents* contents)
      : contents_(contents), receiver_("page " + std::to_string(contents->routing_id())) {}
  ~PageFrameStore() override {
    for (PageContentView* view : views_) view->store_ = nullptr;
    if (contents_->frame_message_handler() == this) contents_->set_frame_message_handler(nullptr);
  }

  void AddView(PageContentView* view) { views_.push_back(view); }
  void RemoveView(PageContentView* view) { std::erase(views_, view); }

  const gfx2d::Bitmap& frame() const { return frame_; }
  uint64_t NextSequence() { return ++begin_frame_sequence_; }
  // Frames taken from the page, and the number of the last one a view has shown.
  uint64_t frames_taken() const { return frames_taken_; }
  uint64_t last_frame_shown() const { return last_frame_shown_; }
  void set_last_frame_shown(uint64_t frame) { last_frame_shown_ = frame; }
  // The page said it has something new to show and no view has asked since.
  bool frame_wanted() const { return frame_wanted_; }
  void set_frame_wanted(bool wanted) { frame_wanted_ = wanted; }
  // When a view last sent a begin-frame signal.
  base::MonotonicTime last_request() const { return last_request_; }
  void set_last_request(base::MonotonicTime time) { last_request_ = time; }

 private:
  static const void* Key() {
    static const char key = 0;
    return &key;
  }

  void OnPageFrameWanted() override {
    frame_wanted_ = true;
    // Copied: see below.
    const std::vector<PageContentView*> views = views_;
    for (PageContentView* view : views) view->OnPageWantsFrame();
  }

  void OnPageFrameMessage(const runtime_base::HostMessage& message) override {
    if (message.type() == runtime_base::PagePixelBufferMessage::kType) {
      (void)receiver_.AddBuffer(message);  // a refusal is logged; its frames are refused too
      return;
    }
    runtime_base::SizedPageView* page = contents_->view();
    std::optional<PageSurfaceFrame> frame =
        receiver_.ReadFrame(message, {page->width(), page->height()});
    // A frame of the offset alone leaves the pixels as they are.
    if (!frame.has_value() || frame->frame.frame_passes.empty()) return;
    frame_ = std::move(frame->contents);
    // Captures and frame subscriptions read the page's pixels from its view; subscriptions hear
    // of the frame with the part the page repainted (within the frame and the view).
    page->SetPaintedFrame(frame_, RepaintedPart(*frame->frame.frame_passes.back(), frame_, *page));
    ++frames_taken_;
    // Copied: a view told of the frame may not add or remove views, but stays safe if one does.
    const std::vector<PageContentView*> views = views_;
    for (PageContentView* view : views) view->OnStoredFrame();
  }

  runtime_base::HostedPageContents* const contents_;
  PageFrameReceiver receiver_;
  gfx2d::Bitmap frame_;
  uint64_t begin_frame_sequence_ = 0;
  uint64_t frames_taken_ = 0;
  uint64_t last_frame_shown_ = 0;
  bool frame_wanted_ = false;
  base::MonotonicTime last_request_;
  std::vector<PageContentView*> views_;
};

PageContentView::PageContentView(runtime_base::HostedPageContents* contents) : contents_(contents) {
  set_owned_by_client();
  if (contents_ == nullptr) return;
  contents_->view()->AddFrameObserver(this);
  store_ = PageFrameStore::For(contents_);
  if (store_ != nullptr) store_->AddView(this);
}

bool PageContentView::shows_page_frames() const {
  return store_ != nullptr && !store_->frame().IsNull();
}

PageContentView::~PageContentView() { ForgetContents(); }

void PageContentView::ForgetContents() {
  frame_timer_.Stop();
  if (contents_ == nullptr) return;
  contents_->view()->RemoveFrameObserver(this);
  if (store_ != nullptr) store_->RemoveView(this);
  store_ = nullptr;
  contents_ = nullptr;
}

// Note: a frame made while the window is hidden only marks the widget for painting; it paints
// when it shows.
void PageContentView::OnPageFrame() {
  SchedulePaint();
  RequestPageFrame();
}

void PageContentView::Layout() {
  if (contents_ == nullptr) return;
  contents_->view()->Resize(width(), height());
  RequestPageFrame();
}

void PageContentView::RequestPageFrame() {
  // A view outside every widget (one kept aside while another shows the page) asks for nothing.
  if (contents_ == nullptr || store_ == nullptr || GetWidget() == nullptr) return;
  runtime_base::SizedPageView* page = contents_->view();
  if (page->width() <= 0 || page->height() <= 0) return;
  store_->set_frame_wanted(false);
  store_->set_last_request(base::MonotonicTime::Now());
  contents_->Send(std::make_unique<runtime_base::PageBeginFrameMessage>(
      contents_->routing_id(), store_->NextSequence(),
      runtime_base::HostSize{page->width(), page->height()}));
}

void PageContentView::OnPageWantsFrame() {
  if (store_ == nullptr || GetWidget() == nullptr || frame_timer_.IsRunning()) return;
  // At most one request a frame interval: a page that keeps asking is answered at the frame rate.
  const base::Duration since = base::MonotonicTime::Now() - store_->last_request();
  if (since >= kFrameInterval) {
    RequestPageFrame();
    return;
  }
  frame_timer_.Start(
      KILN_FROM_HERE, kFrameInterval - since,
      base::BindRepeating(&PageContentView::RequestPageFrame, weak_links_.GetWeakLink()));
}

void PageContentView::OnStoredFrame() { SchedulePaint(); }

void PageContentView::OnPaint(gfx2d::Canvas* canvas) {
  if (contents_ == nullptr) return;
  // A view painted is in a widget: what the page wanted while no view could ask is asked now.
  if (store_ != nullptr && store_->frame_wanted()) OnPageWantsFrame();
  if (shows_page_frames()) {
    canvas->DrawBitmap(store_->frame(), 0, 0);
    NoteFrameShown();
    return;
  }
  runtime_base::SizedPageView* page = contents_->view();
  std::vector<uint32_t> pixels = page->CopyBitmap();
  const int32_t page_width = page->width();
  const int32_t page_height = page->height();
  if (page_width <= 0 || page_height <= 0 ||
      pixels.size() != static_cast<size_t>(page_width) * static_cast<size_t>(page_height)) {
    return;
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.InstallPixels(gfx2d::ImageInfo::MakeN32Premul(page_width, page_height), pixels.data(),
                            static_cast<uint64_t>(page_width) * 4, nullptr, nullptr)) {
    return;
  }
  canvas->DrawBitmap(bitmap, 0, 0);
}

void PageContentView::NoteFrameShown() {
  if (store_->frames_taken() == store_->last_frame_shown()) return;
  store_->set_last_frame_shown(store_->frames_taken());
  // Told once the widget's paint is over, so the frame is on the window's surface and whoever
  // hears of it may change the window or the view without reentering the paint.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&PageContentView::ReportFrameShown, weak_links_.GetWeakLink()));
}

void PageContentView::ReportFrameShown() {
  if (contents_ != nullptr) contents_->NotifyFrameShown();
}

bool PageContentView::OnMousePressed(const runtime_base::UiPoint& point) {
  if (contents_ == nullptr) return false;
  pressed_ = true;
  // A press within the double-click time of the last one and within the double-click
  // rectangle around it counts on (2 a double click, 3 a triple click, ...).
  const double now = runtime_base::CurrentInputTimeStamp();
  const bool continues = click_count_ > 0 && now - last_press_time_ <= kDoubleClickSeconds &&
                         std::abs(point.x - last_press_point_.x) <= kDoubleClickSlopPixels &&
                         std::abs(point.y - last_press_point_.y) <= kDoubleClickSlopPixels;
  click_count_ = continues ? click_count_ + 1 : 1;
  last_press_point_ = point;
  last_press_time_ = now;
  int32_t modifiers = runtime_base::kModifierLeftButton;
  if ((win::GetKeyState(win::kVkShift) & 0x8000) != 0) modifiers |= runtime_base::kModifierShift;
  RouteMouse(runtime_base::kInputButtonDown, point, runtime_base::kMouseButtonLeft, modifiers,
             click_count_);
  return true;
}

void PageContentView::OnMouseMoved(const runtime_base::UiPoint& point) {
  // A move with the primary button down names it, as the page's pressed-move handling expects.
  RouteMouse(runtime_base::kInputPointerMove, point,
             pressed_ ? runtime_base::kMouseButtonLeft : runtime_base::kMouseButtonNone,
             pressed_ ? runtime_base::kModifierLeftButton : 0, /*click_count=*/0);
}

void PageContentView::OnMouseReleased(const runtime_base::UiPoint& point, int32_t button_flags) {
  int32_t button = runtime_base::kMouseButtonLeft;
  if ((button_flags & kMiddleMouseButton) != 0) button = runtime_base::kMouseButtonMiddle;
  if ((button_flags & kRightMouseButton) != 0) button = runtime_base::kMouseButtonRight;
  pressed_ = false;
  RouteMouse(runtime_base::kInputButtonUp, point, button, 0,
             button == runtime_base::kMouseButtonLeft ? std::max(click_count_, 1) : 1);
}

bool PageContentView::OnKeyMessage(uint32_t message, uint64_t key) {
  if (contents_ == nullptr) return false;
  runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
  int32_t modifiers = 0;
  if ((win::GetKeyState(win::kVkShift) & 0x8000) != 0) modifiers |= runtime_base::kModifierShift;
  if ((win::GetKeyState(win::kVkControl) & 0x8000) != 0) {
    modifiers |= runtime_base::kModifierControl;
  }
  if ((win::GetKeyState(win::kVkMenu) & 0x8000) != 0) modifiers |= runtime_base::kModifierAlt;
  record.header.modifiers = modifiers;
  if (message == win::kWmChar) {
    // A character: its UTF-16 unit is the text.
    record.header.kind = runtime_base::kInputCharacter;
    record.text[0] = static_cast<char16_t>(key & 0xFFFF);
    record.unmodified_text[0] = record.text[0];
    // A printable character is its own key value, so its keypress names the key it typed.
    // FIXME: characters outside printable ASCII carry no key value until key values take text.
    if (record.text[0] >= 0x20 && record.text[0] < 0x7F) record.key_value = record.text[0];
  } else {
    record.header.kind =
        message == win::kWmKeyUp ? runtime_base::kInputKeyRelease : runtime_base::kInputRawKeyDown;
    const uint16_t key_code = static_cast<uint16_t>(key & 0xFFFF);
    record.key_code = key_code;
    record.native_key_code = key_code;
    record.physical_key = runtime_base::PhysicalKeyFromKeyCode(key_code);
    int32_t value = 0;
    if (runtime_base::KeyValueFromPhysicalKey(
            record.physical_key, runtime_base::ModifiersToNativeFlags(modifiers), &value)) {
      record.key_value = value;
    }
  }
  contents_->view()->RouteKeyboardEvent(record);
  return true;
}

bool PageContentView::OnMouseWheel(const runtime_base::UiPoint& point, int32_t delta,
                                   int32_t key_state) {
  // A notch is 120; the record's deltas are positive away from the user, as the notches are.
  return RouteWheel(point, 0.0f, static_cast<float>(delta) / 120.0f, key_state);
}

bool PageContentView::OnMouseHorizontalWheel(const runtime_base::UiPoint& point, int32_t delta,
                                             int32_t key_state) {
  // A tilt to the right scrolls right: the record's horizontal deltas are positive to the left.
  return RouteWheel(point, -static_cast<float>(delta) / 120.0f, 0.0f, key_state);
}

bool PageContentView::RouteWheel(const runtime_base::UiPoint& point, float ticks_x, float ticks_y,
                                 int32_t key_state) {
  if (contents_ == nullptr) return false;
  int32_t modifiers = 0;
  if ((key_state & kWheelKeyShift) != 0) modifiers |= runtime_base::kModifierShift;
  if ((key_state & kWheelKeyControl) != 0) modifiers |= runtime_base::kModifierControl;
  runtime_base::UiRect screen = GetBoundsInScreen();
  runtime_base::WheelEventRecord record = runtime_base::MakeWheelEventRecord();
  record.mouse = runtime_base::MakeNativeMouseInput(
      runtime_base::kInputWheel, static_cast<float>(point.x), static_cast<float>(point.y),
      static_cast<float>(screen.x + point.x), static_cast<float>(screen.y + point.y),
      runtime_base::kMouseButtonNone, /*click_count=*/0, modifiers,
      runtime_base::CurrentInputTimeStamp());
  record.mouse.header.size = sizeof(runtime_base::WheelEventRecord);
  record.ticks_x = ticks_x;
  record.ticks_y = ticks_y;
  record.delta_x = ticks_x * kPixelsPerWheelNotch;
  record.delta_y = ticks_y * kPixelsPerWheelNotch;
  contents_->view()->RouteWheelEvent(record, runtime_base::InputLatencyRecord());
  return true;
}

bool PageContentView::OnTouch(TouchPhase phase, uint32_t touch_id,
                              const runtime_base::UiPoint& point, bool /*primary*/) {
  if (contents_ == nullptr) return false;
  auto found = touches_.find(touch_id);
  if (phase == TouchPhase::kDown) {
    // A finger already down goes down again as the same finger (its lifting never came here);
    // a new one finds no room once kMaxTouchPoints are down.
    if (found == touches_.end() && touches_.size() >= runtime_base::kMaxTouchPoints) return false;
  } else if (found == touches_.end()) {
    return false;
  }
  runtime_base::UiRect screen = GetBoundsInScreen();
  runtime_base::TouchPointRecord& finger = touches_[touch_id];
  finger.id = static_cast<int32_t>(touch_id);
  finger.x = static_cast<float>(point.x);
  finger.y = static_cast<float>(point.y);
  finger.screen_x = static_cast<float>(screen.x + point.x);
  finger.screen_y = static_cast<float>(screen.y + point.y);
  // The desktop reports no contact size: a finger's is taken as a small round one.
  finger.radius_x = finger.radius_y = 1.0f;
  runtime_base::TouchEventRecord record = runtime_base::MakeTouchEventRecord();
  switch (phase) {
    case TouchPhase::kDown:
      record.header.kind = runtime_base::kInputTouchBegin;
      break;
    case TouchPhase::kMove:
      record.header.kind = runtime_base::kInputTouchMove;
      break;
    case TouchPhase::kUp:
      record.header.kind = runtime_base::kInputTouchFinish;
      break;
  }
  // The page decides which finger is primary; every finger but the changed one stands still.
  for (const auto& [id, other] : touches_) {
    runtime_base::TouchPointRecord& entry = record.touch_points[record.touch_point_count++];
    entry = other;
    entry.state = runtime_base::kTouchPointStationary;
    if (id != touch_id) continue;
    entry.state = phase == TouchPhase::kDown   ? runtime_base::kTouchPointPressed
                  : phase == TouchPhase::kMove ? runtime_base::kTouchPointMoved
                                               : runtime_base::kTouchPointReleased;
  }
  record.unique_touch_event_id = ++last_touch_record_id_;
  if (phase == TouchPhase::kUp) touches_.erase(touch_id);
  contents_->view()->RouteTouchEvent(record);
  return true;
}

void PageContentView::RouteMouse(int32_t kind, const runtime_base::UiPoint& point, int32_t button,
                                 int32_t modifiers, int32_t click_count) {
  if (contents_ == nullptr) return;
  runtime_base::UiRect screen = GetBoundsInScreen();
  runtime_base::MouseEventRecord record = runtime_base::MakeNativeMouseInput(
      kind, static_cast<float>(point.x), static_cast<float>(point.y),
      static_cast<float>(screen.x + point.x), static_cast<float>(screen.y + point.y), button,
      click_count, modifiers, runtime_base::CurrentInputTimeStamp());
  contents_->view()->RouteMouseEvent(record, runtime_base::InputLatencyRecord());
}

}  // namespace app
