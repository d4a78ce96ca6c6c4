// VttCue: a WebVTT cue: a text-track cue with its text and the WebVTT cue settings (writing
// direction, line, position, size, alignment, snap-to-lines, region), the settings-text parser,
// and the computed line and position the cue display uses. Its script interface is "VTTCue".
//
//   engine::VttCue* cue = engine::VttCue::Create(document, 1, 2, text);
//   engine::VttCue::ParseSettings(cue, &regions, settings);   // "line:20% align:end"
//   cue->SetPosition(100.5, false, &errors);                  // IndexSizeError, unchanged
//
// NaN in line and position, and only NaN, stands for auto. Every setter that changes a value
// runs the change protocol (the track takes the cue out of its schedule and puts it back) and
// marks the display for rebuilding; the settings parser writes the fields directly. The cue
// display (DisplayTree and the three display operations) builds the cue box on first display,
// rebuilds its content and inline style when the display is marked, and moves it into and out of
// the media element's overlay or the cue's region. Collected; main thread only.

#ifndef ENGINE_MEDIA_CUES_VTT_CUE_H_
#define ENGINE_MEDIA_CUES_VTT_CUE_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "engine/media/tracks/text_track_cue.h"

namespace engine {

class BindingErrorState;
class CueDisplayBoxElement;
struct CueDisplayParameters;
class Document;
class DocumentFragment;
class Element;
class Node;
class VttRegion;

// The WebVTT keywords, made once.
struct VttCueKeyword {
  static const InternedString& Auto();
  static const InternedString& Start();
  static const InternedString& Center();
  static const InternedString& End();
  static const InternedString& Left();
  static const InternedString& Right();
  static const InternedString& Rl();
  static const InternedString& Lr();
};

// The cue display's box of a cue (one element class under two names).
using CueDisplayBox = CueDisplayBoxElement;

// The regions a settings text may name, looked up by id.
using VttRegionMap = BufferVector<VttRegion*>;

class VttCue final : public TextTrackCue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static constexpr int32_t kHorizontal = 0;
  static constexpr int32_t kVerticalGrowingLeft = 1;
  static constexpr int32_t kVerticalGrowingRight = 2;
  enum Alignment : int32_t { kAlignStart, kAlignCenter, kAlignEnd, kAlignLeft, kAlignRight };

  // Flag bits of the WebVTT part.
  static constexpr uint8_t kSnapToLinesFlag = 1;
  static constexpr uint8_t kDisplayRebuildFlag = 2;
  // The feature counted when a cue is made.
  static constexpr uint16_t kVttCueFeature = 409;
  // Features counted as a cue is displayed: always, for vertical cues, cues that do not snap to
  // lines, a line that is not auto, a text position that is auto, a size that is not 100, an
  // alignment that is not center; and for cue text that runs right to left.
  static constexpr uint16_t kCueDisplayedFeature = 410;
  static constexpr uint16_t kVerticalCueFeature = 411;
  static constexpr uint16_t kNotSnappingCueFeature = 412;
  static constexpr uint16_t kCueLineSetFeature = 413;
  static constexpr uint16_t kCueAutoPositionFeature = 414;
  static constexpr uint16_t kCueSizeSetFeature = 415;
  static constexpr uint16_t kCueAlignmentSetFeature = 416;
  static constexpr uint16_t kRightToLeftCueFeature = 418;

  static VttCue* Create(Document* document, double start_time, double end_time,
                        const RefString& text);
  VttCue(Document* document, double start_time, double end_time, const RefString& text);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "VTTCue"; }
  ExecutionContext* GetExecutionContext() const override;
  void Trace(GcTracer* tracer) const override;
  void EndCueChange() override;
  // The display operations: the cue box goes into `container` (or into the cue's region, whose
  // display element goes into the container), its timestamped parts are marked past or future
  // for `time`, and it leaves its parent (telling the region first when `notify_region`).
  void PlaceDisplayInContainer(Element* container) override;
  void UpdateDisplayForTime(double time) override;
  void RemoveDisplay(bool notify_region) override;

  const RefString& text() const { return text_; }
  float line_position() const { return line_position_; }
  float text_position() const { return text_position_; }
  float size() const { return size_; }
  int32_t writing_direction() const { return writing_direction_; }
  int32_t alignment() const { return alignment_; }
  VttRegion* region() const { return region_; }
  bool snap_to_lines() const { return (vtt_flags_ & kSnapToLinesFlag) != 0; }
  bool display_needs_rebuild() const { return (vtt_flags_ & kDisplayRebuildFlag) != 0; }
  void clear_display_rebuild() { vtt_flags_ &= ~kDisplayRebuildFlag; }
  Element* background_box() const { return background_box_; }

  // The keyword of the writing direction ("", "rl", "lr") and of the alignment.
  const InternedString& VerticalKeyword() const;
  const InternedString& AlignKeyword() const;

  // The setters a script reaches. A string outside a keyword set is the caller's warning; these
  // take valid values only. Range checks raise IndexSizeError into `errors`.
  void SetText(const RefString& text);
  void SetRegion(VttRegion* region);
  void SetWritingDirection(int32_t direction);
  void SetSnapToLines(bool snap);
  // `is_auto`: the auto keyword (then `value` is ignored).
  void SetLine(double value, bool is_auto);
  void SetPosition(double value, bool is_auto, BindingErrorState* errors);
  void SetSize(double value, BindingErrorState* errors);
  void SetAlign(int32_t alignment);

  // The WebVTT settings text; `regions` null: a region setting is ignored.
  static void ParseSettings(VttCue* cue, const VttRegionMap* regions, const RefString& text);
  // Whether the region setting is read at all (a runtime feature; on by default).
  static void SetRegionSettingEnabled(bool enabled);

  static float ComputedLinePosition(VttCue* cue);
  static float ComputedTextPosition(const VttCue* cue);

  // The parsed cue text (made on first need) and its copy as HTML nodes.
  DocumentFragment* EnsureParsedText();
  DocumentFragment* GetCueAsHtml();
  // Copies the children of `source` into `destination`, recursing into containers.
  void CopyParsedNodes(Node* source, Node* destination);

  // The cue box, made on the first call; rebuilt (content and inline style) when the display is
  // marked for rebuilding. The user's caption style is applied on every call. Null for a cue
  // made without a document.
  CueDisplayBox* DisplayTree();
  // Where the WebVTT rules put the cue box (counts the right-to-left feature).
  static void ComputeDisplayParameters(VttCue* cue, CueDisplayParameters* parameters);
  // The seven text-track style settings of the page, when set, on the background box.
  void ApplyUserCaptionStyle();

  // The display tree (made by the cue display on first display; null before).
  CueDisplayBox* display_tree() const { return display_tree_; }
  void set_display_tree(CueDisplayBox* box);

 private:
  // Runs the change protocol around `store`.
  template <typename Store>
  void Change(Store store);

  RefString text_;
  float line_position_;
  float text_position_;
  float size_ = 100.0f;
  int32_t writing_direction_ = kHorizontal;
  int32_t alignment_ = kAlignCenter;
  VttRegion* region_ = nullptr;
  DocumentFragment* parsed_text_ = nullptr;
  Element* background_box_ = nullptr;
  CueDisplayBox* display_tree_ = nullptr;
  uint8_t vtt_flags_ = kSnapToLinesFlag | kDisplayRebuildFlag;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_VTT_CUE_H_
