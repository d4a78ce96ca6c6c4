/*
 * Animates a marquee's content inside a built-in shadow tree, where a style sheet clips the host
 * and one div, the mover, is translated across it. Insertion into a connected tree calls Start,
 * which queues an animation frame; that frame runs ContinueAnimation, which measures the boxes,
 * builds a two-keyframe transform animation and plays it on the mover. The finish event counts the
 * pass and calls Start again, so the next pass is measured afresh, until the loop limit ends the
 * chain. frame_request_id_, player_ and loop_count_ carry the state between these steps.
 */
#include "engine/html/elements/marquee_element.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text/number_conversion.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_playback_event.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/timing/animation_timing.h"
#include "engine/animation/timing/timing_function.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_concatenation.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/html_dimension.h"
#include "engine/html/legacy_color.h"

namespace engine {
namespace {

// The shadow tree's style: the marquee clips its mover, which keeps its content on one line
// for the horizontal directions.
constexpr char kMarqueeStyleText[] =
    ":host { display: inline-block; overflow: hidden; text-align: initial; white-space: nowrap; }"
    " :host([direction=\"up\" i]), :host([direction=\"down\" i]) { overflow: hidden;"
    " white-space: normal; } :host > div { will-change: transform; }";
// What sizes the mover to its content while it is measured.
constexpr char kSizeToContent[] = "max-content";
// Where a slide to the left or up comes to rest. Each uses the translate function that
// CreateTransform picks for that axis, so the two keyframes of a pass match.
constexpr char kZeroTranslateX[] = "translateX(0)";
constexpr char kZeroTranslateY[] = "translateY(0)";

struct MarqueeNames {
  QualifiedName* tag;
  QualifiedName* behavior;
  QualifiedName* direction;
  QualifiedName* loop;
  QualifiedName* scrollamount;
  QualifiedName* scrolldelay;
  QualifiedName* truespeed;
  QualifiedName* bgcolor;
  QualifiedName* height;
  QualifiedName* hspace;
  QualifiedName* vspace;
  QualifiedName* width;
};

const MarqueeNames& Names() {
  // The initialisers go by position, so they must keep the member order of MarqueeNames; a swapped
  // pair would still compile and exchange two attributes.
  static const MarqueeNames names = {
      HtmlTagName("marquee"),     AttributeName("behavior"),     AttributeName("direction"),
      AttributeName("loop"),      AttributeName("scrollamount"), AttributeName("scrolldelay"),
      AttributeName("truespeed"), AttributeName("bgcolor"),      AttributeName("height"),
      AttributeName("hspace"),    AttributeName("vspace"),       AttributeName("width"),
  };
  return names;
}

RefString MakeText(const char* text) {
  RefString value;
  MakeRefString(&value, text);
  return value;
}

RefString DecimalText(int32_t value) { return MakeText(base::IntToDecimalString(value).c_str()); }

// The attribute as an HTML integer; false for a missing value or one that is not an integer.
bool ReadInteger(const RefString& value, int32_t* number) {
  // The null check has to come before record() is dereferenced below.
  if (value.IsNull() || value.IsEmpty()) return false;
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    return ParseHtmlInteger(first, first + value.Length(), number);
  }
  const char16_t* first = value.record()->Characters16();
  return ParseHtmlInteger(first, first + value.Length(), number);
}

// A computed length text ("120px") as its number; anything else reads as 0.
double LengthNumber(const RefString& text) {
  std::string utf8 = RefStringToUtf8(text);
  // strtod stops at the unit, so "120px" gives 120, and "auto" gives 0. It also accepts words such
  // as "inf" and "nan", which the finiteness test turns into 0.
  const double number = strtod(utf8.c_str(), nullptr);
  return std::isfinite(number) ? number : 0;
}

bool EqualsIgnoringCase(const RefString& value, const char* word) {
  return !value.IsNull() && EqualsIgnoringAsciiCase(value, word);
}

void ThrowIndexSize(BindingErrorState* errors, int32_t value, const char* tail) {
  if (errors == nullptr) return;
  std::string message = "The value " + base::IntToDecimalString(value) + tail;
  errors->ThrowDomException(1, message.c_str());
}

}  // namespace

MarqueeElement* ToMarqueeElement(Node* node) { return dynamic_cast<MarqueeElement*>(node); }

MarqueeElement* MarqueeElement::Create(Document& document) {
  auto* marquee = MakeNode<MarqueeElement>(&document);
  if (document.frame() != nullptr) document.CountFeatureUse(kMarqueeElementFeature);
  // Leads to DidAddBuiltInShadowRoot, which builds the tree and sets mover_. Without a mover,
  // GetMetrics and ContinueAnimation return early and nothing moves.
  marquee->EnsureBuiltInShadowRoot();
  return marquee;
}

MarqueeElement::MarqueeElement(Document* document) : HtmlElement(Names().tag, document) {}

void MarqueeElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(mover_);
  tracer->TraceMember(player_);
  HtmlElement::Trace(tracer);
}

Element* MarqueeElement::CreateBareClone() {
  // Create needs a Document reference, so a clone without a document is made directly and does not
  // ask for a shadow tree.
  if (document() == nullptr) return MakeNode<MarqueeElement>(document());
  return Create(*document());
}

void MarqueeElement::DidAddBuiltInShadowRoot(ShadowRoot* root) { BuildShadowTree(root); }

void MarqueeElement::BuildShadowTree(ShadowRoot* root) {
  Document* document = this->document();
  if (root == nullptr || document == nullptr) return;
  {
    BindingErrorState errors;
    StyleElement* style = StyleElement::Create(*document, 0);
    style->SetTextContent(MakeText(kMarqueeStyleText));
    root->AppendChild(style, &errors);
  }
  DivElement* mover = DivElement::Create(*document);
  {
    BindingErrorState errors;
    // The mover has to be a direct child of the root, because the style sheet selects it as ":host
    // > div".
    root->AppendChild(mover, &errors);
  }
  {
    // No select: every child of the marquee shows inside the mover.
    BindingErrorState errors;
    mover->AppendChild(ContentElement::Create(*document, HtmlTagName("content")), &errors);
  }
  mover_ = mover;
}

MarqueeBehavior MarqueeElement::Behavior() const {
  RefString value = GetStoredAttribute(Names().behavior);
  if (EqualsIgnoringCase(value, "alternate")) return kMarqueeAlternate;
  if (EqualsIgnoringCase(value, "slide")) return kMarqueeSlide;
  return kMarqueeScroll;
}

MarqueeDirection MarqueeElement::Direction() const {
  RefString value = GetStoredAttribute(Names().direction);
  if (EqualsIgnoringCase(value, "down")) return kMarqueeDown;
  if (EqualsIgnoringCase(value, "up")) return kMarqueeUp;
  if (EqualsIgnoringCase(value, "right")) return kMarqueeRight;
  return kMarqueeLeft;
}

void MarqueeElement::SetScrollAmount(int32_t value, BindingErrorState* errors) {
  // Markup can still hold a negative amount, so EffectiveScrollAmount checks again on reading.
  if (value < 0) {
    ThrowIndexSize(errors, value, " is negative, but a scroll amount cannot be.");
    return;
  }
  SetAttribute(Names().scrollamount, DecimalText(value));
}

void MarqueeElement::SetScrollDelay(int32_t value, BindingErrorState* errors) {
  if (value < 0) {
    ThrowIndexSize(errors, value, " is negative, but a scroll delay cannot be.");
    return;
  }
  SetAttribute(Names().scrolldelay, DecimalText(value));
}

void MarqueeElement::SetLoop(int32_t value, BindingErrorState* errors) {
  // A stored -1 sets no limit of its own, since ContinueAnimation heeds only values above 0; on a
  // slide marquee it therefore still gives one pass. A 0 is refused here but reads the same way
  // when markup holds it.
  if (value <= 0 && value != -1) {
    ThrowIndexSize(errors, value, " is neither above 0 nor -1, which a loop count must be.");
    return;
  }
  SetAttribute(Names().loop, DecimalText(value));
}

void MarqueeElement::Start() {
  Document* document = this->document();
  // A non-zero id means that a frame is already queued, so repeated calls before it arrives lead
  // to one callback.
  if (frame_request_id_ != 0 || document == nullptr) return;
  AnimationFrameQueue* queue = document->EnsureAnimationFrameQueue();
  if (queue == nullptr) return;
  frame_request_id_ =
      queue->RegisterFrameCallback(MakeGarbageCollected<MarqueeFrameCallback>(this));
}

void MarqueeElement::Stop() {
  Document* document = this->document();
  // A queued frame is cancelled and its id cleared; with the id left in place, the next Start
  // would return early. With no frame queued, the player is paused, and ContinueAnimation later
  // finds it in kPaused and resumes it.
  if (frame_request_id_ != 0) {
    if (document != nullptr && document->animation_frame_queue() != nullptr) {
      document->animation_frame_queue()->CancelFrameCallback(frame_request_id_);
    }
    frame_request_id_ = 0;
    return;
  }
  if (player_ != nullptr) {
    BindingErrorState errors;
    player_->Pause(&errors);
  }
}

void MarqueeElement::FrameArrived() {
  // Cleared because the request is used up: a stale id would make the Start in PassFinished return
  // early and end the loop after one pass.
  frame_request_id_ = 0;
  ContinueAnimation();
}

void MarqueeElement::PassFinished() {
  // Counted before Start, so that ContinueAnimation sees the finished pass: with loop=2 its checks
  // find 0, 1 and then 2, and the third one stops.
  ++loop_count_;
  Start();
}

int32_t MarqueeElement::InsertedInto(ParentNode* insertion_point) {
  // The element's own insertion step asks for no later one (0), and neither does the marquee.
  const int32_t result = HtmlElement::InsertedInto(insertion_point);
  if (IsConnected()) Start();
  return result;
}

void MarqueeElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  // The old parent's connectedness is tested, because the marquee itself has already left it.
  if (insertion_point != nullptr && insertion_point->IsConnected()) Stop();
}

bool MarqueeElement::IsPresentationAttribute(const QualifiedName* name) const {
  const MarqueeNames& names = Names();
  // The five names here must match the branches of ApplyPresentationAttributeStyle. Behavior,
  // direction and the timing attributes are not style; they are read when a pass is set up.
  return name == names.bgcolor || name == names.height || name == names.hspace ||
         name == names.vspace || name == names.width || HtmlElement::IsPresentationAttribute(name);
}

void MarqueeElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                     const RefString& value,
                                                     MutablePropertySet* style) {
  const MarqueeNames& names = Names();
  if (name == names.bgcolor) {
    AddColorToStyle(style, kPropertyBackgroundColor, value);
  } else if (name == names.height) {
    AddLengthToStyle(*this, style, kPropertyHeight, value, /*allow_percentage=*/true);
  } else if (name == names.hspace) {
    AddLengthToStyle(*this, style, kPropertyMarginLeft, value, /*allow_percentage=*/true);
    AddLengthToStyle(*this, style, kPropertyMarginRight, value, /*allow_percentage=*/true);
  } else if (name == names.vspace) {
    AddLengthToStyle(*this, style, kPropertyMarginTop, value, /*allow_percentage=*/true);
    AddLengthToStyle(*this, style, kPropertyMarginBottom, value, /*allow_percentage=*/true);
  } else if (name == names.width) {
    AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

// The animation. ---------------------------------------------------------------------------------

void MarqueeElement::ContinueAnimation() {
  const MarqueeNames& names = Names();
  // Loop limit: a loop attribute above 0, else one pass for slide, else none.
  int32_t limit = 0;
  int32_t loop = 0;
  if (ReadInteger(GetStoredAttribute(names.loop), &loop) && loop > 0) {
    limit = loop;
  } else if (Behavior() == kMarqueeSlide) {
    limit = 1;
  }
  // This comes before the resume below, so a marquee that has used up its passes stays put even
  // when it is started again.
  if (limit > 0 && loop_count_ >= limit) return;

  if (player_ != nullptr && player_->play_state() == AnimationPlayState::kPaused) {
    BindingErrorState errors;
    // The paused pass goes on with its old transforms and duration; nothing is measured again.
    player_->Play(&errors);
    return;
  }

  MarqueeAnimationParameters parameters = GetAnimationParameters();
  const int32_t delay = EffectiveScrollDelay();
  const int32_t amount = EffectiveScrollAmount();
  // Keeps the division below from dividing by zero; scrollamount=0 is accepted and means no
  // movement.
  if (amount == 0) return;
  // The mover covers `amount` pixels per `delay`: a distance of 300 with delay 100 and amount 6
  // lasts 100 * 300 / 6 = 5000.
  const double duration =
      static_cast<double>(delay) * parameters.distance / static_cast<double>(amount);
  // A zero comes from a distance of 0, as when an alternate marquee is exactly as wide as its
  // content, or from a delay of 0. With no animation there is no finish event, so the chain rests
  // until Start is called again.
  if (duration == 0) return;

  Document* document = this->document();
  if (document == nullptr || mover_ == nullptr) return;
  KeyframeModel* model = CreateKeyframeModel(parameters);
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.start_delay = 0;
  timing.end_delay = 0;
  // Forwards fill holds the mover at its end transform after the finish event: until the next pass
  // begins, and from then on after the last one, which is how a slide stays in place.
  timing.fill_mode = FillMode::kForwards;
  timing.iteration_start = 0;
  timing.direction = PlaybackDirection::kNormal;
  timing.timing_function = TimingFunctionRef::Share(TimingFunction::SharedLinear());
  {
    // A NaN duration (a distance that is not a number) is refused and leaves the default.
    BindingErrorState errors;
    (void)AnimationTiming::SetDuration(timing, duration, &errors);
  }
  KeyframeEffect* effect = KeyframeEffect::Create(mover_, model, timing, 0, nullptr);
  Animation* animation = CreateAndPlayAnimation(DocumentTimeline::Of(*document), effect);
  if (animation == nullptr) return;
  // Closes the loop, as the finish event leads to PassFinished. player_ changes only once the new
  // animation exists, so a failed creation leaves the earlier one in place.
  animation->SetAttributeListener(FinishEventType(),
                                  MakeGarbageCollected<MarqueeFinishListener>(this));
  player_ = animation;
}

int32_t MarqueeElement::EffectiveScrollDelay() const {
  const MarqueeNames& names = Names();
  int32_t delay = 0;
  // Missing, unparsable and negative text all give the default. truespeed below counts by its
  // presence, whatever its value, and with it even a delay of 0 is kept, for which
  // ContinueAnimation plays nothing.
  if (!ReadInteger(GetStoredAttribute(names.scrolldelay), &delay) || delay < 0) {
    delay = kMarqueeDefaultScrollDelay;
  }
  // A marquee faster than the minimum delay is slowed to the default, unless it asks for its
  // true speed.
  if (delay < kMarqueeMinimumScrollDelay && GetStoredAttribute(names.truespeed).IsNull()) {
    delay = kMarqueeDefaultScrollDelay;
  }
  return delay;
}

int32_t MarqueeElement::EffectiveScrollAmount() const {
  int32_t amount = 0;
  // An amount of 0 is kept, unlike a negative one, and stops ContinueAnimation before its
  // division.
  if (!ReadInteger(GetStoredAttribute(Names().scrollamount), &amount) || amount < 0) {
    amount = kMarqueeDefaultScrollAmount;
  }
  return amount;
}

MarqueeMetrics MarqueeElement::GetMetrics() {
  MarqueeMetrics metrics;
  if (mover_ == nullptr) return metrics;
  auto* marquee_style = ComputedStyleDeclaration::Construct(this, false, RefString());
  RefString width = marquee_style->GetPropertyTextById(kPropertyWidth);
  RefString height = marquee_style->GetPropertyTextById(kPropertyHeight);
  // With auto for both, layout has given no pixel sizes to read, so the default metrics go back
  // and the mover's style is left alone.
  if (EqualsIgnoringCase(width, "auto") && EqualsIgnoringCase(height, "auto")) return metrics;

  const MarqueeDirection direction = Direction();
  const bool vertical = direction == kMarqueeUp || direction == kMarqueeDown;
  // Only the axis of travel is sized to content. In a horizontal marquee the mover, a block, would
  // otherwise fill the marquee's width, and content_width would give that instead of the width of
  // the text.
  const int32_t sized = vertical ? kPropertyHeight : kPropertyWidth;
  if (auto* inline_style = static_cast<MutablePropertySet*>(mover_->EnsureMutableInlineStyle())) {
    (void)inline_style->ParseAndSetProperty(sized, MakeText(kSizeToContent), true, nullptr);
    mover_->InlineStyleChanged();
  }
  auto* mover_style = ComputedStyleDeclaration::Construct(mover_, false, RefString());
  // Read while max-content is still set; after the removal below the mover is back at its normal
  // size.
  metrics.content_width = LengthNumber(mover_style->GetPropertyTextById(kPropertyWidth));
  metrics.content_height = LengthNumber(mover_style->GetPropertyTextById(kPropertyHeight));
  metrics.marquee_width = LengthNumber(marquee_style->GetPropertyTextById(kPropertyWidth));
  metrics.marquee_height = LengthNumber(marquee_style->GetPropertyTextById(kPropertyHeight));
  if (auto* inline_style = static_cast<MutablePropertySet*>(mover_->EnsureMutableInlineStyle())) {
    if (inline_style->RemoveProperty(sized, nullptr)) mover_->InlineStyleChanged();
  }
  return metrics;
}

MarqueeAnimationParameters MarqueeElement::GetAnimationParameters() {
  MarqueeAnimationParameters parameters;
  const MarqueeMetrics metrics = GetMetrics();
  const double cw = metrics.content_width;
  const double ch = metrics.content_height;
  const double mw = metrics.marquee_width;
  const double mh = metrics.marquee_height;
  const MarqueeDirection direction = Direction();
  auto set = [&](double begin, double end, double distance) {
    parameters.begin_transform = CreateTransform(begin);
    parameters.end_transform = CreateTransform(end);
    parameters.distance = distance;
  };
  switch (Behavior()) {
    case kMarqueeScroll:
      switch (direction) {
        // With cw 200 and mw 300, left runs from 300 to -200: the content enters past the right
        // edge and leaves past the left one, a distance of 500. Right is the mirror, from -200 to
        // 300.
        case kMarqueeLeft:
          set(mw, -cw, cw + mw);
          break;
        case kMarqueeRight:
          set(-cw, mw, cw + mw);
          break;
        case kMarqueeUp:
          set(mh, -ch, ch + mh);
          break;
        case kMarqueeDown:
          set(-ch, mh, ch + mh);
          break;
      }
      break;
    case kMarqueeSlide:
      switch (direction) {
        // A slide ends with the content against the edge it moves towards. With cw 200 and mw 300,
        // left runs from 300 to 0, and right from -200 to 100, where the two right edges meet;
        // both cover 300.
        case kMarqueeLeft:
          parameters.begin_transform = CreateTransform(mw);
          parameters.end_transform = MakeText(kZeroTranslateX);
          parameters.distance = mw;
          break;
        case kMarqueeRight:
          set(-cw, mw - cw, mw);
          break;
        case kMarqueeUp:
          parameters.begin_transform = CreateTransform(mh);
          parameters.end_transform = MakeText(kZeroTranslateY);
          parameters.distance = mh;
          break;
        case kMarqueeDown:
          set(-ch, mh - ch, mh);
          break;
      }
      break;
    case kMarqueeAlternate:
      switch (direction) {
        // min and max cover content both narrower and wider than the marquee. With mw 300, content
        // of 200 goes from 100 to 0 and content of 400 from 0 to -100; the distance is 100 either
        // way.
        case kMarqueeLeft:
          set(std::max(mw - cw, 0.0), std::min(mw - cw, 0.0), std::abs(mw - cw));
          break;
        case kMarqueeRight:
          set(std::min(mw - cw, 0.0), std::max(mw - cw, 0.0), std::abs(mw - cw));
          break;
        case kMarqueeUp:
          set(std::max(mh - ch, 0.0), std::min(mh - ch, 0.0), std::abs(mh - ch));
          break;
        case kMarqueeDown:
          set(std::min(mh - ch, 0.0), std::max(mh - ch, 0.0), std::abs(mh - ch));
          break;
      }
      // Every second pass runs backwards.
      if (loop_count_ % 2 != 0) std::swap(parameters.begin_transform, parameters.end_transform);
      break;
  }
  return parameters;
}

RefString MarqueeElement::CreateTransform(double value) const {
  // The direction picks only the axis here; the sign comes from the caller's value.
  const MarqueeDirection direction = Direction();
  const bool vertical = direction == kMarqueeUp || direction == kMarqueeDown;
  RefString number = MakeText(base::DoubleToDecimalString(value).c_str());
  RefString text;
  MakeConcatenatedString(CStringPart{vertical ? "translateY(" : "translateX("} + number + "px)",
                         &text);
  return text;
}

KeyframeModel* MarqueeElement::CreateKeyframeModel(const MarqueeAnimationParameters& parameters) {
  Document* document = this->document();
  const StyleParserContext* context = document != nullptr
                                          ? StyleParserContext::ForDocument(*document)
                                          : StyleParserContext::Default();
  KeyframeVector keyframes;
  // Begin comes before end because the vector's order is the order of play. No offsets are set, so
  // the two keyframes fall at the start and the end of the pass.
  for (const RefString* text : {&parameters.begin_transform, &parameters.end_transform}) {
    auto keyframe = base::MakeRefCounted<StyleKeyframe>();
    // An empty text removes the property.
    (void)keyframe->SetStyleValueText(kPropertyTransform, *text, context);
    keyframes.push_back(std::move(keyframe));
  }
  return KeyframeModel::Create(std::move(keyframes),
                               TimingFunctionRef::Share(TimingFunction::SharedLinear()));
}

// The loop's two small objects. ------------------------------------------------------------------

void MarqueeFrameCallback::HandleFrame() {
  if (marquee_ != nullptr) marquee_->FrameArrived();
}

void MarqueeFrameCallback::Trace(runtime_base::GcTracer* tracer) const {
  // The callback can wait in the queue until the next frame, so the collector has to be told of
  // the marquee it will call.
  tracer->TraceMember(marquee_);
}

void MarqueeFinishListener::HandleEvent(ExecutionContext*, Event*) {
  if (marquee_ != nullptr) marquee_->PassFinished();
}

void MarqueeFinishListener::Trace(GcTracer* tracer) const { tracer->TraceMember(marquee_); }

}  // namespace engine
