/*
 * Keeps the values of one caption region, turns them into inline styles and moves its cue boxes
 * upwards when they overflow. Values arrive through checked setters or from ParseSettings, which
 * uses the cursor-based readers and ignores what they refuse. PrepareDisplayTree needs the display
 * element to be set first, then builds the container that the appending, scrolling and detaching
 * methods share. Scrolling is a loop through the timer: each step measures the boxes, shifts the
 * container by changing current_top_ and starts the timer for the next step, until no box
 * overflows.
 */
#include "engine/media/cues/vtt_region.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/collections/dom_token_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/timers/pausable_context_timer.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Builds the string on first use and stores it in the caller's static slot, so later calls return
// the same object. It is never deleted, which keeps the returned reference valid for good. There
// is no locking around the slot.
const RefString& FixedText(const char* text, const RefString** slot) {
  if (*slot == nullptr) *slot = new RefString(InternedString(text).string());
  return **slot;
}

RefString Chars(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// Space, tab, line feed, form feed and carriage return.
bool IsVttWhitespace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Compares a prefix only; whatever follows the word is for the caller to check. `at` must not be
// beyond `end`, because the unsigned subtraction would wrap and let the loop read past the text.
bool StartsWith(const RefString& text, uint32_t at, uint32_t end, const char* word) {
  uint32_t length = static_cast<uint32_t>(strlen(word));
  if (end - at < length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[at + i] != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// The unit is appended directly to the number, so 40 with "%" becomes "40%". A null element is
// ignored, which lets SetTop run before a container exists.
void SetLength(Element* element, int32_t property, double value, const char* unit) {
  if (element == nullptr) return;
  (void)element->SetInlineStyleProperty(property, Chars(ScriptNumberText(value) + unit));
}

// Setting names in the order they are tried, with their numbers.
enum RegionSetting { kNoSetting = 0, kId = 1, kWidth = 2, kLines = 3, kRegionAnchor = 4,
                     kViewportAnchor = 5, kScroll = 6 };

// On a match the cursor moves past the name, otherwise it stays. The match is by prefix: "idx=1"
// yields kId with the cursor on 'x', and the caller then rejects it for lacking '='. No name here
// is a prefix of another, so the order of the table does not affect the result; a new name must
// keep that true.
RegionSetting ParseSettingName(const RefString& text, uint32_t* cursor, uint32_t end) {
  static constexpr struct {
    const char* name;
    RegionSetting setting;
  } kNames[] = {{"id", kId},
                {"lines", kLines},
                {"width", kWidth},
                {"viewportanchor", kViewportAnchor},
                {"regionanchor", kRegionAnchor},
                {"scroll", kScroll}};
  for (const auto& entry : kNames) {
    if (StartsWith(text, *cursor, end, entry.name)) {
      *cursor += static_cast<uint32_t>(strlen(entry.name));
      return entry.setting;
    }
  }
  return kNoSetting;
}

}  // namespace

// The region's one-shot scroll timer: its firings run the next scrolling step on the region's
// document's task runner, and follow the document's pauses.
class VttRegionScrollTimer {
 public:
  // The callback holds a plain pointer to the region. The region owns this timer through
  // scroll_timer_, so the timer must not be handed to anything that could outlive the region.
  VttRegionScrollTimer(ExecutionContext* context, VttRegion* region)
      : timer_(context, kDomManipulationTaskType, [region] { region->OnScrollTimer(); }) {}
  void Start(double delay_seconds) {
    timer_.Start(base::Duration::FromSecondsDouble(delay_seconds), base::Duration());
  }
  void Stop() { timer_.Stop(); }
  bool IsActive() const { return timer_.IsActive(); }

 private:
  PausableContextTimer timer_;
};

void ThrowNegativeLinesError(BindingErrorState* errors, int32_t value) {
  if (errors == nullptr) return;
  errors->ThrowDomException(kIndexSizeErrorCode, NegativeValueMessage("line count", value).c_str());
}

// Reads digits with an optional fraction and no sign, so the result is never negative. "12.5"
// gives 12, then adds 5 * 0.1; ".5" is accepted, while "5." is refused. Work happens on a local
// cursor, so a failure leaves the caller's cursor and value alone.
bool ReadVttNumber(const RefString& text, uint32_t* cursor, uint32_t end, float* value) {
  uint32_t at = *cursor;
  // A double lets a very long run of digits grow towards infinity instead of overflowing an
  // integer. The result is capped at the largest float before it is narrowed.
  double number = 0;
  bool digits = false;
  while (at < end && IsDigit(text[at])) {
    number = number * 10 + (text[at] - '0');
    digits = true;
    ++at;
  }
  if (at < end && text[at] == '.') {
    uint32_t after_point = at + 1;
    double scale = 0.1;
    bool fraction = false;
    while (after_point < end && IsDigit(text[after_point])) {
      number += (text[after_point] - '0') * scale;
      scale /= 10;
      fraction = true;
      ++after_point;
    }
    // A point must have at least one digit after it, even when digits came before it.
    if (!fraction) return false;
    at = after_point;
    digits = true;
  }
  if (!digits) return false;
  *value = static_cast<float>(std::min(number, 3.4028234663852886e38));
  *cursor = at;
  return true;
}

// The '%' must directly follow the number, and the limits are inclusive: "100%" passes and
// "100.5%" fails.
bool ReadVttPercentage(const RefString& text, uint32_t* cursor, uint32_t end, float* value) {
  uint32_t at = *cursor;
  float number = 0;
  if (!ReadVttNumber(text, &at, end, &number)) return false;
  if (at >= end || text[at] != '%') return false;
  if (number < 0 || number > 100) return false;
  *value = number;
  *cursor = at + 1;
  return true;
}

// The comma must touch both percentages. Both outputs are written only once the second one has
// been read, so "10%,200%" changes neither.
bool ReadVttPercentagePair(const RefString& text, uint32_t* cursor, uint32_t end, float* x,
                           float* y) {
  uint32_t at = *cursor;
  float first = 0;
  float second = 0;
  if (!ReadVttPercentage(text, &at, end, &first)) return false;
  if (at >= end || text[at] != ',') return false;
  ++at;
  if (!ReadVttPercentage(text, &at, end, &second)) return false;
  *x = first;
  *y = second;
  *cursor = at;
  return true;
}

bool ReadVttInteger(const RefString& text, uint32_t* cursor, uint32_t end, int32_t* value) {
  uint32_t at = *cursor;
  int64_t number = 0;
  while (at < end && IsDigit(text[at])) {
    number = number * 10 + (text[at] - '0');
    // Checked after each digit, so the 64-bit value stays small enough for the next
    // multiplication. 2147483647 is accepted, and 2147483648 fails the whole read.
    if (number > INT32_MAX) return false;
    ++at;
  }
  // No digit was read: the text is empty here or starts with something else, such as a minus sign.
  if (at == *cursor) return false;
  *value = static_cast<int32_t>(number);
  *cursor = at;
  return true;
}

const RefString& VttRegion::RegionPseudoName() {
  static const RefString* name = nullptr;
  return FixedText("-kiln-vtt-region", &name);
}

const RefString& VttRegion::CueContainerPseudoName() {
  static const RefString* name = nullptr;
  return FixedText("-kiln-vtt-region-cue-container", &name);
}

const RefString& VttRegion::ScrollingClassName() {
  static const RefString* name = nullptr;
  return FixedText("scrolling", &name);
}

VttRegion* VttRegion::Create() { return MakeGarbageCollected<VttRegion>(); }

VttRegion::VttRegion() = default;
VttRegion::~VttRegion() = default;  // here, where the timer's type is complete

// The region holds its elements by raw pointer, so the collector learns of them here. Another
// element field would need its own line, and a write barrier where it is stored.
void VttRegion::Trace(GcTracer* tracer) const {
  tracer->TraceMember(cue_container_);
  tracer->TraceMember(region_display_element_);
}

// Written as a positive range test so that NaN, which fails both comparisons, is refused as well.
// With null `errors` the refusal is silent.
bool VttRegion::CheckPercent(double value, const char* name, BindingErrorState* errors) const {
  if (value >= 0 && value <= 100) return true;
  if (errors != nullptr) {
    errors->ThrowDomException(
        kIndexSizeErrorCode,
        OutOfBoundsMessage(name, value, 0, kBoundIncluded, 100, kBoundIncluded).c_str());
  }
  return false;
}

void VttRegion::SetWidth(double value, BindingErrorState* errors) {
  if (CheckPercent(value, "width", errors)) width_ = value;
}

void VttRegion::SetLines(int32_t value, BindingErrorState* errors) {
  // Zero is allowed and gives the region a height of 0 in PrepareDisplayTree.
  if (value < 0) {
    ThrowNegativeLinesError(errors, value);
    return;
  }
  lines_ = value;
}

void VttRegion::SetRegionAnchorX(double value, BindingErrorState* errors) {
  if (CheckPercent(value, "region anchor x", errors)) region_anchor_x_ = static_cast<float>(value);
}
void VttRegion::SetRegionAnchorY(double value, BindingErrorState* errors) {
  if (CheckPercent(value, "region anchor y", errors)) region_anchor_y_ = static_cast<float>(value);
}
void VttRegion::SetViewportAnchorX(double value, BindingErrorState* errors) {
  if (CheckPercent(value, "viewport anchor x", errors)) {
    viewport_anchor_x_ = static_cast<float>(value);
  }
}
void VttRegion::SetViewportAnchorY(double value, BindingErrorState* errors) {
  if (CheckPercent(value, "viewport anchor y", errors)) {
    viewport_anchor_y_ = static_cast<float>(value);
  }
}

RefString VttRegion::ScrollValue() const {
  return scroll_ ? InternedString("up").string() : InternedString("").string();
}

// The empty text turns scrolling off here, whereas ParseSettings can only turn it on.
bool VttRegion::SetScrollValue(const RefString& value) {
  if (value.IsEmpty()) {
    scroll_ = false;
    return true;
  }
  if (value.EqualsCString("up")) {
    scroll_ = true;
    return true;
  }
  return false;
}

// Splits the text at whitespace and handles one name=value piece at a time. Pieces apply in order
// over the current values, so "lines=2 lines=6" ends with 6, and settings that are not mentioned
// keep what they had.
void VttRegion::ParseSettings(const RefString& text) {
  uint32_t end = text.Length();
  uint32_t cursor = 0;
  while (true) {
    while (cursor < end && IsVttWhitespace(text[cursor])) ++cursor;
    if (cursor >= end) return;
    RegionSetting setting = ParseSettingName(text, &cursor, end);
    // The '=' must come right after the name. Otherwise the rest of the piece is skipped up to the
    // next whitespace, so a bad piece cannot disturb the one after it.
    if (setting == kNoSetting || cursor >= end || text[cursor] != '=') {
      while (cursor < end && !IsVttWhitespace(text[cursor])) ++cursor;
      continue;
    }
    ++cursor;
    uint32_t value_end = cursor;
    while (value_end < end && !IsVttWhitespace(text[value_end])) ++value_end;
    // The readers advance this copy, bounded by value_end, so they cannot run into the next
    // setting.
    uint32_t at = cursor;
    switch (setting) {
      case kId: {
        bool has_arrow = false;
        // Stops where three characters no longer fit. In "a-->b" the arrow is found at offset 1,
        // and the id then keeps its earlier value.
        for (uint32_t i = cursor; i + 2 < value_end; ++i) {
          if (text[i] == '-' && text[i + 1] == '-' && text[i + 2] == '>') has_arrow = true;
        }
        if (!has_arrow) {
          std::u16string units;
          for (uint32_t i = cursor; i < value_end; ++i) units.push_back(text[i]);
          id_ = MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
        }
        break;
      }
      case kWidth: {
        float value = 0;
        // Comparing `at` with value_end refuses trailing characters: "50%x" reads as 50 but stops
        // before 'x', so the width stays unchanged. The integer and pair cases below rely on the
        // same test.
        if (ReadVttPercentage(text, &at, value_end, &value) && at == value_end) width_ = value;
        break;
      }
      case kLines: {
        int32_t value = 0;
        if (ReadVttInteger(text, &at, value_end, &value) && at == value_end) lines_ = value;
        break;
      }
      case kRegionAnchor:
      case kViewportAnchor: {
        float x = 0;
        float y = 0;
        if (ReadVttPercentagePair(text, &at, value_end, &x, &y) && at == value_end) {
          if (setting == kRegionAnchor) {
            region_anchor_x_ = x;
            region_anchor_y_ = y;
          } else {
            viewport_anchor_x_ = x;
            viewport_anchor_y_ = y;
          }
        }
        break;
      }
      case kScroll:
        // The length test comes first, so both character reads stay within the value.
        if (value_end - cursor == 2 && text[cursor] == 'u' && text[cursor + 1] == 'p') {
          scroll_ = true;
        }
        break;
      case kNoSetting:
        break;
    }
    // Continues after the value whether or not it was accepted.
    cursor = value_end;
  }
}

// Only stores the element; PrepareDisplayTree must run afterwards to style it and create the
// container inside it.
void VttRegion::set_region_display_element(Element* element) {
  region_display_element_ = element;
  HeapWriteBarrier(this, element);
}

void VttRegion::SetTop(double pixels) { SetLength(cue_container_, kPropertyTop, pixels, "px"); }

void VttRegion::PrepareDisplayTree() {
  Element* region = region_display_element_;
  if (region == nullptr) return;
  SetLength(region, kPropertyWidth, width_, "%");
  // With the default 3 lines this is 3 * 5.33, about 15.99 viewport-height units.
  double height = static_cast<double>(static_cast<float>(lines_) * kRegionLineHeight);
  SetLength(region, kPropertyHeight, height, "vh");
  // Shifts the region so that its anchor point lands on the viewport anchor. Width 40 with both x
  // anchors at 50 gives 50 - 50 * 40 / 100 = 30%. With the defaults, the top below is 100 - 100 *
  // 15.99 / 100, about 84.01%.
  SetLength(region, kPropertyLeft, viewport_anchor_x_ - region_anchor_x_ * width_ / 100, "%");
  SetLength(region, kPropertyTop, viewport_anchor_y_ - region_anchor_y_ * height / 100, "%");
  Document* document = region->document();
  if (document == nullptr) return;
  cue_container_ = document->CreateElement(InternedString("div").string(), nullptr);
  HeapWriteBarrier(this, cue_container_);
  if (cue_container_ == nullptr) return;
  SetTop(0);
  cue_container_->SetShadowPartName(CueContainerPseudoName());
  NonThrowingErrorState errors;
  region->AppendChild(cue_container_, &errors);
  region->SetShadowPartName(RegionPseudoName());
}

void VttRegion::AppendCueBox(Element* box) {
  if (cue_container_ == nullptr || box == nullptr) return;
  // The container cannot become its own child, and a box already inside it at any depth keeps its
  // place. Neither case starts a scroll step.
  if (box == cue_container_ || box->IsDescendantOf(cue_container_)) return;
  NonThrowingErrorState errors;
  cue_container_->AppendChild(box, &errors);
  ScrollToLastCueBox();
}

bool VttRegion::IsScrollTimerActive() const {
  return scroll_timer_ != nullptr && scroll_timer_->IsActive();
}

// Performs at most one step per call. It finds the first box whose bottom lies below the region's,
// shifts the container and leaves the rest to the timer, which calls back in and measures again.
void VttRegion::ScrollToLastCueBox() {
  // While a step is pending, a newly added box needs no step of its own, because the coming firing
  // measures all boxes again.
  if (IsScrollTimerActive() || cue_container_ == nullptr || region_display_element_ == nullptr) {
    return;
  }
  if (scroll_) {
    if (DomTokenList* classes = cue_container_->ClassList()) {
      NonThrowingErrorState errors;
      classes->Add({ScrollingClassName()}, &errors);
    }
  }
  FloatRect region_rect = region_display_element_->GetBoundingClientRect();
  float region_bottom = region_rect.y + region_rect.height;
  for (Node* child = cue_container_->firstChild(); child != nullptr;
       child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    FloatRect rect = static_cast<Element*>(child)->GetBoundingClientRect();
    float child_bottom = rect.y + rect.height;
    if (region_bottom >= child_bottom) continue;
    // Moves by the overflow, but by no more than the box's height. With the region's bottom at
    // 300, a box from 290 to 330 moves the container 30 up; a box from 320 to 360 overflows by 60,
    // so it moves 40 now and 20 in the next step.
    current_top_ -= std::min(child_bottom - region_bottom, rect.height);
    SetTop(current_top_);
    if (IsScrollTimerActive()) return;
    // The timer is created at the first overflow and reused for later steps.
    if (scroll_timer_ == nullptr) {
      Document* document = cue_container_->document();
      if (document == nullptr) return;
      scroll_timer_ = std::make_unique<VttRegionScrollTimer>(document, this);
    }
    // A delay of 0 still goes through the timer, so the next step runs as a separate task instead
    // of recursing here.
    double delay = scroll_ ? static_cast<double>(kRegionScrollDelay) : 0.0;
    scroll_timer_->Start(delay);
    return;
  }
}

void VttRegion::OnScrollTimer() {
  // The timer has to read as inactive before the next call, which would otherwise return at once
  // and end the scrolling.
  if (scroll_timer_ != nullptr) scroll_timer_->Stop();
  ScrollToLastCueBox();
}

// Gives back the height of a box that is about to go, so it must run while the box can still be
// measured; removing the box is left to the caller. With the top at -60, a box 40 high brings it
// to -20; from -30 it stops at 0.
void VttRegion::DetachCueBox(Element* box) {
  if (cue_container_ == nullptr || box == nullptr) return;
  FloatRect rect = box->GetBoundingClientRect();
  // The scrolling class comes off before the container moves back down. The next scroll step puts
  // it on again if scrolling is enabled.
  if (DomTokenList* classes = cue_container_->ClassList()) {
    NonThrowingErrorState errors;
    classes->Remove({ScrollingClassName()}, &errors);
  }
  // The container never sits below its place: an unscrolled region stays at 0.
  current_top_ = std::min(current_top_ + rect.height, 0.0);
  SetTop(current_top_);
}

}  // namespace engine
