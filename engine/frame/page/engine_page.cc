#include "engine/frame/page/engine_page.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_view_parts.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/host_touch_event.h"
#include "engine/frame/page.h"
#include "engine/frame/page/embedded_frame_box.h"
#include "engine/frame/page/frame_fetch_observer.h"
#include "engine/frame/page/frame_set_box.h"
#include "engine/frame/page/frame_set_element.h"
#include "engine/frame/page/image_document.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/frame/page/object_element.h"
#include "engine/frame/page/select_list_popup.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/html/elements/meta_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_media_support.h"
#include "engine/html/window_object.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/text_layout_node.h"
#include "gfx2d/picture.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/media/data_url.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/text/text_encoding.h"
#include "runtime_base/ui/recorded_document.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// The colour under a page's documents until they say otherwise.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

}  // namespace

namespace {
thread_local FrameFetchObserver* g_frame_fetch_observer = nullptr;
}  // namespace

void SetFrameFetchObserver(FrameFetchObserver* observer) { g_frame_fetch_observer = observer; }
FrameFetchObserver* GetFrameFetchObserver() { return g_frame_fetch_observer; }
namespace {

v8::Isolate* g_isolate = nullptr;

// The page frame of each local frame that has one.
std::map<const InProcessFrame*, EnginePageFrame*>& PageFrames() {
  static std::map<const InProcessFrame*, EnginePageFrame*> frames;
  return frames;
}

runtime_base::EngineView* MakeEnginePageView(runtime_base::EngineViewClient* client) {
  KILN_CHECK(g_isolate != nullptr, "engine pages were installed without an isolate");
  return new EnginePageView(g_isolate, client);
}

// The kind of settings change that makes a page answer its media queries afresh
// (Page::SettingChanged).
constexpr SettingChangeKind kMediaValuesChange = 8;

std::u16string ToUtf16(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

bool IsAsciiSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::u16string CollapseWhiteSpace(const std::u16string& text) {
  std::u16string out;
  bool pending_space = false;
  for (char16_t c : text) {
    if (IsAsciiSpace(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(u' ');
    pending_space = false;
    out.push_back(c);
  }
  return out;
}

bool IsNamed(const Node* node, const char* name) {
  return node->IsElementNode() &&
         static_cast<const Element*>(node)->localName().string().EqualsCString(name);
}

// The types whose bytes are parsed as HTML markup; every other type gets the document class the
// document factory gives it (XHTML is an XML class).
bool IsMarkupType(const std::string& mime_type) {
  return mime_type.empty() || mime_type == "text/html";
}

// The types whose documents are XML documents, built by the XML builder.
bool IsXmlType(const std::string& mime_type) {
  return mime_type == "application/xml" || mime_type == "text/xml";
}

// The title element: once the parser finished it, the page's title is known before the scripts
// after it run; after that, every change a script makes to its text, and its insertion into or
// removal from the document, tells the page's title again.
class TitleElement final : public HtmlElement {
 public:
  TitleElement(QualifiedName* tag, Document* document, bool made_by_parser)
      : HtmlElement(tag, document), children_parsed_(!made_by_parser) {}

  void FinishParsingChildren() override {
    HtmlElement::FinishParsingChildren();
    children_parsed_ = true;
    if (EnginePageFrame* frame = FrameOfOwnDocument()) frame->ReportTitle();
  }
  void ChildrenChanged(const ChildrenChangeRecord& change) override {
    HtmlElement::ChildrenChanged(change);
    if (children_parsed_ && IsConnected()) ScheduleTitleReport();
  }
  int32_t InsertedInto(ParentNode* insertion_point) override {
    int32_t answer = HtmlElement::InsertedInto(insertion_point);
    if (children_parsed_ && IsConnected()) ScheduleTitleReport();
    return answer;
  }
  void RemovedFrom(ParentNode* insertion_point) override {
    HtmlElement::RemovedFrom(insertion_point);
    if (children_parsed_ && insertion_point->IsConnected()) ScheduleTitleReport();
  }

 private:
  // The page frame showing the element's document; only that document tells its title.
  EnginePageFrame* FrameOfOwnDocument() {
    Document* owner = document();
    EnginePageFrame* frame =
        owner != nullptr ? EnginePageFrame::FromInProcessFrame(owner->frame()) : nullptr;
    return frame != nullptr && owner->frame()->document() == owner ? frame : nullptr;
  }
  void ScheduleTitleReport() {
    if (EnginePageFrame* frame = FrameOfOwnDocument()) frame->ScheduleTitleReport();
  }

  bool children_parsed_;
};

void* MakeTitleElement(void* tag_name, void* document, int32_t flags) {
  return MakeNode<TitleElement>(static_cast<QualifiedName*>(tag_name),
                                static_cast<Document*>(document), (flags & kCreatedByParser) != 0);
}

void RegisterElement(const char16_t* tag, runtime_base::HtmlElementFactoryFunction factory) {
  runtime_base::MarkupName name = runtime_base::InternMarkupName(
      tag, static_cast<uint32_t>(std::char_traits<char16_t>::length(tag)));
  runtime_base::RegisterHtmlElementFactory(name, factory);
}

void RegisterPageElements(bool on) {
  RegisterElement(u"iframe", on ? &MakePageFrameElement : nullptr);
  RegisterElement(u"frame", on ? &MakePageFrameElement : nullptr);
  RegisterElement(u"frameset", on ? &MakeFrameSetElement : nullptr);
  RegisterElement(u"title", on ? &MakeTitleElement : nullptr);
  RegisterElement(u"object", on ? &MakeObjectElement : nullptr);
  RegisterElement(u"embed", on ? &MakeEmbedElement : nullptr);
}

}  // namespace

void InstallEnginePages(v8::Isolate* isolate) {
  g_isolate = isolate;
  RegisterPageElements(isolate != nullptr);
  if (isolate != nullptr) {
    InstallFrameSetBoxes();
    InstallEmbeddedFrameBoxes();
  }
  runtime_base::SetEngineViewFactory(isolate != nullptr ? &MakeEnginePageView : nullptr);
  // Menu-list selects of the pages open their lists over the page's view.
  thread_local SelectListPopupFactory select_lists;
  SetSelectPopupFactory(isolate != nullptr ? &select_lists : nullptr);
}

// --- EnginePageView ---

EnginePageView::EnginePageView(v8::Isolate* isolate, runtime_base::EngineViewClient* client)
    : isolate_(isolate), client_(client) {}

EnginePageView::~EnginePageView() = default;

runtime_base::EngineFrame* EnginePageView::MainFrame() { return main_frame_.get(); }

runtime_base::EngineFrame* EnginePageView::CreateMainFrame(
    runtime_base::EngineFrameClient* client) {
  KILN_CHECK(main_frame_ == nullptr, "a view has one main frame");
  main_frame_ = std::make_unique<EnginePageFrame>(this, nullptr, client, nullptr);
  ApplyPreferencesToPage();
  // A page made while its view is hidden starts hidden (no document hears a change yet).
  if (page_hidden_) SetPageHidden(true);
  return main_frame_.get();
}

void EnginePageView::ApplyPreferences(const runtime_base::EnginePreferences& preferences) {
  preferences_ = preferences;
  ApplyPreferencesToPage();
}

void EnginePageView::ApplyPreferencesToPage() {
  InProcessFrame* frame = main_frame_ != nullptr ? main_frame_->in_process_frame() : nullptr;
  PageSettings* settings = frame != nullptr ? frame->GetSettings() : nullptr;
  if (settings == nullptr) return;
  settings->SetScriptEnabled(preferences_.scripts_enabled);
  settings->SetHyperlinkAuditingEnabled(preferences_.hyperlink_auditing);
  // Sizes out of range are the engine's usual ones; the style layer reads the rest as given.
  auto size = [](int32_t pixels) { return pixels > 0 && pixels <= 1000 ? pixels : 0; };
  settings->SetDefaultFontSize(size(preferences_.default_font_size));
  settings->SetDefaultFixedFontSize(size(preferences_.default_fixed_font_size));
  settings->SetMinimumFontSize(size(preferences_.minimum_font_size));
  auto family = [](const std::string& name) {
    RefString text;
    if (!name.empty()) MakeRefStringFromUtf8(&text, name.data(), name.size());
    return text;
  };
  settings->SetStandardFontFamily(family(preferences_.standard_font_family));
  settings->SetSerifFontFamily(family(preferences_.serif_font_family));
  settings->SetSansSerifFontFamily(family(preferences_.sans_serif_font_family));
  settings->SetFixedFontFamily(family(preferences_.fixed_font_family));
  settings->SetCursiveFontFamily(family(preferences_.cursive_font_family));
  settings->SetFantasyFontFamily(family(preferences_.fantasy_font_family));
}

void EnginePageView::ScreenChanged(float device_scale_factor) {
  if (!std::isfinite(device_scale_factor) || device_scale_factor <= 0) return;
  device_scale_factor_ = device_scale_factor;
  InProcessFrame* frame = main_frame_ != nullptr ? main_frame_->in_process_frame() : nullptr;
  if (frame == nullptr) return;
  frame->set_device_scale_factor(device_scale_factor);
  // The resolution and the device sizes media queries read come from the screen.
  if (frame->page() != nullptr) frame->page()->SettingChanged(kMediaValuesChange);
  NotifyFrameWanted();
}

void EnginePageView::ScreenOrientationChanged() {
  InProcessFrame* frame = main_frame_ != nullptr ? main_frame_->in_process_frame() : nullptr;
  if (frame == nullptr || frame->window() == nullptr) return;
  frame->window()->BroadcastEventToFrameTree();
}

void EnginePageView::SetPageHidden(bool hidden) {
  page_hidden_ = hidden;
  InProcessFrame* frame = main_frame_ != nullptr ? main_frame_->in_process_frame() : nullptr;
  if (frame == nullptr || frame->page() == nullptr) return;
  // Both states are ones the page takes.
  static_cast<void>(
      frame->page()->SetVisibilityState(hidden ? kPageVisibilityHidden : kPageVisibilityVisible));
}

void EnginePageView::SetBaseBackgroundColor(uint32_t color) {
  base_background_color_ = color;
  if (main_frame_ != nullptr && main_frame_->frame_view() != nullptr) {
    main_frame_->frame_view()->SetBaseBackgroundColor(color);
  }
}

bool EnginePageView::SetPageZoomFactor(double factor) {
  if (!runtime_base::IsUsablePageZoomFactor(factor)) return false;
  page_zoom_factor_ = static_cast<float>(factor);
  ApplyZoomToPage();
  return true;
}

void EnginePageView::ApplyZoomToPage() {
  InProcessFrame* frame = main_frame_ != nullptr ? main_frame_->in_process_frame() : nullptr;
  // Note: a frame keeps its zoom only while it has a document; before the first one the factor
  // waits here for the document to be shown.
  if (frame == nullptr || frame->document() == nullptr ||
      frame->page_zoom_factor() == page_zoom_factor_) {
    return;
  }
  if (!frame->SetPageZoomFactor(page_zoom_factor_)) return;
  NotifyFrameWanted();
}

void EnginePageView::Resize(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (main_frame_ != nullptr) main_frame_->SizeChanged(width_, height_);
}

void EnginePageView::Close() {
  main_frame_.reset();
  // An overlay still shown (a select's list whose document went without it) hears of it.
  if (PageOverlay* overlay = std::exchange(overlay_, nullptr)) overlay->DidLoseView();
  delete this;
}

base::RefPtr<gfx2d::DisplayList> EnginePageView::PaintContents(std::string* layout_record) {
  FrameView* view = main_frame_ != nullptr ? main_frame_->frame_view() : nullptr;
  if (view == nullptr) return nullptr;
  // Each paint is the page's animation frame: the documents' queued frame work (media query
  // list changes, scroll and resize events) runs first, and what it changes shows in this paint.
  // Every timeline of the page reads the frame's one time meanwhile.
  InProcessFrame* main = main_frame_->in_process_frame();
  FrameClock* clock = main != nullptr && main->page() != nullptr
                          ? &main->page()->animation_driver().frame_clock()
                          : nullptr;
  if (clock != nullptr) {
    clock->BeginFrame(static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6);
  }
  main_frame_->ServiceAnimationFrames();
  if (clock != nullptr) clock->EndFrame();
  view = main_frame_ != nullptr ? main_frame_->frame_view() : nullptr;
  if (view == nullptr) return nullptr;
  base::RefPtr<gfx2d::DisplayList> list = PaintFrameViewContents(view);
  if (list != nullptr && layout_record != nullptr) *layout_record = LayoutRecordOfView(*view);
  if (list != nullptr && overlay_ != nullptr && overlay_->HasContent()) {
    // The overlay draws over the finished contents, into a list of its own: the frame view's
    // list stays what its documents painted.
    const gfx2d::IntRect visual{0, 0, view->size().width, view->size().height};
    gfx2d::PictureRecorder recorder;
    gfx2d::Canvas* canvas = recorder.BeginRecording(visual.ToRect());
    list->Play(canvas, nullptr);
    overlay_->PaintOverlay(*view, canvas);
    auto shown = base::MakeRefCounted<gfx2d::DisplayList>();
    shown->AppendDrawing(recorder.FinishRecordingAsPicture(), visual);
    shown->Finalize();
    return shown;
  }
  return list;
}

void EnginePageView::SetOverlay(PageOverlay* overlay) {
  if (overlay_ == overlay) return;
  overlay_ = overlay;
  NotifyFrameWanted();
}

int32_t EnginePageView::HandleMouseInput(const runtime_base::NativeMouseInput& input) {
  if (main_frame_ == nullptr || main_frame_->frame_view() == nullptr) return 0;
  if (overlay_ != nullptr && overlay_->HandleMouseInput(input)) return 1;
  return main_frame_->in_process_frame()->event_handler().HandleMouseInput(input);
}

namespace {

// The host's indicator for a platform cursor: its own kind where it has one, else the nearest.
std::string_view IndicatorOfCursor(PlatformCursor cursor) {
  switch (cursor) {
    case PlatformCursor::kCrosshair:
    case PlatformCursor::kCell:
      return "crosshair";
    case PlatformCursor::kHand:
      return "pointer";
    case PlatformCursor::kMove:
      return "move";
    case PlatformCursor::kIBeam:
    case PlatformCursor::kVerticalIBeam:
      return "text";
    case PlatformCursor::kWait:
      return "wait";
    case PlatformCursor::kHelp:
      return "help";
    case PlatformCursor::kProgress:
      return "progress";
    case PlatformCursor::kNoDrop:
    case PlatformCursor::kNotAllowed:
      return "not-allowed";
    case PlatformCursor::kGrab:
      return "grab";
    case PlatformCursor::kGrabbing:
      return "grabbing";
    case PlatformCursor::kColumnResize:
    case PlatformCursor::kEastResize:
    case PlatformCursor::kWestResize:
    case PlatformCursor::kEastWestResize:
      return "col-resize";
    case PlatformCursor::kRowResize:
    case PlatformCursor::kNorthResize:
    case PlatformCursor::kSouthResize:
    case PlatformCursor::kNorthSouthResize:
      return "row-resize";
    case PlatformCursor::kNone:
      return "none";
    case PlatformCursor::kArrow:
    case PlatformCursor::kContextMenu:
    case PlatformCursor::kAlias:
    case PlatformCursor::kCopy:
    case PlatformCursor::kNorthEastResize:
    case PlatformCursor::kNorthWestResize:
    case PlatformCursor::kSouthEastResize:
    case PlatformCursor::kSouthWestResize:
    case PlatformCursor::kNorthEastSouthWestResize:
    case PlatformCursor::kNorthWestSouthEastResize:
    case PlatformCursor::kZoomIn:
    case PlatformCursor::kZoomOut:
    // FIXME: a page's own cursor image reaches the host once the indicator carries its pixels.
    case PlatformCursor::kCustom:
      return "default";
  }
  return "default";
}

}  // namespace

void EnginePageFrame::SetCursor(InProcessFrame* frame, const CursorChoice& cursor) {
  if (client_ != nullptr) client_->DidChangeIndicator(IndicatorOfCursor(cursor.cursor));
}

namespace {

// The host's touch kinds and finger states are the frame's own numbers.
static_assert(runtime_base::kInputTouchBegin == kHostTouchStart &&
              runtime_base::kInputTouchMove == kHostTouchMove &&
              runtime_base::kInputTouchFinish == kHostTouchEnd &&
              runtime_base::kInputTouchAbort == kHostTouchCancel);
static_assert(runtime_base::kTouchPointReleased == kTouchStateReleased &&
              runtime_base::kTouchPointPressed == kTouchStatePressed &&
              runtime_base::kTouchPointMoved == kTouchStateMoved &&
              runtime_base::kTouchPointStationary == kTouchStateStationary &&
              runtime_base::kTouchPointCancelled == kTouchStateCancelled);

// The frame's touch record for one of the host's: every finger a touch pointer at its position in
// the view (the root frame's pixels), the record's wall-clock time on the events' clock.
HostTouchEvent HostTouchEventFromRecord(const runtime_base::TouchEventRecord& record) {
  HostTouchEvent touch;
  touch.kind = record.header.kind;
  touch.modifiers = static_cast<uint32_t>(record.header.modifiers);
  touch.time_stamp =
      static_cast<double>(EventTimeFromInputTimeStamp(record.header.time_stamp)) / 1e6;
  touch.dispatch_type = record.dispatch_type;
  touch.unique_touch_event_id = record.unique_touch_event_id;
  touch.touch_point_count = std::min(record.touch_point_count, kMaxHostTouchPoints);
  for (uint32_t i = 0; i < touch.touch_point_count; ++i) {
    const runtime_base::TouchPointRecord& finger = record.touch_points[i];
    HostTouchPoint& point = touch.touch_points[i];
    point.pointer.raw_id = finger.id;
    point.pointer.pointer_type = kPointerTypeTouch;
    point.pointer.force = finger.force;
    point.state = finger.state;
    point.widget_x = finger.x;
    point.widget_y = finger.y;
    point.screen_x = finger.screen_x;
    point.screen_y = finger.screen_y;
    point.radius_x = finger.radius_x;
    point.radius_y = finger.radius_y;
  }
  return touch;
}

}  // namespace

int32_t EnginePageView::HandleTouchInput(const runtime_base::TouchEventRecord& input) {
  if (main_frame_ == nullptr || main_frame_->frame_view() == nullptr) return 0;
  InProcessFrame* frame = main_frame_->in_process_frame();
  const HostTouchEvent touch = HostTouchEventFromRecord(input);
  const InputEventResult result = frame->event_handler().HandleTouchEvent(touch, {});
  // A drag the page let through scrolls what lies under the finger.
  touch_drag_.Follow(*frame, touch, result);
  return result;
}

int32_t EnginePageView::HandleWheelInput(const runtime_base::WheelEventRecord& input) {
  if (main_frame_ == nullptr || main_frame_->frame_view() == nullptr) return 0;
  return main_frame_->in_process_frame()->event_handler().HandleWheelEvent(input);
}

int32_t EnginePageView::HandleKeyInput(const runtime_base::KeyEventRecord& input) {
  const bool suppress_character = suppress_next_character_;
  suppress_next_character_ = false;
  if (main_frame_ == nullptr || main_frame_->in_process_frame() == nullptr) return 0;
  if (input.header.kind == runtime_base::kInputCharacter && suppress_character) {
    return kInputHandledSuppressed;
  }
  // Keys go to the frame that has the page's focus.
  InProcessFrame* frame = main_frame_->in_process_frame();
  if (Page* page = frame->page()) {
    if (InProcessFrame* focused = page->focus_controller().FocusedOrMainFrame()) frame = focused;
  }
  const InputEventResult result = frame->event_handler().KeyEvent(input);
  suppress_next_character_ =
      input.header.kind == runtime_base::kInputRawKeyDown && result != kInputNotHandled;
  return result;
}

// --- EnginePageFrame ---

class EnginePageFrame::OwnerPart final : public EmbeddedPart {
 public:
  explicit OwnerPart(EnginePageFrame* frame) : frame_(frame) {}

  FrameView* ShownFrameView() const override { return frame_->frame_view(); }

  void UpdateGeometry() override {
    if (!Place()) return;
    // A view of a new size is laid out at once, so that the parent's walk leaves it clean.
    FrameView* view = frame_->frame_view();
    if (view->NeedsLayout()) view->UpdateLayoutIfNeeded();
  }

  // Gives the frame's view the place and size of its owner's content box as the parent's last
  // layout left it; false (nothing changes) while the owner has no box.
  bool Place() {
    FrameView* view = frame_->frame_view();
    Element* owner = frame_->in_process_frame()->OwnerElement();
    LayoutNode* node = owner != nullptr ? owner->GetLayoutNode() : nullptr;
    // An iframe has a replaced box of its own (EmbeddedFrameBox), a frame the block its frameset
    // places; an owner without a box (display: contents), or whose box was never laid out,
    // gives its frame no place.
    if (view == nullptr || node == nullptr || !node->IsBox() ||
        !node->HasFlagA(LayoutNode::kEverHadLayout)) {
      return false;
    }
    const BoxLayoutNode& box = *static_cast<const BoxLayoutNode*>(node);
    runtime_base::SubpixelRect border_box = AbsoluteBorderBox(box);
    const int32_t x = (border_box.x() + box.BorderLeft() + box.PaddingLeft()).Round();
    const int32_t y = (border_box.y() + box.BorderTop() + box.PaddingTop()).Round();
    view->SetFrameRect(
        {x, y, std::max(box.ContentWidth().Round(), 0), std::max(box.ContentHeight().Round(), 0)});
    // A placed view is shown (the frame made it hidden).
    view->Show();
    // The owner embeds the view it places, which puts the view under its parent's view.
    if (owner->IsFrameOwnerElement()) {
      auto* frame_owner = static_cast<FrameOwnerElement*>(owner);
      if (frame_owner->ContentFrame() == frame_->in_process_frame() &&
          frame_owner->EmbeddedContentView() != view) {
        frame_owner->SetEmbeddedContentView(view);
      }
    }
    // Placed in its parent's view, whose points it takes into its own (input reaches the child's
    // content at the place it is shown).
    if (view->ParentView() == nullptr && frame_->parent_ != nullptr &&
        frame_->parent_->frame_view_ != nullptr) {
      view->SetParentView(frame_->parent_->frame_view_.get());
    }
    return true;
  }

 private:
  EnginePageFrame* frame_;
};

void EnginePageFrame::ReleaseFrameView() {
  if (frame_view_ == nullptr) return;
  // An owner still embedding the view lets it go first (which takes it out of its parent's).
  Element* owner = frame_->OwnerElement();
  if (owner != nullptr && owner->IsFrameOwnerElement()) {
    auto* frame_owner = static_cast<FrameOwnerElement*>(owner);
    if (frame_owner->EmbeddedContentView() == frame_view_.get()) {
      frame_owner->SetEmbeddedContentView(nullptr);
    }
  }
  frame_view_.reset();
}

void EnginePageFrame::RegisterWithParentView() {
  if (parent_ == nullptr || parent_->frame_view_ == nullptr) return;
  if (owner_part_ == nullptr) owner_part_ = std::make_unique<OwnerPart>(this);
  parent_->frame_view_->AddEmbeddedPart(owner_part_.get());
  // A document shown in a frame whose owner the parent already laid out takes the owner's box
  // from the start, so its scripts and first layout see the frame's size; before the parent's
  // first layout it has the page's size until that layout places it.
  (void)owner_part_->Place();
}

void EnginePageFrame::FetchForDocument(const runtime_base::EngineFetchRequest& request,
                                       ResourceResponseCallback done) {
  std::weak_ptr<bool> alive = alive_;
  const std::string& url = request.url;
  uint64_t serial = commit_serial_;
  uint32_t request_identifier = ++last_request_identifier_;
  std::function<void(bool, std::string, runtime_base::FetchResponseType,
                     const runtime_base::FetchResponseFacts&)>
      answer = [this, alive, serial, request_identifier, url, done = std::move(done)](
                   bool loaded, std::string bytes, runtime_base::FetchResponseType type,
                   const runtime_base::FetchResponseFacts& facts) mutable {
        // A failed load is kept in the page's console for its inspectors; the page's client hears
        // of it from whoever asked for the resource, if at all.
        FrameMessageConsole* console = !loaded && !alive.expired() && frame_->window() != nullptr
                                           ? frame_->window()->FrameConsole()
                                           : nullptr;
        if (console != nullptr) console->ReportLoadFailure(request_identifier, false, {}, url);
        FetchedResponseFacts known;
        known.status_code = facts.status_code;
        known.status_text = facts.status_text;
        known.charset = facts.charset;
        known.headers = facts.headers;
        // Always on a task of its own: the parser is not re-entered from inside its fetch.
        base::GetCurrentTaskRunner()->PostTask(
            KILN_FROM_HERE,
            base::BindOnce(
                [](EnginePageFrame* frame, std::weak_ptr<bool> alive, uint64_t serial,
                   ResourceResponseCallback done, bool loaded, std::string bytes,
                   runtime_base::FetchResponseType type, FetchedResponseFacts known) {
                  if (alive.expired() || frame->commit_serial_ != serial) return;
                  done(loaded, bytes, type, known);
                },
                this, alive, serial, std::move(done), loaded, std::move(bytes), type,
                std::move(known)));
      };
  if (client_ == nullptr) {
    return answer(false, {}, runtime_base::FetchResponseType::kOpaque,
                  runtime_base::FetchResponseFacts());
  }
  // An inspected page's tool sees the fetch leave and end, with what the client knows of the
  // response, and may hold it back.
  if (FrameFetchObserver* observer = GetFrameFetchObserver()) {
    if (!observer->WillFetch(frame_.Get(), request_identifier, url)) {
      observer->DidFetch(frame_.Get(), request_identifier, url, false, {},
                         runtime_base::FetchResponseFacts());
      return answer(false, {}, runtime_base::FetchResponseType::kOpaque,
                    runtime_base::FetchResponseFacts());
    }
  }
  client_->FetchRequestWithFacts(
      request, [frame = frame_.Get(), alive, request_identifier, url, answer = std::move(answer)](
                   bool loaded, std::string bytes, runtime_base::FetchResponseType type,
                   runtime_base::FetchResponseFacts facts) mutable {
        FrameFetchObserver* observer = GetFrameFetchObserver();
        if (observer != nullptr && !alive.expired()) {
          observer->DidFetch(frame, request_identifier, url, loaded, bytes, facts);
        }
        answer(loaded, std::move(bytes), type, facts);
      });
}

EnginePageFrame::EnginePageFrame(EnginePageView* view, EnginePageFrame* parent,
                                 runtime_base::EngineFrameClient* client, FrameOwnerElement* owner)
    : view_(view),
      parent_(parent),
      client_(client),
      frame_(MakeGarbageCollected<InProcessFrame>(
          view->isolate(), parent != nullptr ? parent->in_process_frame() : nullptr, nullptr,
          owner)),
      origin_(runtime_base::SecurityOrigin::CreateUnique()) {
  PageFrames()[frame_.Get()] = this;
  frame_->set_window_embedder(this);
  // The main frame's page tells its page frame what the frames of the page report.
  if (parent == nullptr && frame_->page() != nullptr) frame_->page()->set_client(this);
  // The page's device scale factor is the screen's, kept on the main frame: the view client's,
  // else the one the view was last told of.
  if (parent == nullptr) {
    frame_->set_device_scale_factor(view->client() != nullptr
                                        ? view->client()->GetScreenInfo().device_scale_factor
                                        : view->device_scale_factor());
  }
  frame_->client().main_world_context_created = [this](v8::Local<v8::Context> context) {
    if (client_ != nullptr) client_->DidCreateDocumentContext(context);
  };
  frame_->client().isolated_world_context_created = [this](v8::Local<v8::Context> context,
                                                           int32_t world_id) {
    if (client_ != nullptr) client_->DidCreateIsolatedWorldContext(context, world_id);
  };
  frame_->set_resource_response_fetcher([this](const std::string& url,
                                               runtime_base::FetchCorsMode mode,
                                               ResourceResponseCallback done) {
    runtime_base::EngineFetchRequest request;
    request.url = url;
    request.mode = mode;
    FetchForDocument(request, std::move(done));
  });
  frame_->set_script_request_fetcher(
      [this](const ScriptFetchRequest& script, ResourceResponseCallback done) {
        runtime_base::EngineFetchRequest request;
        request.url = script.url;
        request.mode = script.mode;
        request.method = script.method;
        request.headers = script.headers;
        request.has_body = script.body.has_value();
        if (script.body) request.body = *script.body;
        FetchForDocument(request, std::move(done));
      });
  // Scripts take the bytes and the response's type alone.
  frame_->set_script_response_fetcher([this](const std::string& url,
                                             runtime_base::FetchCorsMode mode,
                                             ScriptResponseCallback done) {
    frame_->resource_response_fetcher()(
        url, mode,
        [done = std::move(done)](bool ok, const std::string& bytes,
                                 runtime_base::FetchResponseType type,
                                 const FetchedResponseFacts&) { done(ok, bytes, type); });
  });
  // Other fetches (font files) ask for no CORS and take the bytes alone.
  frame_->set_script_fetcher([this](const std::string& url, ScriptFetchCallback done) {
    frame_->script_response_fetcher()(
        url, runtime_base::FetchCorsMode::kNoCors,
        [done = std::move(done)](bool ok, const std::string& text,
                                 runtime_base::FetchResponseType) { done(ok, text); });
  });
  frame_->client().navigate = [this](const HyperlinkLoadRequest& request) {
    StartNavigation(request.request.url);
    return true;
  };
  frame_->client().detached = [this] { DidDetachFrame(); };
  // The frame's downloads and pings are carried out by its client.
  frame_->client().download = [this](const HyperlinkResourceRequest& request,
                                     const RefString& suggested_name) {
    if (client_ != nullptr) client_->DownloadFromLink(request.url, ToUtf16(suggested_name));
  };
  frame_->client().ping = [this](const std::string& ping_url, const std::string& destination) {
    if (client_ != nullptr) client_->SendHyperlinkPing(ping_url, destination);
  };
  frame_->client().policy_report = [this](const std::string& url, const std::string& body) {
    if (client_ != nullptr) client_->SendPolicyViolationReport(url, body);
  };
  frame_->Init();
}

EnginePageFrame::~EnginePageFrame() {
  *alive_ = false;
  alive_.reset();
  StopDelayingOwnerDocumentLoad();
  while (!children_.empty()) children_.pop_back();
  // The parent's view (the one it has now) no longer shows this frame.
  if (owner_part_ != nullptr && parent_->frame_view_ != nullptr &&
      parent_->frame_view_->HasEmbeddedPart(owner_part_.get())) {
    parent_->frame_view_->RemoveEmbeddedPart(owner_part_.get());
  }
  // The document lets its layout tree go while its view still exists.
  if (frame_->document() != nullptr) frame_->document()->TearDown();
  ReleaseFrameView();
  frame_->set_window_embedder(nullptr);
  frame_->client().main_world_context_created = nullptr;
  frame_->client().isolated_world_context_created = nullptr;
  frame_->client().navigate = nullptr;
  frame_->client().detached = nullptr;
  frame_->client().download = nullptr;
  frame_->client().ping = nullptr;
  frame_->set_script_fetcher(nullptr);
  frame_->set_script_response_fetcher(nullptr);
  frame_->set_resource_response_fetcher(nullptr);
  frame_->set_script_request_fetcher(nullptr);
  if (parent_ == nullptr && frame_->page() != nullptr) frame_->page()->set_client(nullptr);
  frame_->Detach();
  PageFrames().erase(frame_.Get());
}

EnginePageFrame* EnginePageFrame::FromInProcessFrame(const InProcessFrame* frame) {
  auto found = PageFrames().find(frame);
  return found == PageFrames().end() ? nullptr : found->second;
}

EnginePageFrame* EnginePageFrame::FromEngineFrame(const runtime_base::EngineFrame* frame) {
  if (frame == nullptr) return nullptr;
  for (const auto& [in_process, page_frame] : PageFrames()) {
    if (static_cast<const runtime_base::EngineFrame*>(page_frame) == frame) return page_frame;
  }
  return nullptr;
}

runtime_base::EngineFrame* EnginePageFrame::first_child() {
  return children_.empty() ? nullptr : children_.front().get();
}

runtime_base::EngineFrame* EnginePageFrame::next_sibling() {
  if (parent_ == nullptr) return nullptr;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i].get() == this) return siblings[i + 1].get();
  }
  return nullptr;
}

int32_t EnginePageFrame::scroll_x() const {
  return frame_view_ != nullptr ? static_cast<int32_t>(std::floor(frame_view_->scroll_offset_x()))
                                : 0;
}

int32_t EnginePageFrame::scroll_y() const {
  return frame_view_ != nullptr ? static_cast<int32_t>(std::floor(frame_view_->scroll_offset_y()))
                                : 0;
}

void EnginePageFrame::SetScrollOffset(int32_t x, int32_t y) {
  if (frame_view_ != nullptr) {
    frame_view_->SetScrollOffset(static_cast<float>(x), static_cast<float>(y));
  }
}

namespace {

// Whether the laid-out document shows anything besides its canvas: text that is not all white
// space, or a box with an area other than the root's and the body's (which may fill the page
// whatever they hold).
bool HasPrintableContent(const LayoutView& root) {
  const auto visible = [](char16_t c) {
    return c != u' ' && c != u'\n' && c != u'\t' && c != u'\r' && c != u'\f';
  };
  for (const LayoutNode* node = root.FirstChild(); node != nullptr;
       node = node->NextInPreOrder(&root)) {
    if (node->IsTextNode()) {
      const std::u16string& text = static_cast<const TextLayoutNode*>(node)->text();
      if (std::any_of(text.begin(), text.end(), visible)) return true;
      continue;
    }
    if (!node->IsBox() || IsDocumentElementBox(*node) || IsBodyElementBox(*node)) continue;
    const runtime_base::SubpixelRect& frame = static_cast<const BoxLayoutNode*>(node)->FrameRect();
    if (frame.width() > SubpixelLength() && frame.height() > SubpixelLength()) return true;
  }
  return false;
}

}  // namespace

int32_t EnginePageFrame::BeginPrinting(const runtime_base::EnginePrintParameters& parameters,
                                       runtime_base::EngineNode* node) {
  if (printing_) EndPrinting();
  InProcessFrame* frame = in_process_frame();
  if (frame == nullptr || frame_view_ == nullptr || frame->document() == nullptr) return 0;
  const float width = static_cast<float>(parameters.content_area.width);
  const float height = static_cast<float>(parameters.content_area.height);
  if (!(width > 0) || !(height > 0)) return 0;
  print_parameters_ = parameters;
  printing_ = true;
  frame->SetPrinting(true, {width, height}, {width, height}, kMaximumPrintShrink);
  // The page the document was laid out on: the content area, or the widened one when the
  // document did not fit its width. The document is cut into pages of that height.
  print_page_width_ = width;
  print_page_height_ = height;
  print_shrink_ = 1;
  print_page_count_ = 1;
  auto* root = static_cast<LayoutView*>(frame->document()->layout_view());
  if (root == nullptr || !root->IsOfKind(kLayoutKindView)) return print_page_count_;
  const float page_height = root->page_logical_height().ToFloat();
  if (root->IsHorizontal() && page_height > height) {
    print_page_height_ = page_height;
    print_page_width_ = std::floor(page_height * width / height);
    print_shrink_ = height / page_height;
  }
  // A document that shows nothing but its canvas has nothing to print: it takes no pages, and
  // the print fails rather than putting out a blank sheet.
  if (!HasPrintableContent(*root)) {
    print_page_count_ = 0;
    return 0;
  }
  const float document_height = root->ScrollableOverflowRect().MaxY().ToFloat();
  const double pages = std::ceil(static_cast<double>(document_height) / print_page_height_);
  // A document too long for the count is cut at its largest value.
  print_page_count_ = pages >= 1 ? static_cast<int32_t>(std::min(pages, 2147483647.0)) : 1;
  return print_page_count_;
}

void EnginePageFrame::EndPrinting() {
  if (!printing_) return;
  printing_ = false;
  print_page_count_ = 0;
  print_shrink_ = 1;
  if (InProcessFrame* frame = in_process_frame(); frame != nullptr && frame_view_ != nullptr) {
    frame->SetPrinting(false, {}, {}, 0);
  }
}

void EnginePageFrame::GetPageSizeAndMargins(int32_t page_index,
                                            runtime_base::PageSizeAndMargins* in_out) {
  InProcessFrame* frame = in_process_frame();
  if (in_out == nullptr || frame == nullptr || frame->document() == nullptr) return;
  frame->document()->PageSizeAndMargins(page_index, &in_out->width, &in_out->height, &in_out->top,
                                        &in_out->right, &in_out->bottom, &in_out->left);
}

float EnginePageFrame::GetPrintPageShrink(int32_t page_index) {
  return printing_ && page_index >= 0 && page_index < print_page_count_ ? print_shrink_ : 1.0f;
}

bool EnginePageFrame::RenderPrintedPage(int32_t page_index, float scale, gfx2d::Bitmap* bitmap) {
  if (!printing_ || frame_view_ == nullptr || page_index < 0 || page_index >= print_page_count_) {
    return false;
  }
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  // The page's rectangle in the document, in whole pixels.
  const double top = std::floor(static_cast<double>(page_index) * print_page_height_);
  if (top > 2147483647.0) return false;
  const gfx2d::IntRect page{0, static_cast<int32_t>(top),
                            static_cast<int32_t>(std::ceil(print_page_width_)),
                            static_cast<int32_t>(std::ceil(print_page_height_))};
  const double pixel_width = std::ceil(page.width * static_cast<double>(scale));
  const double pixel_height = std::ceil(page.height * static_cast<double>(scale));
  if (pixel_width < 1 || pixel_height < 1 || pixel_width > gfx2d::Bitmap::kMaxDimension ||
      pixel_height > gfx2d::Bitmap::kMaxDimension) {
    return false;
  }
  // The lifecycle brought to paint clean first, so that the page's paint is of the print layout.
  frame_view_->RunFullLifecycle();
  // The view's printing flag asks for the backgrounds; the view's own colour then lies under a
  // document that gives none, as on the screen. Without them the page is white paper.
  runtime_base::BackgroundPainting backgrounds;
  backgrounds.backgrounds = view_->printing_view_flag();
  backgrounds.base_color = frame_view_->base_background_color();
  base::RefPtr<gfx2d::DisplayList> list = frame_view_->PaintWithContext(page, backgrounds);
  if (list == nullptr ||
      !bitmap->Allocate(gfx2d::ImageInfo::MakeN32Premul(static_cast<int32_t>(pixel_width),
                                                        static_cast<int32_t>(pixel_height)))) {
    return false;
  }
  gfx2d::RasterCanvas canvas(bitmap);
  canvas.Clear(0xFFFFFFFFu);
  canvas.Scale(scale, scale);
  list->Play(&canvas, nullptr);
  return true;
}

void EnginePageFrame::PrintPage(int32_t page_index, runtime_base::DocumentCanvas* canvas) {
  if (canvas == nullptr) return;
  const float resolution = static_cast<float>(print_parameters_.printer_resolution);
  const float scale =
      std::clamp(resolution > 0 ? resolution / 72.0f : 1.0f, 1.0f, kMaximumPrintImageScale);
  gfx2d::Bitmap bitmap;
  if (!RenderPrintedPage(page_index, scale, &bitmap)) return;
  const float width = static_cast<float>(bitmap.width()) / scale;
  const float height = static_cast<float>(bitmap.height()) / scale;
  canvas->DrawImage(0, 0, width, height, bitmap.width(), bitmap.height(), bitmap.GetRow32(0),
                    bitmap.row_bytes());
}

runtime_base::EngineFrame* EnginePageFrame::AppendChild(runtime_base::EngineFrameClient* client) {
  // A child made for the frame element being reported is that element's content frame (the
  // element counts it, or refuses it past the limits: the child then has no owner).
  FrameOwnerElement* owner = reached_owner_;
  reached_owner_ = nullptr;
  children_.push_back(std::make_unique<EnginePageFrame>(view_, this, client, owner));
  return children_.back().get();
}

void EnginePageFrame::RemoveChild(runtime_base::EngineFrame* child) {
  auto found = std::find_if(children_.begin(), children_.end(),
                            [child](const auto& own) { return own.get() == child; });
  if (found == children_.end()) return;
  std::unique_ptr<EnginePageFrame> removed = std::move(*found);
  children_.erase(found);
  removed.reset();
  MaybeFinishLoading();
}

void EnginePageFrame::LoadAddress(std::string_view address) {
  runtime_base::EngineDocumentCommit commit;
  commit.url = std::string(address);
  std::string media_type;
  std::string charset;
  std::string bytes;
  if (runtime_base::ParseDataUrl(runtime_base::ParsedUrl(address), &media_type, &charset, &bytes)) {
    commit.mime_type = media_type;
    commit.charset = charset;
    commit.bytes = std::move(bytes);
  }
  CommitDocument(commit);
}

namespace {

// The type a navigation's response is shown as, from its URL's file extension: markup unless
// the extension names another type.
std::string MimeTypeOfNavigation(const runtime_base::ParsedUrl& url) {
  const std::string& path = url.path();
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  std::string type;
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      !runtime_base::GetMimeTypeFromExtension(std::string_view(path).substr(dot + 1), &type)) {
    return "text/html";
  }
  return type;
}

}  // namespace

void EnginePageFrame::StartNavigation(const std::string& url) {
  runtime_base::ParsedUrl parsed(url);
  uint64_t serial = commit_serial_;
  std::weak_ptr<bool> alive = alive_;
  auto commit = [this, alive, serial, url, parsed](bool loaded, std::string bytes) {
    // Never inside the click that asked: the document it came from is still dispatching.
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(
            [](EnginePageFrame* frame, std::weak_ptr<bool> alive, uint64_t serial, std::string url,
               runtime_base::ParsedUrl parsed, bool loaded, std::string bytes) {
              if (alive.expired() || frame->commit_serial_ != serial) return;
              if (!loaded) {
                if (frame->frame_->window() != nullptr) {
                  frame->frame_->window()->AddConsoleMessage(
                      {kConsoleSourceOther, kConsoleLevelError,
                       "The page at " + url + " could not be loaded.", url});
                }
                return;
              }
              runtime_base::EngineDocumentCommit commit{
                  url, MimeTypeOfNavigation(parsed), "", std::move(bytes), {}, {}};
              // The owner commits it when it keeps its own record of the frame's document.
              if (frame->client_ == nullptr || !frame->client_->CommitFollowedLink(commit)) {
                frame->CommitDocument(commit);
              }
            },
            this, alive, serial, url, parsed, loaded, std::move(bytes)));
  };
  // The blank page is made here, with nothing to fetch.
  if (url == "about:blank") return NavigateToMarkup(url, {});
  if (parsed.SchemeIs("data")) {
    runtime_base::EngineDocumentCommit commit;
    commit.url = url;
    // A data: URL says its own type; one that does not read navigates nowhere.
    if (!runtime_base::ParseDataUrl(parsed, &commit.mime_type, &commit.charset, &commit.bytes)) {
      return;
    }
    return CommitSoon(std::move(commit));
  }
  if (client_ == nullptr) return commit(false, {});
  client_->FetchResource(url, runtime_base::FetchCorsMode::kNoCors,
                         [commit](bool loaded, std::string bytes, runtime_base::FetchResponseType) {
                           commit(loaded, std::move(bytes));
                         });
}

void EnginePageFrame::NavigateToMarkup(const std::string& url, std::string markup) {
  runtime_base::EngineDocumentCommit commit;
  commit.url = url;
  commit.mime_type = "text/html";
  commit.charset = "utf-8";
  commit.bytes = std::move(markup);
  CommitSoon(std::move(commit));
}

void EnginePageFrame::CommitSoon(runtime_base::EngineDocumentCommit commit) {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](EnginePageFrame* frame, std::weak_ptr<bool> alive, uint64_t serial,
             runtime_base::EngineDocumentCommit commit) {
            if (alive.expired() || frame->commit_serial_ != serial) return;
            // The owner commits it when it keeps its own record of the frame's document.
            if (frame->client_ == nullptr || !frame->client_->CommitFollowedLink(commit)) {
              frame->CommitDocument(commit);
            }
          },
          this, std::weak_ptr<bool>(alive_), commit_serial_, std::move(commit)));
}

InProcessFrame* EnginePageFrame::CreateWindow(InProcessFrame& opener, const std::string& url,
                                              const std::u16string& name, bool no_opener) {
  if (client_ != nullptr) client_->RequestNewWindow(url, name, runtime_base::kOpenInNewWindow);
  return nullptr;
}

bool EnginePageFrame::OpenLinkInNewWindow(InProcessFrame& frame, const std::string& url,
                                          const std::u16string& name) {
  return client_ != nullptr &&
         client_->RequestNewWindow(url, name, runtime_base::kOpenInNewActivePage);
}

void EnginePageFrame::CommitDocument(const runtime_base::EngineDocumentCommit& commit) {
  ++commit_serial_;
  StartLoading();
  load_event_done_ = false;
  DelayOwnerDocumentLoad();
  title_.reset();
  runtime_base::ParsedUrl url(commit.url);
  origin_ = runtime_base::SecurityOrigin::ForUrl(url);
  // A child frame's blank or srcdoc document is its owner's content: it takes the origin of the
  // document that holds its frame element. A sandbox without allow-same-origin gives every
  // document of the frame (these and those of its own URL) an opaque origin of its own instead,
  // when the frame makes the document.
  if (commit.url == "about:blank" || commit.url == "about:srcdoc") {
    Element* owner = frame_->OwnerElement();
    if (owner != nullptr && owner->document() != nullptr) {
      origin_ = owner->document()->origin_ref();
    }
  }

  // The decoder: the response's charset first, then what the document declares, then UTF-8.
  const bool markup = IsMarkupType(commit.mime_type);
  auto decoder = std::make_unique<ByteStreamTextDecoder>(markup ? "text/html" : "text/plain",
                                                         runtime_base::Utf8Encoding(),
                                                         kDetectNoContentDetection, commit.url);
  runtime_base::TextEncoding declared = runtime_base::FindTextEncoding(commit.charset);
  if (!commit.charset.empty() && declared.IsValid()) {
    decoder->SetEncoding(declared, kEncodingFromCaller);
  }
  std::string bytes = commit.bytes;
  // A markup document whose encoding was not given may declare another one too late for the
  // decoder to switch; its bytes are kept to decode it again then (moved in once the parser has
  // had them, below: no copy of them is made unless it is decoded again).
  decodable_commit_.reset();
  if (markup && commit.charset.empty()) {
    decodable_commit_ = std::make_unique<runtime_base::EngineDocumentCommit>();
    decodable_commit_->url = commit.url;
    decodable_commit_->mime_type = commit.mime_type;
    decodable_commit_->request_headers = commit.request_headers;
    decodable_commit_->response_headers = commit.response_headers;
  }
  const bool xml = IsXmlType(commit.mime_type);
  std::u16string xml_text;
  if (xml) {
    RefString text = decoder->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    xml_text = ToUtf16(text) + ToUtf16(decoder->Flush());
  }
  // Another type gets a document of its own: a media resource plays in its video (its bytes are
  // not read as text), other text is shown as it stands, decoded here.
  std::u16string shown_text;
  if (!markup && !xml &&
      MediaTypeSupport(base::LowerAsciiLetters(commit.mime_type), std::string()) == 0) {
    RefString text = decoder->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    shown_text = ToUtf16(text) + ToUtf16(decoder->Flush());
  }

  // The frame's first document is its initial empty one only when it is the blank page; a first
  // document of the frame's own markup or address (the page's own too) is a real load.
  const bool first_document = frame_->document() == nullptr;
  const bool initial_empty = first_document && commit.url == "about:blank";
  if (frame_->document() != nullptr) frame_->document()->TearDown();
  ReleaseFrameView();
  // The view shows the new document from the start, so its scripts see the view's size while
  // the parser runs them (a media query list made then matches as it will once shown).
  auto show = [this](Document* document) {
    ReleaseFrameView();
    // The frame makes the view of its document (`document` is the frame's): the main frame's at
    // the page's size and shown, a child's hidden until its owner's box places it (OwnerPart).
    // Automatic scrollbars; an owner that turns scrolling off leaves none.
    frame_view_ = frame_->CreateView(
        view_->width(), view_->height(),
        parent_ == nullptr ? view_->base_background_color() : kOpaqueWhite, 0, false, 0, false);
    frame_view_->set_page_client(this);
    frame_view_->Resize({view_->width(), view_->height()});
    // The page sizes its main view's layout viewport itself (SizeChanged).
    if (parent_ == nullptr) frame_view_->SetLayoutSize({view_->width(), view_->height()});
    RegisterWithParentView();
    ApplyWatchedSelectors(document);
    // The document is live in its view from the start, so its scripts can read styles and
    // geometry while the parser runs them.
    document->Initialize();
    // The main frame's first document takes the page zoom the view was given before it, so its
    // scripts and first layout see it; later documents keep the frame's.
    if (parent_ == nullptr) view_->ApplyZoomToPage();
  };
  // The commit's header fields are the new document's, from before its parser runs its scripts;
  // a document a script puts in its place has none.
  request_headers_ = commit.request_headers;
  response_headers_ = commit.response_headers;
  headers_document_ = GcRootHandle<Document>();
  shown_commit_ = std::make_unique<runtime_base::EngineDocumentCommit>();
  shown_commit_->url = commit.url;
  shown_commit_->mime_type = commit.mime_type;
  shown_commit_->charset = commit.charset;
  shown_commit_->bytes = commit.bytes;
  const std::string* outer_bytes = bytes_being_parsed_;
  bytes_being_parsed_ = &bytes;
  auto document_made = [this, &show, first_document, initial_empty](Document* document) {
    headers_document_ = GcRootHandle<Document>(document);
    if (first_document && !initial_empty) {
      frame_->loader().showing_initial_empty_document = false;
    }
    // The response's policies hold from the document's first script on.
    DeliverResponseSecurityPolicies(*document, response_headers_);
    // What the frame answers for its origin is its document's (opaque when sandboxed), before
    // the document's context is made.
    origin_ = document->origin_ref();
    show(document);
  };
  if (xml) {
    frame_->LoadXmlText(commit.url, origin_, xml_text, document_made);
  } else if (!markup) {
    frame_->LoadStandaloneDocument(commit.url, origin_, commit.mime_type, bytes, shown_text,
                                   document_made);
  } else {
    frame_->LoadHtmlBytes(commit.url, origin_, std::move(decoder), bytes, nullptr, document_made);
  }
  bytes_being_parsed_ = outer_bytes;
  // The parser may go on after this (it waits for scripts) and still meet a late declaration.
  if (decodable_commit_ != nullptr) decodable_commit_->bytes = std::move(bytes);
  // A script the parser ran may have replaced the document: the view shows the one that stays.
  if (frame_->document() != nullptr &&
      (frame_view_ == nullptr || frame_view_->document() != frame_->document())) {
    show(frame_->document());
  }
  // The address's fragment names the element the view scrolls to and the document's target: the
  // address the document has now, which a script of the parser may have moved to another fragment.
  if (frame_view_ != nullptr && frame_view_->document() == frame_->document()) {
    frame_view_->HandleUrlFragment(frame_->document()->url());
  }
  // The new document is still to be shown.
  view_->NotifyFrameWanted();
  // The window may have dispatched its load already (a document without external scripts).
  if (frame_->window() != nullptr && frame_->window()->load_event_dispatched()) {
    load_event_done_ = true;
    decodable_commit_.reset();
    StopDelayingOwnerDocumentLoad();
    MaybeFinishLoading();
  }
}

void EnginePageFrame::StartLoading() {
  if (loading_) return;
  loading_ = true;
  DomServices::Current().probes->FrameStartedLoading(frame_.Get());
}

void EnginePageFrame::AwaitDocument() {
  StartLoading();
  load_event_done_ = false;
  DelayOwnerDocumentLoad();
}

void EnginePageFrame::DelayOwnerDocumentLoad() {
  if (owner_load_delay_ != nullptr || parent_ == nullptr || frame_->is_detached()) return;
  Element* owner = frame_->OwnerElement();
  if (owner == nullptr || owner->document() == nullptr) return;
  owner_load_delay_ = std::make_unique<LoadEventDelayToken>(*owner->document());
}

void EnginePageFrame::StopDelayingOwnerDocumentLoad() {
  // Note: the token is taken out first: releasing it may run the owner document's load steps.
  std::unique_ptr<LoadEventDelayToken> token = std::move(owner_load_delay_);
  if (token != nullptr) token->Release();
}

std::vector<runtime_base::RegionRecord> EnginePageFrame::DocumentRegions() const {
  std::vector<runtime_base::RegionRecord> records;
  if (frame_view_ == nullptr) return records;
  for (const AnnotatedRegion& region : frame_view_->annotated_regions()) {
    records.push_back(
        {region.draggable,
         {region.bounds.x, region.bounds.y, region.bounds.width, region.bounds.height}});
  }
  return records;
}

void EnginePageFrame::WatchSelectors(const std::vector<std::string>& texts) {
  watched_selectors_ = texts;
  if (frame_->document() != nullptr) ApplyWatchedSelectors(frame_->document());
}

void EnginePageFrame::ApplyWatchedSelectors(Document* document) {
  StyleEngineState* state = document->style_engine();
  if (state == nullptr) return;
  // A document that never watched anything keeps no watch.
  if (watched_selectors_.empty() && state->watched_selector_rules() == nullptr) return;
  state->WatchSelectors(watched_selectors_);
}

std::string EnginePageFrame::DocumentText() const {
  Document* document = frame_->document();
  if (document == nullptr || document->documentElement() == nullptr) return {};
  std::u16string text;
  Node* root = document->documentElement();
  for (Node* node = root; node != nullptr;) {
    if (IsNamed(node, "head") || IsNamed(node, "script") || IsNamed(node, "style") ||
        IsNamed(node, "title")) {
      node = TreeTraversal::NextSkippingChildren(node, root);
      continue;
    }
    if (node->IsTextNode()) text += ToUtf16(static_cast<CharacterData*>(node)->data());
    if (IsNamed(node, "br")) text.push_back(u'\n');
    node = TreeTraversal::NextWithin(node, root);
  }
  return base::ConvertWideToUtf8(text);
}

uint32_t EnginePageFrame::DocumentSandboxFlags() const {
  Document* document = frame_->document();
  return document != nullptr ? document->sandbox_flags() : 0;
}

bool EnginePageFrame::DocumentOriginIsOpaque() const {
  Document* document = frame_->document();
  return document != nullptr && document->origin().IsUnique();
}

void EnginePageFrame::FrameElementReached(const runtime_base::EngineFrameElement& element,
                                          FrameOwnerElement* owner) {
  if (client_ == nullptr) return;
  // Past the subframe limits (or under a subtree being disconnected) the client is not asked.
  if (!owner->SubframeLoadAllowed()) return;
  // The element is in the document being parsed, which keeps it while the client answers.
  reached_owner_ = owner;
  client_->DidReachFrameElement(element);
  reached_owner_ = nullptr;
}

void EnginePageFrame::SizeChanged(int32_t width, int32_t height) {
  page_scale_constraints_.DidChangeInitialViewportSize(width, height);
  Page* page = parent_ == nullptr ? frame_->page() : nullptr;
  // The main frame's view size is the page's: its scale limits and its scaled viewport follow.
  if (page != nullptr) {
    page->scale_limit_layers().SetViewSize(width, height);
    page->scaled_viewport().SetSize(width, height);
  }
  UpdatePageDefinedConstraints();
  if (frame_view_ == nullptr) return;
  const bool resized = frame_view_->size().width != width || frame_view_->size().height != height;
  frame_view_->Resize({width, height});
  // The main view's layout viewport is the page's size (its view does not follow its frame).
  if (parent_ == nullptr) frame_view_->SetLayoutSize({width, height});
  if (page != nullptr) page->scaled_viewport().OnMainFrameResize();
  // A document shown before the view had its size hears no resize event for the first size (the
  // window's resize follows layouts only): an image document fits its image to the new size now.
  if (resized) {
    if (auto* image = dynamic_cast<ImageDocument*>(frame_->document())) {
      image->OnWindowSizeChanged();
    }
  }
  UpdateLayout();
  if (page != nullptr && resized) {
    DomServices::Current().probes->DidResizeMainFrameView(frame_.Get());
  }
}

void EnginePageFrame::UpdatePageDefinedConstraints() {
  // Legacy descriptions that name no width lay out as wide as pages written for wide screens
  // expect.
  constexpr float kLegacyLayoutWidth = 980;
  page_scale_constraints_.UpdatePageDefinedConstraints(
      viewport_description_, runtime_base::Length::Fixed(kLegacyLayoutWidth));
  if (parent_ == nullptr && frame_->page() != nullptr) {
    frame_->page()->scale_limit_layers().SetPageLayerFromViewport(
        viewport_description_, runtime_base::Length::Fixed(kLegacyLayoutWidth));
  }
}

void EnginePageFrame::DidDetachFrame() {
  // The owner element let go of the frame (it left its document): the frame is no longer shown
  // in its parent's view, and its parent no longer waits for it to load. The client still owns
  // the page frame until it removes it, which it does once this detach has returned.
  if (owner_part_ != nullptr && parent_ != nullptr && parent_->frame_view_ != nullptr &&
      parent_->frame_view_->HasEmbeddedPart(owner_part_.get())) {
    parent_->frame_view_->RemoveEmbeddedPart(owner_part_.get());
  }
  // Its view leaves the parent's, so the parent's updates no longer walk it.
  if (frame_view_ != nullptr && frame_view_->ParentView() != nullptr) {
    frame_view_->SetParentView(nullptr);
  }
  StopDelayingOwnerDocumentLoad();
  if (loading_) {
    loading_ = false;
    if (parent_ != nullptr) parent_->MaybeFinishLoading();
  }
  if (parent_ != nullptr && client_ != nullptr) client_->DidDetachFromParent();
}

void EnginePageFrame::ServiceAnimationFrames() {
  // A detached frame's document is no longer shown: it has no animation frames.
  if (frame_->is_detached()) return;
  if (frame_view_ != nullptr) frame_view_->ServiceScrollableAreas();
  if (Document* document = frame_->document()) {
    // The animations first, so that their events and promises belong to this frame.
    AdvanceDocumentAnimations(*document);
    if (AnimationFrameQueue* queue = document->animation_frame_queue()) {
      queue->ServiceAnimationFrame();
    }
    if (frame_->document() == document) CommitDocumentAnimations(*document);
  }
  // The work above may run scripts that remove frames: the children are read afresh each time.
  for (size_t index = 0; index < children_.size(); ++index) {
    children_[index]->ServiceAnimationFrames();
  }
}

void EnginePageFrame::UpdateLayout() {
  if (frame_view_ == nullptr || frame_->document() == nullptr) return;
  frame_view_->UpdateLifecycleToState(kLifecycleLayoutClean);
}

void EnginePageFrame::EnterFullScreenForFrame(InProcessFrame* frame) {
  EnginePageFrame* asking = FromInProcessFrame(frame);
  if (asking != nullptr && asking->client_ != nullptr) asking->client_->RequestFullScreen();
}

void EnginePageFrame::ExitFullScreenForFrame(InProcessFrame* frame) {
  EnginePageFrame* asking = FromInProcessFrame(frame);
  if (asking != nullptr && asking->client_ != nullptr) asking->client_->ExitFullScreen();
}

void EnginePageFrame::DidEnterFullScreen() {
  Document* document = frame_->document();
  if (document == nullptr) return;
  if (DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(*document)) {
    record->OnEnteredFullScreen();
  }
}

void EnginePageFrame::DidLeaveFullScreen() {
  Document* document = frame_->document();
  if (document == nullptr) return;
  if (DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(*document)) {
    record->OnLeftFullScreen();
  }
}

void EnginePageFrame::DidRefuseFullScreen() {
  Document* document = frame_->document();
  if (document == nullptr) return;
  if (DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(*document)) {
    record->OnRefusedFullScreen();
  }
}

void EnginePageFrame::SetIsolatedWorldName(int32_t world_id, const std::u16string& name) {
  SetIsolatedWorldHumanReadableName(
      world_id, MakeRefString16(name.data(), static_cast<uint32_t>(name.size())));
}

void EnginePageFrame::SetIsolatedWorldSecurityOrigin(int32_t world_id, const std::string& origin) {
  // An origin that is no URL's (or "null") gives the world an opaque origin of its own.
  runtime_base::ParsedUrl url(origin);
  SetIsolatedWorldOrigin(world_id, url.is_valid() ? runtime_base::SecurityOrigin::ForUrl(url)
                                                  : runtime_base::SecurityOrigin::CreateUnique());
}

void EnginePageFrame::ExecuteScriptInIsolatedWorld(int32_t world_id,
                                                   const std::vector<std::u16string>& sources) {
  // World 0 is the page's own; negative ids name no world.
  if (world_id <= 0 || frame_->document() == nullptr) return;
  std::vector<ScriptSourceText> texts;
  texts.reserve(sources.size());
  for (const std::u16string& source : sources) {
    texts.emplace_back(MakeRefString16(source.data(), static_cast<uint32_t>(source.size())),
                       std::string());
  }
  v8::HandleScope handles(frame_->isolate());
  frame_->script().ExecuteScriptInIsolatedWorld(world_id, texts, nullptr);
}

void EnginePageFrame::ReportTitle(bool none_is_empty) {
  Document* document = frame_->document();
  Node* root = document != nullptr ? document->documentElement() : nullptr;
  for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
    if (!IsNamed(node, "title")) continue;
    ReportTitleText(CollapseWhiteSpace(ToUtf16(node->TextContent())));
    return;
  }
  if (none_is_empty) ReportTitleText(std::u16string());
}

void EnginePageFrame::ScheduleTitleReport() {
  if (title_report_scheduled_) return;
  title_report_scheduled_ = true;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](EnginePageFrame* frame, std::weak_ptr<bool> alive, uint64_t serial) {
                            if (alive.expired()) return;
                            frame->title_report_scheduled_ = false;
                            if (frame->commit_serial_ == serial) frame->ReportTitle(true);
                          },
                          this, std::weak_ptr<bool>(alive_), commit_serial_));
}

const runtime_base::EngineDocumentCommit* EnginePageFrame::CommitOf(
    const Document& document) const {
  if (headers_document_.Get() != &document || frame_->document() != &document) return nullptr;
  return shown_commit_.get();
}

bool EnginePageFrame::HeaderField(const Document& document, bool response, const std::string& name,
                                  std::string* value) const {
  if (headers_document_.Get() != &document || frame_->document() != &document) return false;
  value->clear();
  for (const auto& [field, text] : response ? response_headers_ : request_headers_) {
    if (EqualsIgnoringAsciiCase(field, name)) {
      *value = text;
      break;
    }
  }
  return true;
}

std::string EnginePageFrame::UserAgentText() const {
  for (const auto& [field, text] : request_headers_) {
    if (EqualsIgnoringAsciiCase(field, "User-Agent")) return text;
  }
  return parent_ != nullptr ? parent_->UserAgentText() : std::string();
}

void EnginePageFrame::ReportTitleText(const std::u16string& title) {
  if (title_ == title) return;
  title_ = title;
  if (client_ != nullptr) client_->DidChangeTitle(title);
}

void EnginePageFrame::DocumentTitleChanged(const RefString& title) {
  ReportTitleText(CollapseWhiteSpace(ToUtf16(title)));
}

void EnginePageFrame::AddMessageToConsole(int32_t source, int32_t level, const std::string& text,
                                          int32_t line, const std::string& url,
                                          const std::string* stack) {
  if (client_ == nullptr) return;
  std::string place = url;
  if (place.empty() && frame_->document() != nullptr) place = frame_->document()->url();
  client_->DidAddConsoleMessage(std::clamp(level, kConsoleLevelVerbose, kConsoleLevelError),
                                base::ConvertUtf8ToWide(text), line >= 0 ? line + 1 : 0,
                                base::ConvertUtf8ToWide(place),
                                stack != nullptr ? base::ConvertUtf8ToWide(*stack) : u"");
}

bool EnginePageFrame::DecodeDocumentAgain(runtime_base::TextEncoding encoding) {
  if (decodable_commit_ == nullptr || !encoding.IsValid()) return false;
  std::unique_ptr<runtime_base::EngineDocumentCommit> commit = std::move(decodable_commit_);
  // Asked while the commit's own parsing runs, the bytes are still the commit's local copy.
  if (bytes_being_parsed_ != nullptr) commit->bytes = *bytes_being_parsed_;
  // Given as the commit's charset, the encoding is certain: no declaration changes it again.
  commit->charset = encoding.name();
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](EnginePageFrame* frame, std::weak_ptr<bool> alive, uint64_t serial,
             std::unique_ptr<runtime_base::EngineDocumentCommit> commit) {
            // A later commit or the frame's end takes the place of this one.
            if (alive.expired() || frame->commit_serial_ != serial) return;
            // The owner commits it when it keeps its own record of the frame's document.
            if (frame->client_ == nullptr || !frame->client_->CommitDocumentAgain(*commit)) {
              frame->CommitDocument(*commit);
            }
          },
          this, std::weak_ptr<bool>(alive_), commit_serial_, std::move(commit)));
  return true;
}

void EnginePageFrame::DidDispatchLoadEvent() {
  load_event_done_ = true;
  decodable_commit_.reset();
  // The frame element showing the frame hears that its document loaded, before the frame stops
  // loading (so before its parent may). Its listeners may take the frame away.
  Element* owner = frame_->OwnerElement();
  if (owner != nullptr && owner->IsFrameOwnerElement()) {
    std::weak_ptr<bool> alive = alive_;
    static_cast<FrameOwnerElement*>(owner)->DispatchLoad();
    if (alive.expired()) return;
  }
  StopDelayingOwnerDocumentLoad();
  MaybeFinishLoading();
}

runtime_base::HostWindowRect EnginePageFrame::WindowRect() {
  runtime_base::HostWindowRect rect;
  if (client_ != nullptr && client_->GetWindowRect(&rect)) return rect;
  return {};
}

void EnginePageFrame::MaybeFinishLoading() {
  if (!loading_ || !load_event_done_) return;
  for (const std::unique_ptr<EnginePageFrame>& child : children_) {
    if (child->IsLoading()) return;
  }
  loading_ = false;
  DomServices::Current().probes->FrameStoppedLoading(frame_.Get());
  ReportTitle();
  // A print the document asked for while it loaded runs now.
  if (WindowObject* window = frame_.Get()->window()) window->PrintIfDeferred();
  if (client_ != nullptr) client_->DidStopLoading();
  if (parent_ != nullptr) parent_->MaybeFinishLoading();
}

}  // namespace engine
