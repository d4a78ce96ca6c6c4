// MeterElement and ProgressElement: the HTML meter and progress elements. Each computes its
// numbers from its attributes by the HTML Standard's rules and shows them through a built-in
// shadow tree of division elements: the filled part is a value element whose inline width is the
// filled share in percent, and every part carries a part name the user-agent style sheet styles
// it by. ProgressShadowElement is the class of the progress tree's three parts.
//
//   auto* meter = engine::MeterElement::Create(*document);
//   meter->SetAttribute(value_attr, text);   // the value element's width follows
//   meter->Value(); meter->GaugeRegion();    // clamped to [Min, Max]; 0 optimum .. 2 worst
//
//   auto* progress = engine::ProgressElement::Create(*document);
//   progress->Position();                    // -1 while it has no value attribute
//
// Attribute numbers are read as valid floating-point numbers, with a default for an absent or
// unparsable value (and for one that is not finite). Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_METER_AND_PROGRESS_ELEMENTS_H_
#define ENGINE_HTML_ELEMENTS_METER_AND_PROGRESS_ELEMENTS_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

class DivElement;

// Features counted when the elements are made (for a document with a frame).
inline constexpr uint16_t kMeterElementFeature = 483;
inline constexpr uint16_t kProgressElementFeature = 484;

// Gauge regions of a meter.
inline constexpr int32_t kGaugeRegionOptimum = 0;
inline constexpr int32_t kGaugeRegionSuboptimal = 1;
inline constexpr int32_t kGaugeRegionEvenLessGood = 2;

// The indeterminate pseudo-class, told when a progress element gains or loses its value.
inline constexpr int32_t kIndeterminatePseudoClassId = 36;

// The part names of the two shadow trees, as the user-agent style sheet names them.
struct MeterAndProgressPartNames {
  InternedString meter_inner;
  InternedString meter_bar;
  InternedString meter_fallback;
  InternedString meter_optimum;
  InternedString meter_suboptimum;
  InternedString meter_even_less_good;
  InternedString progress_inner;
  InternedString progress_bar;
  InternedString progress_value;
};
const MeterAndProgressPartNames& GetMeterAndProgressPartNames();

class MeterElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // Builds the shadow tree too.
  static MeterElement* Create(Document& document);
  explicit MeterElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  // min (default 0).
  double Min() const;
  // max (default the larger of 1 and Min), never below Min.
  double Max() const;
  // value (default 0), low (default Min), high (default Max, never below Low) and optimum
  // (default the middle), each clamped to [Min, Max].
  double Value() const;
  double Low() const;
  double High() const;
  double Optimum() const;
  // (Value - Min) / (Max - Min); 0 when Max is not above Min.
  double ValueRatio() const;
  int32_t GaugeRegion() const;
  DivElement* value_element() const { return value_; }

  // The six number attributes update the value element; the rest go to HtmlElement.
  void OnAttributeChanged(const AttributeChange& change) override;
  void DidAddBuiltInShadowRoot(ShadowRoot* root) override;

 private:
  void UpdateValueAppearance(double percentage);

  DivElement* value_ = nullptr;
};

class ProgressShadowElement final : public HtmlElement {
 public:
  static ProgressShadowElement* Create(Document& document, const InternedString& part);
  explicit ProgressShadowElement(Document* document);
};

class ProgressElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // Builds the shadow tree too.
  static ProgressElement* Create(Document& document);
  explicit ProgressElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  // max: 1 unless it is finite and above 0.
  double Max() const;
  // value: 0 unless it is finite and not negative; never above Max.
  double Value() const;
  bool IsIndeterminate() const;
  bool MatchesIndeterminatePseudoClass() const override { return IsIndeterminate(); }
  // -1 while indeterminate, else Value / Max.
  double Position() const;
  ProgressShadowElement* value_element() const { return value_; }

  void OnAttributeChanged(const AttributeChange& change) override;
  void DidAddBuiltInShadowRoot(ShadowRoot* root) override;

 private:
  void UpdateElementState();

  ProgressShadowElement* value_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_METER_AND_PROGRESS_ELEMENTS_H_
