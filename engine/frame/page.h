// Page: what the frames of one page share: the page's client, its settings, its feature-use
// recorder, its autoscroll and overscroll, its scale limits and scaled viewport, its main frame and
// the count of its subframes.
//
//   engine::Page page(&page_client);
//   auto* frame = engine::MakeGarbageCollected<engine::InProcessFrame>(isolate, &page);
//   page.main_frame();           // frame
//
// The embedder owns the page and keeps it until its frames are detached; a frame made without a
// page by the in-process frame's plain constructor makes one of its own (its page's client is
// then the empty page client). The page is its settings' client: a change of a setting that
// media queries read re-evaluates the media queries of every document of the page shown in this
// process, and one that decides scrollbars lays their views out again. Main thread only.

#ifndef ENGINE_FRAME_PAGE_H_
#define ENGINE_FRAME_PAGE_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/timelines/page_animation_driver.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/scrolling/autoscroll_controller.h"
#include "engine/frame/scrolling/overscroll_controller.h"
#include "engine/frame/scrolling/scale_limit_layers.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/html/console/origin_feature_reporter.h"

namespace engine {

class EditorClient;
class Frame;
class PageClient;
class RootViewport;
class ScaledViewport;
struct RootScrollerRecord;

class Page final : public SettingsClient {
 public:
  // `client` (may be null: the empty page client answers) must outlive the page.
  explicit Page(PageClient* client = nullptr);
  ~Page() override;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  PageClient& client() const;
  void set_client(PageClient* client) { client_ = client; }
  // The settings that scripts, style and the parser read.
  PageSettings& settings() { return settings_; }
  // The embedder's say on script clipboard access (editor_client.h); null when it gave none.
  EditorClient* editor_client() const { return editor_client_; }
  void set_editor_client(EditorClient* client) { editor_client_ = client; }
  // What the page's documents used of the platform's features.
  FeatureUseRecorder& feature_use_recorder() { return feature_use_recorder_; }
  // The per-site usage reports of the page's documents, sent when the page goes.
  OriginFeatureReporter& origin_feature_reporter() { return origin_feature_reporter_; }
  // Deprecation warnings (deprecation.h): while muted (a count, for nested scopes) nothing is
  // counted or written; the style properties a warning was written for, once each.
  void MuteDeprecations() { ++deprecation_mute_count_; }
  void UnmuteDeprecations() { --deprecation_mute_count_; }
  uint32_t deprecation_mute_count() const { return deprecation_mute_count_; }
  TaggedBitSet& warned_deprecated_properties() { return warned_deprecated_properties_; }
  // What the page's documents' animation timelines read: the frame clock and whether the page is
  // servicing its animations.
  PageAnimationDriver& animation_driver() { return animation_driver_; }
  // The page's autoscroll (a selection dragged past a scroller's edge).
  AutoscrollController& autoscroll_controller() { return autoscroll_controller_; }
  // How far the page's scroll gestures pushed past the end of its root scroller.
  OverscrollController& overscroll_controller() { return overscroll_controller_; }
  // The page's scale limits, and the part of the main frame's contents shown at the page scale.
  ScaleLimitLayers& scale_limit_layers() { return scale_limit_layers_; }
  ScaledViewport& scaled_viewport() { return *scaled_viewport_; }
  // The page's root scroller (root_frame_viewport.h): installed by its main frame's view with
  // its root viewport (CreateRootFrameViewport); null before, and after that view went.
  const RootScrollerRecord* root_scroller_record() const { return root_scroller_record_.get(); }
  void SetRootScrollerRecord(std::unique_ptr<RootScrollerRecord> record);
  // Drops the record when it names `root_viewport` (a view letting its root viewport go).
  void ClearRootScrollerRecordFor(const RootViewport* root_viewport);
  Frame* main_frame() const { return main_frame_; }
  void set_main_frame(Frame* frame) { main_frame_ = frame; }
  // The page's subframes: frames that an owner element of one of its documents shows.
  int32_t subframe_count() const { return subframe_count_; }
  void IncrementSubframeCount() { ++subframe_count_; }
  void DecrementSubframeCount() { --subframe_count_; }

  // Whether the page is shown (kPageVisibilityVisible, 0) or hidden (kPageVisibilityHidden, 1):
  // its window or view was hidden or minimised. The documents of its frames read it as their
  // visibility state. A change tells the main frame (InProcessFrame::NotifyDocumentStateChange),
  // which tells its documents and children; setting the state it has, or one that is neither,
  // does nothing (false for the latter).
  int32_t visibility_state() const { return visibility_state_; }
  [[nodiscard]] bool SetVisibilityState(int32_t state);

  // The page's focus across its frames, and whether the Tab key moves it through the elements
  // of the page's documents (on by default; an embedder that takes the Tab key turns it off).
  FocusController& focus_controller() { return focus_controller_; }
  bool tab_key_cycles_through_elements() const { return tab_key_cycles_through_elements_; }
  void set_tab_key_cycles_through_elements(bool on) { tab_key_cycles_through_elements_ = on; }

  // Whether a script opened the page (window.open), and whether a script asked it to close.
  bool opened_by_script() const { return opened_by_script_; }
  void set_opened_by_script(bool opened) { opened_by_script_ = opened; }
  bool closing() const { return closing_; }
  void set_closing() { closing_ = true; }

  // What a change of a setting of `kind` makes the page do: kinds 0 (the default font size of
  // media-query lengths, among others) and 8 (the values media queries report) re-evaluate the
  // media queries of every document of the page's in-process frames; kind 1 (scrollbar and root
  // scroller flags) marks their views for layout. Other kinds have no reader in this process yet.
  void SettingChanged(SettingChangeKind kind) override;

 private:
  PageClient* client_;
  EditorClient* editor_client_ = nullptr;
  bool opened_by_script_ = false;
  bool closing_ = false;
  PageSettings settings_;
  FeatureUseRecorder feature_use_recorder_;
  OriginFeatureReporter origin_feature_reporter_;
  uint32_t deprecation_mute_count_ = 0;
  TaggedBitSet warned_deprecated_properties_{kCountedPropertyIdCount};
  AutoscrollController autoscroll_controller_;
  PageAnimationDriver animation_driver_;
  OverscrollController overscroll_controller_;
  ScaleLimitLayers scale_limit_layers_;
  Frame* main_frame_ = nullptr;
  int32_t subframe_count_ = 0;
  int32_t visibility_state_ = 0;
  std::unique_ptr<RootScrollerRecord> root_scroller_record_;
  FocusController focus_controller_{this};
  bool tab_key_cycles_through_elements_ = true;
  // Made last and let go first: it reads the page's other members.
  std::unique_ptr<ScaledViewport> scaled_viewport_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_H_
