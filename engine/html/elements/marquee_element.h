// MarqueeElement: the HTML marquee element, which scrolls its content. Its built-in shadow tree
// holds a style element, a mover division and, inside the mover, a content insertion point that
// shows every child of the marquee; each pass of the scrolling is one animation of the mover's
// transform on the document's timeline, from a begin translation to an end translation, whose
// duration follows from scrolldelay, scrollamount and the distance to travel.
//
//   auto* marquee = engine::MarqueeElement::Create(*document);
//   body->AppendChild(marquee, &errors);   // connected: a frame callback is requested
//   // next frame: MarqueeFrameCallback -> ContinueAnimation -> a pass starts
//   marquee->Stop();                       // cancels the request, or pauses the running pass
//
// Each pass ends with its animation's finish event (MarqueeFinishListener), which counts the
// pass and requests the next frame, where the loop attribute (and slide behaviour) decide
// whether another pass runs. Elements live in the node arena of their thread; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_MARQUEE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_MARQUEE_ELEMENT_H_

#include <stdint.h>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"

namespace engine {

class Animation;
class BindingErrorState;
class DivElement;
class KeyframeModel;

// Counted when a marquee is made in a document with a frame.
inline constexpr uint16_t kMarqueeElementFeature = 53;

// The behavior attribute: a missing or unrecognised value scrolls.
enum MarqueeBehavior : int32_t {
  kMarqueeScroll = 0,
  kMarqueeSlide = 1,
  kMarqueeAlternate = 2,
};

// The direction attribute: a missing or unrecognised value goes left.
enum MarqueeDirection : int32_t {
  kMarqueeLeft = 0,
  kMarqueeRight = 1,
  kMarqueeUp = 2,
  kMarqueeDown = 3,
};

// What a pass measures: the mover's size while it is sized to its content, then the marquee's.
struct MarqueeMetrics {
  double content_width = 0;
  double content_height = 0;
  double marquee_width = 0;
  double marquee_height = 0;
};

// One pass: its begin and end transform texts and the distance it travels, in pixels.
struct MarqueeAnimationParameters {
  RefString begin_transform;
  RefString end_transform;
  double distance = 0;
};

// The defaults a pass falls back to, and the delay a too fast marquee is slowed to.
inline constexpr int32_t kMarqueeDefaultScrollDelay = 85;
inline constexpr int32_t kMarqueeDefaultScrollAmount = 6;
inline constexpr int32_t kMarqueeMinimumScrollDelay = 60;

class MarqueeElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A marquee with its built-in shadow tree.
  static MarqueeElement* Create(Document& document);
  explicit MarqueeElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  MarqueeBehavior Behavior() const;
  MarqueeDirection Direction() const;

  // Script setters: a negative amount or delay, and a loop that is neither above 0 nor -1, raise
  // the index-size error; otherwise the attribute takes the value's decimal text.
  void SetScrollAmount(int32_t value, BindingErrorState* errors);
  void SetScrollDelay(int32_t value, BindingErrorState* errors);
  void SetLoop(int32_t value, BindingErrorState* errors);

  // The delay and amount a pass runs with: the attributes read as integers, with the defaults
  // for a missing, non-integer or negative value, and a delay below the minimum slowed to the
  // default unless the truespeed attribute is present.
  int32_t EffectiveScrollDelay() const;
  int32_t EffectiveScrollAmount() const;

  // start(): requests a frame callback unless one is pending. stop(): cancels a pending request,
  // or else pauses the running pass.
  void Start();
  void Stop();

  // Starts the next pass (or resumes a paused one) unless the loop limit is reached; the frame
  // callback runs it.
  void ContinueAnimation();
  MarqueeMetrics GetMetrics();
  MarqueeAnimationParameters GetAnimationParameters();
  // A translation by `value` pixels along the marquee's axis: "translateX(12px)".
  RefString CreateTransform(double value) const;
  KeyframeModel* CreateKeyframeModel(const MarqueeAnimationParameters& parameters);

  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  void DidAddBuiltInShadowRoot(ShadowRoot* root) override;
  Element* CreateBareClone() override;

  // The finish listener's and the frame callback's actions.
  void PassFinished();
  void FrameArrived();

  uint32_t frame_request_id() const { return frame_request_id_; }
  int32_t loop_count() const { return loop_count_; }
  DivElement* mover() const { return mover_; }
  Animation* player() const { return player_; }

 private:
  void BuildShadowTree(ShadowRoot* root);

  uint32_t frame_request_id_ = 0;
  int32_t loop_count_ = 0;
  DivElement* mover_ = nullptr;
  Animation* player_ = nullptr;
};

// The marquee's frame callback: clears its request id and continues the animation.
class MarqueeFrameCallback final : public FrameRequestCallback {
 public:
  explicit MarqueeFrameCallback(MarqueeElement* marquee) : marquee_(marquee) {}
  void HandleFrame() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  MarqueeElement* marquee_;
};

// The listener of a pass's finish event: counts the pass and starts the marquee again.
class MarqueeFinishListener final : public EventListener {
 public:
  explicit MarqueeFinishListener(MarqueeElement* marquee)
      : EventListener(kNativeListener), marquee_(marquee) {}
  void HandleEvent(ExecutionContext* context, Event* event) override;
  void Trace(GcTracer* tracer) const override;

 private:
  MarqueeElement* marquee_;
};

MarqueeElement* ToMarqueeElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_MARQUEE_ELEMENT_H_
