/*
 * Computes the numbers of meter and progress elements from their attributes on every read and
 * mirrors them into a built-in shadow tree. Create makes the node and then its shadow root, and
 * DidAddBuiltInShadowRoot fills that root and keeps the element that draws the filled part in
 * value_. From then on OnAttributeChanged recomputes the share and writes it to value_ as an
 * inline width; a meter also swaps the part name to show how good the value is. No computed number
 * is cached, so the attributes stay the single source of truth.
 */
#include "engine/html/elements/meter_and_progress_elements.h"

#include <math.h>

#include <algorithm>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

QualifiedName* Attribute(const char* name) { return AttributeName(name); }

// Looked up once and kept, so that the change handlers can tell attributes apart by comparing
// pointers instead of text.
struct NumberAttributes {
  QualifiedName* value = Attribute("value");
  QualifiedName* min = Attribute("min");
  QualifiedName* max = Attribute("max");
  QualifiedName* low = Attribute("low");
  QualifiedName* high = Attribute("high");
  QualifiedName* optimum = Attribute("optimum");
};

// Built on the first call and never deleted, so no destructor runs at exit.
const NumberAttributes& Names() {
  static const NumberAttributes* const kNames = new NumberAttributes();
  return *kNames;
}

// The attribute as a valid floating-point number, else `fallback` (also for a value that is not
// finite).
double NumberOf(const Element& element, const QualifiedName* name, double fallback) {
  // Absent and unparsable attributes both end in the fallback, so callers that must tell them
  // apart, such as IsIndeterminate, test the stored attribute themselves.
  RefString text = element.GetStoredAttribute(name);
  if (text.IsNull()) return fallback;
  double value = ParseHtmlFloatingPointNumber(text, fallback);
  return isfinite(value) ? value : fallback;
}

// Sets the inline width of `element` to `percentage` percent, as a value of its own: an
// indeterminate progress bar asks for -100%, which no style text would give.
void SetWidthPercentage(Element& element, double percentage) {
  // The property set is changed directly, so the element has to be told through InlineStyleChanged
  // afterwards. Without a mutable style nothing is written.
  auto* style = static_cast<MutablePropertySet*>(element.EnsureMutableInlineStyle());
  if (style == nullptr) return;
  (void)style->SetExpandingShorthand(
      kPropertyWidth, StyleValuePool::Instance().CreateNumeric(percentage, kUnitPercentage), false);
  element.InlineStyleChanged();
}

DivElement* MakeDivPart(Document& document, const InternedString& part) {
  DivElement* div = DivElement::Create(document);
  div->SetShadowPartName(part.string());
  return div;
}

}  // namespace

// Interned once on first use and kept for the life of the process. The strings have to match the
// user-agent style sheet's selectors exactly, or the parts lose their styling.
const MeterAndProgressPartNames& GetMeterAndProgressPartNames() {
  static const MeterAndProgressPartNames* const kNames = [] {
    auto* names = new MeterAndProgressPartNames();
    names->meter_inner = InternedString("-vendor-meter-gauge-surface");
    names->meter_bar = InternedString("-vendor-meter-rim");
    names->meter_fallback = InternedString("-vendor-meter-text");
    names->meter_optimum = InternedString("-vendor-meter-fill-at-ideal");
    names->meter_suboptimum = InternedString("-vendor-meter-fill-below-ideal");
    names->meter_even_less_good = InternedString("-vendor-meter-fill-far-below-ideal");
    names->progress_inner = InternedString("-vendor-progress-gauge-surface");
    names->progress_bar = InternedString("-vendor-progress-rim");
    names->progress_value = InternedString("-vendor-progress-level");
    return names;
  }();
  return *kNames;
}

// Meter. ------------------------------------------------------------------------------------------

MeterElement* MeterElement::Create(Document& document) {
  auto* meter = MakeNode<MeterElement>(&document);
  if (document.frame() != nullptr) document.CountFeatureUse(kMeterElementFeature);
  meter->EnsureBuiltInShadowRoot();
  return meter;
}

MeterElement::MeterElement(Document* document) : HtmlElement(GetHtmlNames().meter_tag, document) {}

void MeterElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(value_);
  HtmlElement::Trace(tracer);
}

double MeterElement::Min() const { return NumberOf(*this, Names().min, 0); }

// The default moves up with min: min="5" and no max gives 5, an empty range, while min="-3" gives
// 1. Since the result is never below Min, the clamps in the other getters have bounds that can't
// cross.
double MeterElement::Max() const {
  double min = Min();
  return std::max(min, NumberOf(*this, Names().max, std::max(1.0, min)));
}

double MeterElement::Value() const {
  return std::min(std::max(NumberOf(*this, Names().value, 0), Min()), Max());
}

double MeterElement::Low() const {
  double min = Min();
  return std::min(std::max(NumberOf(*this, Names().low, min), min), Max());
}

// The lower bound is Low, not Min, so the two boundaries stay in order: low="60" high="40" with
// max="100" gives High 60.
double MeterElement::High() const {
  double max = Max();
  return std::min(std::max(NumberOf(*this, Names().high, max), Low()), max);
}

double MeterElement::Optimum() const {
  double min = Min();
  double max = Max();
  return std::min(std::max(NumberOf(*this, Names().optimum, (min + max) * 0.5), min), max);
}

double MeterElement::ValueRatio() const {
  double min = Min();
  double max = Max();
  // An empty range would divide by zero. Otherwise min 20, max 40 and value 30 give 10 / 20 = 0.5.
  if (max <= min) return 0;
  return (Value() - min) / (max - min);
}

// Boundaries count towards the better region. With low 30 and high 70, an optimum of 90 rates 80
// as 0, 50 as 1 and 10 as 2; an optimum of 10 rates 20 as 0, 50 as 1 and 90 as 2. With an optimum
// of 50 the worst region can't occur.
int32_t MeterElement::GaugeRegion() const {
  double low = Low();
  double high = High();
  double value = Value();
  double optimum = Optimum();
  // The optimum below the low boundary: low values are best.
  if (optimum < low) {
    if (value <= low) return kGaugeRegionOptimum;
    return value <= high ? kGaugeRegionSuboptimal : kGaugeRegionEvenLessGood;
  }
  // The optimum above the high boundary: high values are best.
  if (high < optimum) {
    if (high <= value) return kGaugeRegionOptimum;
    return low <= value ? kGaugeRegionSuboptimal : kGaugeRegionEvenLessGood;
  }
  // The optimum between them: that range is best, both sides one step worse.
  return low <= value && value <= high ? kGaugeRegionOptimum : kGaugeRegionSuboptimal;
}

void MeterElement::OnAttributeChanged(const AttributeChange& change) {
  const NumberAttributes& names = Names();
  // low, high and optimum leave the width alone but can change the region, so they need the update
  // too. The ratio is read back from the stored attributes, not from the change, so the new value
  // must already be stored when this runs.
  if (change.name == names.value || change.name == names.min || change.name == names.max ||
      change.name == names.low || change.name == names.high || change.name == names.optimum) {
    UpdateValueAppearance(ValueRatio() * 100);
  }
  // Note: the number attributes reach the base as well, so that rules that select on them
  // restyle the element and the tree's caches see the change.
  HtmlElement::OnAttributeChanged(change);
}

void MeterElement::UpdateValueAppearance(double percentage) {
  // Null until the shadow tree is built; there is nothing to show before that.
  if (value_ == nullptr) return;
  SetWidthPercentage(*value_, percentage);
  const MeterAndProgressPartNames& parts = GetMeterAndProgressPartNames();
  // The region comes from the attributes, not from the percentage passed in. The part name is
  // replaced each time, so the value element carries one fill part at a time.
  switch (GaugeRegion()) {
    case kGaugeRegionOptimum:
      value_->SetShadowPartName(parts.meter_optimum.string());
      break;
    case kGaugeRegionSuboptimal:
      value_->SetShadowPartName(parts.meter_suboptimum.string());
      break;
    default:
      value_->SetShadowPartName(parts.meter_even_less_good.string());
      break;
  }
}

// Builds inner > bar > value_ and, beside inner, the fallback part with its content element.
void MeterElement::DidAddBuiltInShadowRoot(ShadowRoot* root) {
  Document* document = this->document();
  if (document == nullptr) return;
  const MeterAndProgressPartNames& parts = GetMeterAndProgressPartNames();
  // Appends to a new tree of our own parts; none can fail.
  BindingErrorState errors;
  DivElement* inner = MakeDivPart(*document, parts.meter_inner);
  root->AppendChild(inner, &errors);
  DivElement* bar = MakeDivPart(*document, parts.meter_bar);
  value_ = DivElement::Create(*document);
  // value_ must be assigned first, since this call does nothing while it is null. It gives the
  // fill a width and a part name before it joins the tree: without attributes the value 0 lies
  // between low 0 and high 1, so it starts as optimum.
  UpdateValueAppearance(0);
  bar->AppendChild(value_, &errors);
  inner->AppendChild(bar, &errors);
  // The meter's own children show through the fallback part.
  DivElement* fallback = DivElement::Create(*document);
  fallback->AppendChild(ContentElement::Create(*document, HtmlTagName("content")), &errors);
  fallback->SetShadowPartName(parts.meter_fallback.string());
  root->AppendChild(fallback, &errors);
}

// Progress. ---------------------------------------------------------------------------------------

ProgressShadowElement* ProgressShadowElement::Create(Document& document,
                                                     const InternedString& part) {
  auto* element = MakeNode<ProgressShadowElement>(&document);
  element->SetShadowPartName(part.string());
  return element;
}

// Takes the div tag name, so the parts are divisions by name although they have their own class.
ProgressShadowElement::ProgressShadowElement(Document* document)
    : HtmlElement(GetHtmlNames().div_tag, document) {}

ProgressElement* ProgressElement::Create(Document& document) {
  auto* progress = MakeNode<ProgressElement>(&document);
  if (document.frame() != nullptr) document.CountFeatureUse(kProgressElementFeature);
  progress->EnsureBuiltInShadowRoot();
  return progress;
}

ProgressElement::ProgressElement(Document* document)
    : HtmlElement(GetHtmlNames().progress_tag, document) {}

void ProgressElement::Trace(GcTracer* tracer) const {
  // value_ is a plain pointer, so the collector learns of this reference only here.
  tracer->TraceMember(value_);
  HtmlElement::Trace(tracer);
}

double ProgressElement::Max() const {
  double max = NumberOf(*this, Names().max, 1.0);
  // Keeps the result above 0, which lets Position divide without a check.
  return max > 0 ? max : 1.0;
}

double ProgressElement::Value() const {
  double value = NumberOf(*this, Names().value, 0);
  if (value < 0) return 0;
  return std::min(value, Max());
}

// Presence alone decides: value="abc" is determinate and reads as 0, so Position is 0 and not -1.
bool ProgressElement::IsIndeterminate() const { return GetStoredAttribute(Names().value).IsNull(); }

double ProgressElement::Position() const {
  if (IsIndeterminate()) return -1;
  return Value() / Max();
}

void ProgressElement::OnAttributeChanged(const AttributeChange& change) {
  const NumberAttributes& names = Names();
  if (change.name == names.value) {
    // Gaining or losing the value changes :indeterminate; not while style is recalculated,
    // which would lose the invalidation.
    Document* document = this->document();
    // Compares presence, not content: going from "0.2" to "0.5" leaves the pseudo-class as it was
    // and schedules nothing.
    if (change.old_value.IsNull() != change.new_value.IsNull() && document != nullptr &&
        document->lifecycle_state() != kLifecycleStyleRecalcRunning) {
      DomServices::Current().style->ScheduleInvalidationForPseudoState(
          *document, kIndeterminatePseudoClassId, *this);
    }
    UpdateElementState();
  } else if (change.name == names.max) {
    // max alters the share but not whether the bar is indeterminate, so no pseudo-class
    // invalidation is needed here.
    UpdateElementState();
  }
  // Note: value and max reach the base as well (see the meter's handler).
  HtmlElement::OnAttributeChanged(change);
}

void ProgressElement::UpdateElementState() {
  // FIXME: the progress layout node updates from the element here once layout has one; the
  // default box shows the parts meanwhile.
  if (value_ != nullptr) SetWidthPercentage(*value_, Position() * 100);
}

void ProgressElement::DidAddBuiltInShadowRoot(ShadowRoot* root) {
  Document* document = this->document();
  if (document == nullptr) return;
  const MeterAndProgressPartNames& parts = GetMeterAndProgressPartNames();
  BindingErrorState errors;
  auto* inner = ProgressShadowElement::Create(*document, parts.progress_inner);
  root->AppendChild(inner, &errors);
  auto* bar = ProgressShadowElement::Create(*document, parts.progress_bar);
  value_ = ProgressShadowElement::Create(*document, parts.progress_value);
  // The same width UpdateElementState gives for a missing value, so a new element starts out
  // indeterminate without reading its attributes.
  SetWidthPercentage(*value_, -100);
  bar->AppendChild(value_, &errors);
  inner->AppendChild(bar, &errors);
}

}  // namespace engine
