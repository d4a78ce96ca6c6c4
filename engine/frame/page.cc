#include "engine/frame/page.h"

#include <utility>

#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/empty_page_client.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/root_frame_viewport.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/frame/window_proxy.h"

namespace engine {
namespace {

// Kinds of settings change the page answers (the rest have no reader in this process yet).
constexpr SettingChangeKind kStyleSettingChange = 0;
constexpr SettingChangeKind kScrollbarSettingChange = 1;
constexpr SettingChangeKind kMediaSettingChange = 8;
constexpr SettingChangeKind kMainWorldContextsSettingChange = 11;

// `visit` for `frame` and every in-process frame below it, parents first.
template <typename Visit>
void ForEachInProcessFrame(InProcessFrame* frame, const Visit& visit) {
  if (frame == nullptr) return;
  visit(*frame);
  for (InProcessFrame* child = frame->first_child(); child != nullptr;
       child = child->next_sibling()) {
    ForEachInProcessFrame(child, visit);
  }
}

}  // namespace

Page::Page(PageClient* client)
    : client_(client), scaled_viewport_(std::make_unique<ScaledViewport>(this)) {
  settings_.set_client(this);
}

Page::~Page() {
  scaled_viewport_.reset();
  settings_.set_client(nullptr);
}

void Page::SetRootScrollerRecord(std::unique_ptr<RootScrollerRecord> record) {
  root_scroller_record_ = std::move(record);
}

void Page::ClearRootScrollerRecordFor(const RootViewport* root_viewport) {
  if (root_scroller_record_ != nullptr && root_scroller_record_->root_viewport == root_viewport) {
    root_scroller_record_.reset();
  }
}

bool Page::SetVisibilityState(int32_t state) {
  if (state != kPageVisibilityVisible && state != kPageVisibilityHidden) return false;
  if (state == visibility_state_) return true;
  visibility_state_ = state;
  if (main_frame_ == nullptr) return true;
  if (InProcessFrame* main = InProcessFrame::InProcessOrNull(main_frame_)) {
    main->NotifyDocumentStateChange();
  } else {
    // A main frame shown by another process has no document here; its children in this
    // process still hear of the change.
    main_frame_->ForEachChildFrame();
  }
  return true;
}

void Page::SettingChanged(SettingChangeKind kind) {
  InProcessFrame* main = InProcessFrame::InProcessOrNull(main_frame_);
  switch (kind) {
    case kStyleSettingChange:
    case kMediaSettingChange:
      // The next lifecycle update restyles what the media queries now answer otherwise. The media
      // type and the values media queries report are read by every query, not only by the
      // expressions the style engine recorded, so their change rebuilds the rule sets.
      ForEachInProcessFrame(main, [kind](InProcessFrame& frame) {
        Document* document = frame.document();
        if (document == nullptr) return;
        if (kind == kMediaSettingChange && document->IsActive() &&
            document->style_engine() != nullptr) {
          document->style_engine()->MediaEnvironmentReplaced();
        }
        // Style settings include the font families and sizes: fonts are found again.
        if (kind == kStyleSettingChange && document->style_engine() != nullptr) {
          document->style_engine()->FontSettingsChanged();
        }
        document->MediaQueryAffectingValueChanged();
        if (frame.view() != nullptr) frame.view()->ScheduleVisualUpdate();
      });
      return;
    case kScrollbarSettingChange:
      ForEachInProcessFrame(main, [](InProcessFrame& frame) {
        if (frame.view() == nullptr) return;
        frame.view()->SetNeedsLayoutOnLayoutRoot();
        frame.view()->ScheduleVisualUpdate();
      });
      return;
    case kMainWorldContextsSettingChange:
      // Forced on: each frame that shows a document and has no main-world context gets one now.
      if (!settings_.ForcesMainWorldContexts()) return;
      ForEachInProcessFrame(main, [](InProcessFrame& frame) {
        if (frame.is_detached() || frame.document() == nullptr) return;
        if (WindowProxy* proxy = frame.script().window_proxies().MainWorldProxy()) {
          (void)proxy->InitializeIfNeeded();
        }
      });
      return;
    default:
      return;
  }
}

PageClient& Page::client() const {
  return client_ != nullptr ? *client_ : EmptyPageClient::Instance();
}

}  // namespace engine
