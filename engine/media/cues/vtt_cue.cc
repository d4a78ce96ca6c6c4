/*
 * Holds the text and layout settings of a WebVTT cue, reads those settings from a settings string,
 * and turns them into a styled box. Setters compare the new value with the stored one and, when it
 * differs, store it between BeginChange and EndCueChange, which also sets the rebuild flag.
 * PlaceDisplayInContainer goes through DisplayTree, which consumes that flag: it refills the
 * background box from the cached parsed text and recomputes position and size.
 * UpdateDisplayForTime and RemoveDisplay work on the box built there and do nothing to the tree
 * before it exists. ParseSettings writes fields without raising the flag, so a box that is already
 * built and unmarked keeps its old layout.
 */
#include "engine/media/cues/vtt_cue.h"

#include <float.h>
#include <math.h>

#include <limits>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/media/cues/cue_display.h"
#include "engine/media/cues/cue_display_box_element.h"
#include "engine/media/cues/vtt_element.h"
#include "engine/media/cues/vtt_region.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

// Shared by all cues in the process; a change affects later ParseSettings calls and leaves regions
// already assigned in place.
bool g_region_setting_enabled = true;

RefString Chars(const char* text) { return InternedString(text).string(); }

bool IsSettingSpace(char16_t c) { return c == ' ' || c == '\t'; }

// Tests for an ASCII prefix at `at`, case-sensitively. Needs at <= end: the subtraction is
// unsigned and would wrap to a huge length otherwise, defeating the bounds check.
bool StartsWith(const RefString& text, uint32_t at, uint32_t end, const char* word) {
  uint32_t length = static_cast<uint32_t>(strlen(word));
  if (end - at < length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[at + i] != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// Matches the whole run, so "rl" is accepted while "rlx" and "r" are not.
bool RunEquals(const RefString& text, uint32_t at, uint32_t end, const char* word) {
  return end - at == strlen(word) && StartsWith(text, at, end, word);
}

enum CueSetting { kNone, kVertical, kLine, kPosition, kSize, kAlign, kRegion };

// Reads a setting name plus its colon and leaves the cursor on the first character of the value.
// On kNone the cursor may sit unmoved or just past a matched name; both are fine, because
// ParseSettings skips from there to the next space or tab.
CueSetting ParseSettingName(const RefString& text, uint32_t* cursor, uint32_t end) {
  static constexpr struct {
    const char* name;
    CueSetting setting;
  } kNames[] = {{"vertical", kVertical}, {"line", kLine},   {"position", kPosition},
                {"size", kSize},         {"align", kAlign}, {"region", kRegion}};
  for (const auto& entry : kNames) {
    // With the feature off, "region:x" matches no other name either, so it ends as kNone and is
    // skipped like an unknown setting.
    if (entry.setting == kRegion && !g_region_setting_enabled) continue;
    if (!StartsWith(text, *cursor, end, entry.name)) continue;
    *cursor += static_cast<uint32_t>(strlen(entry.name));
    if (*cursor < end && text[*cursor] == ':') {
      ++*cursor;
      return entry.setting;
    }
    // None of the names is a prefix of another, so once one matches without a colon after it, no
    // later entry could match. "linear:5" stops here: "line" matched, but the next character is
    // "a".
    return kNone;
  }
  return kNone;
}

// A double narrowed to a float, saturating at the largest finite float of its sign.
float NarrowSaturating(double value) {
  // Converting a double outside the float range is undefined behaviour in C++, so the limits are
  // tested before the cast. For example 1e300 becomes FLT_MAX, and so does infinity. NaN fails
  // both tests and passes through.
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace

// Defines an accessor whose string is built on the first call and never deleted, so the returned
// reference stays valid even while static objects are destroyed at exit.
#define KILN_VTT_KEYWORD(Name, text)                                       \
  const InternedString& VttCueKeyword::Name() {                            \
    static const InternedString* const keyword = new InternedString(text); \
    return *keyword;                                                       \
  }
KILN_VTT_KEYWORD(Auto, "auto")
KILN_VTT_KEYWORD(Start, "start")
KILN_VTT_KEYWORD(Center, "center")
KILN_VTT_KEYWORD(End, "end")
KILN_VTT_KEYWORD(Left, "left")
KILN_VTT_KEYWORD(Right, "right")
KILN_VTT_KEYWORD(Rl, "rl")
KILN_VTT_KEYWORD(Lr, "lr")
#undef KILN_VTT_KEYWORD

VttCue* VttCue::Create(Document* document, double start_time, double end_time,
                       const RefString& text) {
  return MakeGarbageCollected<VttCue>(document, start_time, end_time, text);
}

// Line and position start as NaN (auto). The background box is made here, and its document is what
// later methods use as the cue's document; a cue built with a null document has no box and
// therefore no parsed text, display tree or execution context.
VttCue::VttCue(Document* document, double start_time, double end_time, const RefString& text)
    : TextTrackCue(start_time, end_time),
      text_(text),
      line_position_(std::numeric_limits<float>::quiet_NaN()),
      text_position_(std::numeric_limits<float>::quiet_NaN()) {
  if (document == nullptr) return;
  background_box_ = document->CreateElement(Chars("div"), nullptr);
  if (background_box_ != nullptr) background_box_->SetShadowPartName(Chars("cue"));
  if (document->frame() != nullptr) document->CountFeature(kVttCueFeature);
}

// The cue keeps no document pointer of its own, so the context is derived from the background box.
// A document without a frame hands over to its context document.
ExecutionContext* VttCue::GetExecutionContext() const {
  if (background_box_ == nullptr) return nullptr;
  Document* document = background_box_->document();
  if (document == nullptr) return nullptr;
  if (document->frame() != nullptr) return document;
  return document->context_document();
}

// Reports the heap pointers this class holds to the collector. A new collected member must be
// added here, or its object could be freed while the cue still points to it.
void VttCue::Trace(GcTracer* tracer) const {
  tracer->TraceMember(region_);
  tracer->TraceMember(parsed_text_);
  tracer->TraceMember(background_box_);
  tracer->TraceMember(display_tree_);
  TextTrackCue::Trace(tracer);
}

void VttCue::EndCueChange() {
  // Marked before the track refreshes its active cues, so that the refresh rebuilds this cue's
  // box when the cue stays active.
  vtt_flags_ |= kDisplayRebuildFlag;
  TextTrackCue::EndCueChange();
}

// The store runs strictly between the two halves of the protocol, so BeginChange sees the old
// value and EndCueChange the new one. Callers return early on equal values to avoid this work when
// nothing changes.
template <typename Store>
void VttCue::Change(Store store) {
  BeginChange();
  store();
  EndCueChange();
}

const InternedString& VttCue::VerticalKeyword() const {
  static const InternedString* const horizontal = new InternedString("");
  if (writing_direction_ == kVerticalGrowingLeft) return VttCueKeyword::Rl();
  if (writing_direction_ == kVerticalGrowingRight) return VttCueKeyword::Lr();
  return *horizontal;
}

const InternedString& VttCue::AlignKeyword() const {
  switch (alignment_) {
    case kAlignStart:
      return VttCueKeyword::Start();
    case kAlignEnd:
      return VttCueKeyword::End();
    case kAlignLeft:
      return VttCueKeyword::Left();
    case kAlignRight:
      return VttCueKeyword::Right();
    default:
      return VttCueKeyword::Center();
  }
}

void VttCue::SetText(const RefString& text) {
  if (text == text_) return;
  Change([&] {
    // The cached fragment belongs to the old text. Dropping it makes EnsureParsedText parse again
    // on the next request; keeping it would leave the rebuilt box showing the previous text.
    parsed_text_ = nullptr;
    text_ = text;
  });
}

void VttCue::SetRegion(VttRegion* region) {
  if (region == region_) return;
  Change([&] {
    region_ = region;
    // The collector has to be told about a pointer stored into an existing object, so the barrier
    // follows the store directly. A null region is accepted and takes the cue out of its region.
    HeapWriteBarrier(this, region);
  });
}

void VttCue::SetWritingDirection(int32_t direction) {
  // The upper limit also protects ComputeDisplayParameters, which uses the direction as an index
  // into a three-entry table.
  if (direction == writing_direction_ || direction < 0 || direction > 2) return;
  Change([&] { writing_direction_ = direction; });
}

void VttCue::SetSnapToLines(bool snap) {
  if (snap == snap_to_lines()) return;
  Change([&] {
    vtt_flags_ = snap ? (vtt_flags_ | kSnapToLinesFlag) : (vtt_flags_ & ~kSnapToLinesFlag);
  });
}

void VttCue::SetLine(double value, bool is_auto) {
  if (is_auto) {
    // NaN never compares equal to itself, so auto has to be detected with isnan; an equality test
    // would run the change protocol on each repeated auto.
    if (isnan(line_position_)) return;
    Change([&] { line_position_ = std::numeric_limits<float>::quiet_NaN(); });
    return;
  }
  // Unlike position and size, a line has no range limit here. An out-of-range percentage line such
  // as 150 is stored as given, and ComputedLinePosition deals with it when the value is used.
  float narrowed = NarrowSaturating(value);
  if (narrowed == line_position_) return;
  Change([&] { line_position_ = narrowed; });
}

void VttCue::SetPosition(double value, bool is_auto, BindingErrorState* errors) {
  if (is_auto) {
    if (isnan(text_position_)) return;
    Change([&] { text_position_ = std::numeric_limits<float>::quiet_NaN(); });
    return;
  }
  // Written as a negated range test so that NaN is rejected too; stored, it would silently mean
  // auto. With a null `errors` the bad value is dropped without a report. In both cases the old
  // position stays.
  if (!(value >= 0 && value <= 100)) {
    if (errors != nullptr) {
      errors->ThrowDomException(
          kIndexSizeErrorCode,
          OutOfBoundsMessage("position", value, 0, kBoundIncluded, 100, kBoundIncluded).c_str());
    }
    return;
  }
  // Compared after narrowing, because a double such as 33.3 differs from its stored float and
  // would otherwise look like a change on each call.
  float narrowed = static_cast<float>(value);
  if (narrowed == text_position_) return;
  Change([&] { text_position_ = narrowed; });
}

void VttCue::SetSize(double value, BindingErrorState* errors) {
  // The same negated test as for position: NaN fails both comparisons and is refused. Both ends, 0
  // and 100, are allowed.
  if (!(value >= 0 && value <= 100)) {
    if (errors != nullptr) {
      errors->ThrowDomException(
          kIndexSizeErrorCode,
          OutOfBoundsMessage("size", value, 0, kBoundIncluded, 100, kBoundIncluded).c_str());
    }
    return;
  }
  float narrowed = static_cast<float>(value);
  if (narrowed == size_) return;
  Change([&] { size_ = narrowed; });
}

void VttCue::SetAlign(int32_t alignment) {
  // The stored alignment later indexes a five-entry table in ComputeDisplayParameters, so values
  // outside the enum must not get through.
  if (alignment == alignment_ || alignment < kAlignStart || alignment > kAlignRight) return;
  Change([&] { alignment_ = alignment; });
}

void VttCue::SetRegionSettingEnabled(bool enabled) { g_region_setting_enabled = enabled; }

// Splits the text at spaces and tabs and applies the settings from left to right, so a later valid
// duplicate replaces an earlier one. A malformed value leaves its field unchanged and parsing goes
// on with the next run. Example: "line:20% align:end" sets the line to 20, clears snap-to-lines
// and sets kAlignEnd.
void VttCue::ParseSettings(VttCue* cue, const VttRegionMap* regions, const RefString& text) {
  uint32_t end = text.Length();
  uint32_t cursor = 0;
  while (true) {
    while (cursor < end && IsSettingSpace(text[cursor])) ++cursor;
    if (cursor >= end) return;
    CueSetting setting = ParseSettingName(text, &cursor, end);
    // A value ends at the next space or tab and may be empty: in "line: 5" the value of line is
    // empty and "5" is read as an unknown setting.
    uint32_t value_end = cursor;
    while (value_end < end && !IsSettingSpace(text[value_end])) ++value_end;
    uint32_t at = cursor;
    switch (setting) {
      case kVertical:
        if (RunEquals(text, at, value_end, "rl")) cue->writing_direction_ = kVerticalGrowingLeft;
        if (RunEquals(text, at, value_end, "lr")) cue->writing_direction_ = kVerticalGrowingRight;
        break;
      case kLine: {
        float number = 0;
        uint32_t c = at;
        // The percentage form is tried first, since a plain number shares its beginning. "20%"
        // stores 20 and turns snapping off; "120%" and "20%x" change nothing, and the break keeps
        // them from being retried as line numbers.
        if (ReadVttNumber(text, &c, value_end, &number) && c < value_end && text[c] == '%') {
          if (number >= 0 && number <= 100 && c + 1 == value_end) {
            cue->line_position_ = number;
            cue->vtt_flags_ &= ~kSnapToLinesFlag;
          }
          break;
        }
        // The first attempt may have moved the index, so the line-number form starts over from the
        // beginning of the value.
        c = at;
        bool negative = false;
        if (c < value_end && text[c] == '-') {
          negative = true;
          ++c;
        }
        if (!ReadVttNumber(text, &c, value_end, &number)) break;
        // The sign was consumed separately and is applied here: "-1" stores -1 and turns snapping
        // on. Zero is left alone so that "-0" does not store a negative zero.
        if (negative && number != 0) number = -number;
        if (c == value_end) {
          cue->line_position_ = number;
          cue->vtt_flags_ |= kSnapToLinesFlag;
        }
        break;
      }
      case kPosition:
      case kSize: {
        float number = 0;
        // The reader must also stop exactly at the end of the value, so trailing characters, as in
        // "50%x", void the setting.
        if (ReadVttPercentage(text, &at, value_end, &number) && at == value_end) {
          (setting == kPosition ? cue->text_position_ : cue->size_) = number;
        }
        break;
      }
      case kAlign: {
        // The order must match the Alignment enum, because the index is stored as the alignment:
        // "end" is entry 2, which is kAlignEnd.
        static constexpr const char* kAlignments[] = {"start", "center", "end", "left", "right"};
        for (int32_t i = 0; i < 5; ++i) {
          if (RunEquals(text, at, value_end, kAlignments[i])) cue->alignment_ = i;
        }
        break;
      }
      case kRegion: {
        if (regions == nullptr) break;
        // Copies the value into its own string so it can be compared with the region ids.
        std::u16string units;
        for (uint32_t i = at; i < value_end; ++i) units.push_back(text[i]);
        RefString id = MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
        VttRegion* found = nullptr;
        for (VttRegion* region : *regions) {
          if (region->id() == id) {
            // With duplicate ids the first region in the map wins.
            found = region;
            break;
          }
        }
        // An id that matches nothing stores null, which also clears a region set by an earlier
        // setting in the same text.
        cue->region_ = found;
        HeapWriteBarrier(cue, found);
        break;
      }
      case kNone:
        break;
    }
    // Moves past the value whether or not it was accepted. Each pass starts on a character that is
    // not a space, so the cursor moves forward and the loop ends.
    cursor = value_end;
  }
}

// Resolves auto to a number. A percentage line outside 0 to 100 gives 100, as does auto without
// snapping. Auto with snapping counts lines from the end by rendered track: index 0 gives -1 and
// index 2 gives -3, so cues of different tracks start on different lines. Without a track list
// that has an owner the result is -1.
float VttCue::ComputedLinePosition(VttCue* cue) {
  float line = cue->line_position_;
  bool numeric = !isnan(line);
  if (numeric && !cue->snap_to_lines() && (line < 0 || line > 100)) return 100;
  if (numeric) return line;
  if (!cue->snap_to_lines()) return 100;
  TextTrack* track = cue->track();
  if (track == nullptr || track->track_list() == nullptr ||
      track->track_list()->owner() == nullptr) {
    return -1;
  }
  return -static_cast<float>(track->RenderedTrackIndex() + 1);
}

// An auto position follows the alignment: 50 for center, 100 for end and right, 0 for start and
// left.
float VttCue::ComputedTextPosition(const VttCue* cue) {
  if (!isnan(cue->text_position_)) return cue->text_position_;
  switch (cue->alignment_) {
    case kAlignCenter:
      return 50;
    case kAlignEnd:
    case kAlignRight:
      return 100;
    default:
      return 0;
  }
}

// Parses at most once per text as long as parsing yields a fragment; SetText empties the cache.
// The result is shared with the display code, so callers must copy its nodes rather than move or
// edit them.
DocumentFragment* VttCue::EnsureParsedText() {
  if (parsed_text_ != nullptr || background_box_ == nullptr) return parsed_text_;
  Document* document = background_box_->document();
  if (document == nullptr) return nullptr;
  parsed_text_ = ParseVttCueText(*document, text_);
  HeapWriteBarrier(this, parsed_text_);
  return parsed_text_;
}

DocumentFragment* VttCue::GetCueAsHtml() {
  DocumentFragment* parsed = EnsureParsedText();
  if (parsed == nullptr) return nullptr;
  // Returns a new fragment per call, which keeps changes made to the result away from the cached
  // one. The background box cannot be null here, since without it there would be no parsed text.
  DocumentFragment* copy = background_box_->document()->CreateDocumentFragment();
  CopyParsedNodes(parsed, copy);
  return copy;
}

void VttCue::CopyParsedNodes(Node* source, Node* destination) {
  // WebVTT elements become their HTML equivalents; other nodes are copied as they are.
  NonThrowingErrorState errors;
  Document* document = background_box_ != nullptr ? background_box_->document() : nullptr;
  for (Node* child = source->firstChild(); child != nullptr; child = child->nextSibling()) {
    auto* vtt = dynamic_cast<VttElement*>(child);
    // Clones shallowly because the children are converted one by one in the recursion below; a
    // deep clone would duplicate them and leave nested WebVTT elements unconverted.
    Node* copy = vtt != nullptr && document != nullptr ? vtt->CreateEquivalentHtmlElement(*document)
                                                       : child->Clone(/*deep=*/false);
    // When no copy could be made, the node's whole subtree is left out as well.
    if (copy == nullptr) continue;
    destination->AppendChild(copy, &errors);
    if (child->firstChild() != nullptr) CopyParsedNodes(child, copy);
  }
}

// The cue display.

namespace {

// The page settings of the document's page (null without frame or page).
PageSettings* SettingsOf(Document* document) {
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  Page* page = document->frame()->page();
  return page != nullptr ? &page->settings() : nullptr;
}

void CountDisplayFeature(Document* document, uint16_t feature) {
  if (document != nullptr && document->frame() != nullptr && document->frame()->page() != nullptr) {
    document->CountFeature(feature);
  }
}

}  // namespace

// Counts the features in use, then inserts the box or the region's element. The counting comes
// first, so it happens even when no box can be made; the box is built even if the container is
// null.
void VttCue::PlaceDisplayInContainer(Element* container) {
  Document* document = background_box_ != nullptr ? background_box_->document() : nullptr;
  CountDisplayFeature(document, kCueDisplayedFeature);
  if (writing_direction_ != kHorizontal) CountDisplayFeature(document, kVerticalCueFeature);
  if (!snap_to_lines()) CountDisplayFeature(document, kNotSnappingCueFeature);
  if (!isnan(line_position_)) CountDisplayFeature(document, kCueLineSetFeature);
  if (isnan(text_position_)) CountDisplayFeature(document, kCueAutoPositionFeature);
  if (size_ != 100) CountDisplayFeature(document, kCueSizeSetFeature);
  if (alignment_ != kAlignCenter) CountDisplayFeature(document, kCueAlignmentSetFeature);

  CueDisplayBox* box = DisplayTree();
  if (box == nullptr || container == nullptr) return;
  NonThrowingErrorState errors;
  if (region_ == nullptr) {
    // A box already inside the container is not appended again, which would move it behind its
    // siblings. A box without children is not inserted.
    if (box->firstChild() != nullptr && box != container && !box->IsDescendantOf(container)) {
      container->AppendChild(box, &errors);
    }
    return;
  }
  Element* region_element = region_->region_display_element();
  // The region's element is created by the first cue that needs it and stored on the region, so
  // later cues of that region share it.
  if (region_element == nullptr) {
    region_element = document != nullptr ? document->CreateElement(Chars("div"), nullptr) : nullptr;
    if (region_element == nullptr) return;
    region_->set_region_display_element(region_element);
    region_->PrepareDisplayTree();
  }
  if (region_element != container && !region_element->IsDescendantOf(container)) {
    container->AppendChild(region_element, &errors);
  }
  region_->AppendCueBox(box);
}

CueDisplayBox* VttCue::DisplayTree() {
  if (background_box_ == nullptr) return nullptr;
  NonThrowingErrorState errors;
  // The wrapper and its background box are joined once; later rebuilds replace what is inside the
  // background box and keep these two elements.
  if (display_tree_ == nullptr) {
    Document* document = background_box_->document();
    if (document == nullptr) return nullptr;
    set_display_tree(CueDisplayBox::Create(*document));
    display_tree_->AppendChild(background_box_, &errors);
  }
  if (!display_needs_rebuild()) {
    ApplyUserCaptionStyle();
    return display_tree_;
  }
  // The background box takes a fresh copy of the parsed text; WebVTT elements stay WebVTT
  // elements.
  if (DocumentFragment* parsed = EnsureParsedText()) {
    // The old nodes go first, or the new text would be added after them. The clones leave the
    // cached fragment intact for the next rebuild and for GetCueAsHtml.
    background_box_->RemoveChildren();
    parsed->CloneChildNodes(background_box_);
  }
  if (region_ == nullptr) {
    CueDisplayParameters parameters;
    ComputeDisplayParameters(this, &parameters);
    display_tree_->ApplyDisplayParameters(parameters);
  } else {
    auto* style = static_cast<MutablePropertySet*>(display_tree_->EnsureMutableInlineStyle());
    // A cue in a region is laid out by the region, so it gets relative positioning in place of
    // computed coordinates. The element is notified when the style call reports success.
    if (style != nullptr && style->SetIdentifierValue(kPropertyPosition, kKeywordRelative, false)) {
      display_tree_->InlineStyleChanged();
    }
  }
  ApplyUserCaptionStyle();
  // Cleared last, so the early returns above leave the cue marked and a later call tries again.
  clear_display_rebuild();
  return display_tree_;
}

void VttCue::ComputeDisplayParameters(VttCue* cue, CueDisplayParameters* parameters) {
  // The direction of the text, from its first strong character.
  parameters->direction = DetermineCueTextDirection(cue->EnsureParsedText());
  if (parameters->direction == kKeywordRtl && cue->background_box_ != nullptr) {
    CountDisplayFeature(cue->background_box_->document(), kRightToLeftCueFeature);
  }
  static constexpr int32_t kTextAligns[] = {kKeywordStart, kKeywordCenter, kKeywordEnd,
                                            kKeywordLeft, kKeywordRight};
  static constexpr int32_t kWritingModes[] = {kKeywordHorizontalTb, kKeywordVerticalRl,
                                              kKeywordVerticalLr};
  parameters->text_align = kTextAligns[cue->alignment_];
  parameters->writing_mode = kWritingModes[cue->writing_direction_];

  // Left aligns as start and right as end.
  int32_t alignment = cue->alignment_;
  if (alignment == kAlignLeft) alignment = kAlignStart;
  if (alignment == kAlignRight) alignment = kAlignEnd;

  float position = ComputedTextPosition(cue);
  float maximum_size = 0;
  switch (alignment) {
    case kAlignStart:
      maximum_size = 100 - position;
      break;
    case kAlignEnd:
      maximum_size = position;
      break;
    default:
      // A centered box grows equally both ways, so the nearer edge limits it to twice that
      // distance. Position 30 allows 60; position 80 allows 40.
      maximum_size = 2 * (position <= 50 ? position : 100 - position);
      break;
  }
  parameters->size = cue->size_ <= maximum_size ? cue->size_ : maximum_size;

  float along = position;
  // Turns the anchor into the starting edge of the box. Centered at 30 with size 100, the size is
  // capped to 60 and the box starts at 0; end-aligned at 80 with size 50, it starts at 30.
  if (alignment == kAlignCenter) along = position - parameters->size * 0.5f;
  if (alignment == kAlignEnd) along = position - parameters->size;

  float line = ComputedLinePosition(cue);
  // A snapping line is a line number, not a percentage, so the coordinate stays 0 and the number
  // travels in snap_to_lines_position. That field is NaN for cues that do not snap.
  float across = cue->snap_to_lines() ? 0 : line;
  // Position runs along the text and line across it, so the two axes swap for vertical writing.
  if (cue->writing_direction_ == kHorizontal) {
    parameters->x = along;
    parameters->y = across;
  } else {
    parameters->y = along;
    parameters->x = across;
  }
  parameters->snap_to_lines_position =
      cue->snap_to_lines() ? line : std::numeric_limits<float>::quiet_NaN();
}

void VttCue::ApplyUserCaptionStyle() {
  if (background_box_ == nullptr) return;
  PageSettings* settings = SettingsOf(background_box_->document());
  if (settings == nullptr) return;
  const struct {
    const RefString& value;
    int32_t property;
  } kOverrides[] = {
      {settings->TextTrackBackgroundColor(), kPropertyBackgroundColor},
      {settings->TextTrackFontFamily(), kPropertyFontFamily},
      {settings->TextTrackFontStyle(), kPropertyFontStyle},
      {settings->TextTrackFontVariant(), kPropertyFontVariant},
      {settings->TextTrackTextColor(), kPropertyColor},
      {settings->TextTrackTextShadow(), kPropertyTextShadow},
      {settings->TextTrackTextSize(), kPropertyFontSize},
  };
  for (const auto& entry : kOverrides) {
    // An unset or empty setting is skipped, leaving the box's own value for that property.
    if (entry.value.IsNull() || entry.value.IsEmpty()) continue;
    (void)background_box_->SetInlineStyleProperty(entry.property, entry.value);
  }
}

void VttCue::UpdateDisplayForTime(double time) {
  if (display_tree_ == nullptr || display_tree_->firstChild() == nullptr) return;
  // Nodes are visited in tree order and take the state set by the timestamps before them. With
  // start 1, stamps 2 and 3 and time 2.5, elements before stamp 3 are past and those after it are
  // not. Once false, the state stays false for the rest of the walk.
  bool past = !(time < start_time());
  for (Node* node = display_tree_->firstChild(); node != nullptr;
       node = TreeTraversal::NextWithin(node, display_tree_)) {
    if (node->nodeType() == Node::kProcessingInstructionNode &&
        node->nodeName().EqualsCString(kVttTimestampNodeName)) {
      double stamp = 0;
      if (ReadVttTimestamp(static_cast<CharacterData*>(node)->data(), &stamp) && time < stamp) {
        past = false;
      }
      continue;
    }
    auto* element = dynamic_cast<VttElement*>(node);
    if (element == nullptr) continue;
    element->SetIsPast(past);
    if (!id().string().IsEmpty()) element->SetAttribute(GetDomNames().id_attr, id().string());
  }
}

void VttCue::RemoveDisplay(bool notify_region) {
  if (region_ != nullptr && notify_region && display_tree_ != nullptr) {
    region_->DetachCueBox(display_tree_);
  }
  if (display_tree_ == nullptr) return;
  // The parent is read after the region has been told, since the region may already have taken the
  // box out. The box itself is kept in display_tree_, so the cue can be shown again without
  // building a new one.
  if (ParentNode* parent = display_tree_->parentNode()) {
    NonThrowingErrorState errors;
    parent->RemoveChild(display_tree_, &errors);
  }
}

void VttCue::set_display_tree(CueDisplayBox* box) {
  display_tree_ = box;
  HeapWriteBarrier(this, box);
}

}  // namespace engine
