// VttRegion: a WebVTT region: a rectangle of the video viewport into which the cues that name it
// are stacked, optionally scrolling up as new cues arrive. Scripts make one with the VTTRegion
// constructor; a WebVTT region definition fills one from its settings text (ParseSettings). The
// cue display asks the region for its display element (two divisions with inline style: the
// region and its cue container), appends cue boxes to it and tells it before a box goes.
//
//   auto* region = engine::VttRegion::Create();
//   region->ParseSettings(text);            // "id=fred width=40% lines=3 scroll=up"
//   region->SetWidth(100.5, &errors);       // IndexSizeError, width unchanged
//
// Scrolling moves the cue container up by at most one overflowing box per step: the first step
// runs when a box is appended, the following ones from the scroll timer (delay 0 without scroll,
// kRegionScrollDelay seconds with it). Collected; main thread only.

#ifndef ENGINE_MEDIA_CUES_VTT_REGION_H_
#define ENGINE_MEDIA_CUES_VTT_REGION_H_

#include <stdint.h>

#include <memory>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Element;
class VttRegionScrollTimer;

// The height of one region line in viewport-height units, and the delay between scroll steps.
inline constexpr float kRegionLineHeight = 5.33f;
inline constexpr float kRegionScrollDelay = 0.433f;

class VttRegion final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The fixed names: the region's and its cue container's pseudo-element identifiers, and the
  // class a scrolling container carries.
  static const RefString& RegionPseudoName();
  static const RefString& CueContainerPseudoName();
  static const RefString& ScrollingClassName();

  static VttRegion* Create();
  VttRegion();
  ~VttRegion() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  const RefString& id() const { return id_; }
  void SetId(const RefString& id) { id_ = id; }
  double width() const { return width_; }
  int32_t lines() const { return lines_; }
  float region_anchor_x() const { return region_anchor_x_; }
  float region_anchor_y() const { return region_anchor_y_; }
  float viewport_anchor_x() const { return viewport_anchor_x_; }
  float viewport_anchor_y() const { return viewport_anchor_y_; }
  bool scroll() const { return scroll_; }
  double current_top() const { return current_top_; }

  // The script setters: a value outside [0, 100] (a negative line count) raises IndexSizeError
  // and changes nothing.
  void SetWidth(double value, BindingErrorState* errors);
  void SetLines(int32_t value, BindingErrorState* errors);
  void SetRegionAnchorX(double value, BindingErrorState* errors);
  void SetRegionAnchorY(double value, BindingErrorState* errors);
  void SetViewportAnchorX(double value, BindingErrorState* errors);
  void SetViewportAnchorY(double value, BindingErrorState* errors);
  // "up" when scrolling, else the empty string.
  RefString ScrollValue() const;
  // Only "" and "up" are values; false (nothing changed) for any other text.
  bool SetScrollValue(const RefString& value);

  // Applies a region settings text; bad settings are skipped.
  void ParseSettings(const RefString& text);

  // The display: the region element (made by the cue display) and its cue container.
  Element* region_display_element() const { return region_display_element_; }
  void set_region_display_element(Element* element);
  Element* cue_container() const { return cue_container_; }
  // Styles the region element and builds the cue container inside it.
  void PrepareDisplayTree();
  // Adds a cue box (once) and scrolls.
  void AppendCueBox(Element* box);
  // Before a box inside the region is removed for good.
  void DetachCueBox(Element* box);
  void ScrollToLastCueBox();
  void OnScrollTimer();
  bool IsScrollTimerActive() const;

 private:
  bool CheckPercent(double value, const char* name, BindingErrorState* errors) const;
  void SetTop(double pixels);

  RefString id_;
  double width_ = 100.0;
  int32_t lines_ = 3;
  float region_anchor_x_ = 0;
  float region_anchor_y_ = 100;
  float viewport_anchor_x_ = 0;
  float viewport_anchor_y_ = 100;
  bool scroll_ = false;
  Element* cue_container_ = nullptr;
  Element* region_display_element_ = nullptr;
  double current_top_ = 0.0;
  std::unique_ptr<VttRegionScrollTimer> scroll_timer_;
};

// Raises IndexSizeError for a negative line count: "The line count <value> is negative: ...".
void ThrowNegativeLinesError(BindingErrorState* errors, int32_t value);

// WebVTT value readers over a text from `*cursor` up to `end`: each reports success and leaves
// the cursor after what it read (unchanged on failure).
bool ReadVttNumber(const RefString& text, uint32_t* cursor, uint32_t end, float* value);
bool ReadVttPercentage(const RefString& text, uint32_t* cursor, uint32_t end, float* value);
bool ReadVttPercentagePair(const RefString& text, uint32_t* cursor, uint32_t end, float* x,
                           float* y);
bool ReadVttInteger(const RefString& text, uint32_t* cursor, uint32_t end, int32_t* value);

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_VTT_REGION_H_
