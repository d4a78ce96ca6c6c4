// CueDisplayBoxElement (CueDisplayBox): the box of one displayed WebVTT cue in the media
// element's text-track overlay: an HTML division styled as the cue display part, holding the
// cue's background box. ApplyDisplayParameters writes the inline style the WebVTT rules give the
// box (position, direction, writing mode, offsets, size, alignment) and keeps its snap-to-lines
// position, NaN until it is placed and for cues that do not snap to lines.
//
//   engine::CueDisplayBox* box = engine::CueDisplayBox::Create(document);
//   engine::CueDisplayParameters parameters;
//   engine::VttCue::ComputeDisplayParameters(cue, &parameters);
//   box->ApplyDisplayParameters(parameters);
//
// Its layout object is a CueLayoutBox, except inside a region (position: relative), where it is
// the ordinary block. Lives in the node arena of its thread; main thread only.

#ifndef ENGINE_MEDIA_CUES_CUE_DISPLAY_BOX_ELEMENT_H_
#define ENGINE_MEDIA_CUES_CUE_DISPLAY_BOX_ELEMENT_H_

#include <limits>

#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {

struct CueDisplayParameters;

class CueDisplayBoxElement final : public HtmlElement {
 public:
  // The part name the box is styled by (32 characters).
  static constexpr char kPartName[] = "-vendor-media-text-track-display";

  static CueDisplayBoxElement* Create(Document& document);
  explicit CueDisplayBoxElement(Document* document);

  float snap_to_lines_position() const { return snap_to_lines_position_; }

  // Sets the box's inline style from `parameters` and keeps their snap-to-lines position.
  void ApplyDisplayParameters(const CueDisplayParameters& parameters);
  // The box's layout object for `style`: the element's ordinary box when the style's position
  // is relative (a cue in a region), else a new CueLayoutBox.
  LayoutNode* CreateLayoutObject(const ComputedStyle* style);

 private:
  float snap_to_lines_position_ = std::numeric_limits<float>::quiet_NaN();
};

// The layout object of a cue box outside a region: a block flow that keeps the box's
// snap-to-lines position for the cue layout.
// FIXME: the box lays out as a plain block at the place its inline style gives it; moving
// snapping cues off each other and into the display line by line is not done yet.
class CueLayoutBox final : public BlockFlowBox {
 public:
  CueLayoutBox(Node* node, float snap_to_lines_position)
      : BlockFlowBox(node), snap_to_lines_position_(snap_to_lines_position) {}
  const char* Name() const override { return "CueLayoutBox"; }
  float snap_to_lines_position() const { return snap_to_lines_position_; }

 private:
  float snap_to_lines_position_;
};

// The cue display's hook into box construction: cue boxes get the layout object they ask for, and
// the overlay container a block flow (at start-up, with the media text tracks).
void InstallCueDisplayBoxes();

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_CUE_DISPLAY_BOX_ELEMENT_H_
