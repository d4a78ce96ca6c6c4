#include "engine/frame/box_scroll_animation.h"

#include <math.h>

#include <algorithm>
#include <unordered_map>

#include "base/time/time_values.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;

DomLayoutHooks& Layout() { return *DomServices::Current().layout; }

// The most of its way a smooth scroll moves in one frame: frames that come far apart on a busy
// machine still show a few steps rather than one jump.
constexpr double kMostProgressPerFrame = 0.25;

// One box's scroll under way. An entry lives exactly as long as the frame task that will step
// it holds the element, so the key never outlives the element it names.
struct BoxScroll {
  uint64_t generation = 0;
  SubpixelPoint from;
  SubpixelPoint to;
  int64_t start_us = 0;
  double duration_s = 0;
  double progress = 0;
};

std::unordered_map<const Element*, BoxScroll>& Scrolls() {
  thread_local std::unordered_map<const Element*, BoxScroll> scrolls;
  return scrolls;
}

uint64_t NextGeneration() {
  thread_local uint64_t generation = 0;
  return ++generation;
}

bool StyleAsksForSmooth(const Element& element) {
  const ComputedStyle* style = element.CurrentComputedStyle();
  const KeywordField* field = KeywordFieldFor(kPropertyScrollBehavior);
  return style != nullptr && field != nullptr &&
         field->KeywordOf(ReadKeywordField(*field, *style)) == kKeywordSmooth;
}

int64_t NowMicroseconds() { return base::MonotonicTime::Now().ToMicroseconds(); }

SubpixelLength Between(SubpixelLength from, SubpixelLength to, double share) {
  const double raw = from.Raw() + (static_cast<double>(to.Raw()) - from.Raw()) * share;
  return SubpixelLength::FromRaw(static_cast<int32_t>(std::lround(raw)));
}

// The queued step holds its box weakly: a strong root would keep the box, and through it its
// whole document, alive for as long as the document's frame queue holds the step, which the
// document itself owns, so a document left with a scroll under way would never be collected.
// A box collected meanwhile ends its scroll (its address is kept only to find its entry).
void QueueStep(Element* element, uint64_t generation, void (*step)(Element*, uint64_t)) {
  element->document()->EnsureAnimationFrameQueue()->QueueFrameTask(
      [kept = GcWeakRootHandle<Element>(element), key = static_cast<const Element*>(element),
       generation, step] {
        if (Element* alive = kept.Get()) return step(alive, generation);
        auto found = Scrolls().find(key);
        if (found != Scrolls().end() && found->second.generation == generation) {
          Scrolls().erase(found);
        }
      });
}

}  // namespace

double BoxScrollAnimations::DurationSeconds(double distance) {
  // A fifth of a second, a little more the further it goes, at most 0.6 seconds.
  if (!(distance > 0)) return 0.2;
  return std::min(0.2 + distance * 0.0002, 0.6);
}

double BoxScrollAnimations::Eased(double progress) {
  const double t = std::clamp(progress, 0.0, 1.0);
  if (t < 0.5) return 4 * t * t * t;
  const double rest = -2 * t + 2;
  return 1 - rest * rest * rest / 2;
}

bool BoxScrollAnimations::InProgress(const Element* element) {
  return Scrolls().count(element) != 0;
}

void BoxScrollAnimations::Cancel(const Element* element) { Scrolls().erase(element); }

void BoxScrollAnimations::ScrollBox(Element* element, SubpixelPoint target,
                                    ScrollBehavior behavior) {
  if (element == nullptr) return;
  LayoutNode* box = element->GetLayoutBox();
  LayoutBoxMetrics metrics;
  if (!Layout().BoxMetrics(box, &metrics) || !metrics.has_scrollable_area) return;
  const bool smooth = behavior == ScrollBehavior::kSmooth ||
                      (behavior == ScrollBehavior::kAuto && StyleAsksForSmooth(*element));
  if (!smooth || element->document() == nullptr) {
    // A scroll that lands at once ends the smooth one under way.
    Cancel(element);
    Layout().ScrollBoxTo(box, target);
    return;
  }
  // The scroll glides to where the box's range lets it go (scripts' positions run from 0 to the
  // scroll size less the client size).
  auto clamp = [](SubpixelLength value, SubpixelLength scroll, SubpixelLength client) {
    const SubpixelLength most = scroll.Raw() > client.Raw() ? scroll - client : SubpixelLength();
    if (value.Raw() < 0) return SubpixelLength();
    return value.Raw() > most.Raw() ? most : value;
  };
  target = {clamp(target.x(), metrics.scroll_width, metrics.client_width),
            clamp(target.y(), metrics.scroll_height, metrics.client_height)};
  const bool queued = InProgress(element);
  BoxScroll& scroll = Scrolls()[element];
  scroll.generation = queued ? scroll.generation : NextGeneration();
  // A new smooth scroll starts from where the box stands now, also when one is under way.
  scroll.from = metrics.scroll_offset;
  scroll.to = target;
  scroll.start_us = NowMicroseconds();
  const double dx =
      (static_cast<double>(target.x().Raw()) - scroll.from.x().Raw()) / SubpixelLength::kPerPixel;
  const double dy =
      (static_cast<double>(target.y().Raw()) - scroll.from.y().Raw()) / SubpixelLength::kPerPixel;
  scroll.duration_s = DurationSeconds(std::max(fabs(dx), fabs(dy)));
  scroll.progress = 0;
  // The step already queued for the scroll under way goes on with the new ends.
  if (!queued) QueueStep(element, scroll.generation, &BoxScrollAnimations::Step);
}

void BoxScrollAnimations::Step(Element* element, uint64_t generation) {
  auto found = Scrolls().find(element);
  if (found == Scrolls().end() || found->second.generation != generation) return;
  Document* document = element->document();
  if (!element->IsConnected() || document == nullptr || !document->IsActive()) {
    Scrolls().erase(found);
    return;
  }
  // Styles or content changed since the last frame may have taken the box or its scrolling
  // area away, or changed its range.
  document->UpdateStyleAndLayoutForNode(element);
  found = Scrolls().find(element);
  if (found == Scrolls().end() || found->second.generation != generation) return;
  BoxScroll& scroll = found->second;
  LayoutNode* box = element->GetLayoutBox();
  LayoutBoxMetrics metrics;
  if (!Layout().BoxMetrics(box, &metrics) || !metrics.has_scrollable_area) {
    Scrolls().erase(found);
    return;
  }
  const double elapsed = static_cast<double>(NowMicroseconds() - scroll.start_us) / 1e6;
  const double by_time = scroll.duration_s > 0 ? elapsed / scroll.duration_s : 1;
  scroll.progress = std::min({by_time, scroll.progress + kMostProgressPerFrame, 1.0});
  const bool done = scroll.progress >= 1;
  const double share = Eased(scroll.progress);
  const SubpixelPoint to = scroll.to;
  const SubpixelPoint at = done ? to
                                : SubpixelPoint{Between(scroll.from.x(), to.x(), share),
                                                Between(scroll.from.y(), to.y(), share)};
  if (done) Scrolls().erase(found);
  Layout().ScrollBoxTo(box, at);
  if (!done) QueueStep(element, generation, &BoxScrollAnimations::Step);
}

}  // namespace engine
