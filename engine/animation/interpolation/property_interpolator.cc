/*
 * Converts keyframe values and underlying values of style and custom properties into mix values,
 * merges and composes them, and writes the mixed result to the style being built. A keyframe
 * passes from ConvertSingle to ConvertKeyframeValue, which settles references and keywords before
 * one of the virtual conversions sees the value; custom properties branch off to be read through
 * their registration. Steps that depend on variables or on the parent style append a guard, which
 * later repeats the same lookup and compares the outcome with the stored one. The custom property
 * lookup is one process-wide function pointer, shared by conversion and guards, and it finds
 * nothing until one is installed.
 */
#include "engine/animation/interpolation/property_interpolator.h"

#include <atomic>
#include <utility>

#include "engine/animation/interpolation/property_keyframe.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/resolver/custom_property_resolver.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"

namespace engine {

namespace {

// Keyword ids a custom property declaration carries without tokens.
constexpr int32_t kKeywordInitialForCustom = 2;
constexpr int32_t kKeywordUnsetForCustom = 600;

const StyleValue* NoCustomPropertyValue(const ComputedStyle*, const InternedString&, bool) {
  return nullptr;
}

// Never null: it starts at the default and SetCustomPropertyValueLookup maps null back to it, so
// callers invoke the loaded pointer unchecked.
std::atomic<CustomPropertyValueLookup> custom_property_lookup{&NoCustomPropertyValue};

// Whether the tokens reference a variable (such values resolve with the style first).
bool HasVariableReference(const TokenSequenceData& tokens) {
  StyleTokenRange range = tokens.Range();
  for (const StyleToken* token = range.begin(); token != range.end(); ++token) {
    // Only a function token counts; a plain identifier spelled "var" is not a reference.
    if (token->type() == kFunctionToken && token->TextEqualsIgnoringCase("var")) return true;
  }
  return false;
}

// The cast is unchecked, so the keyframe must be a StylePropertyKeyframe. A null result is allowed
// and is treated by ConvertKeyframeValue like a neutral keyframe.
const StyleValue* KeyframeValue(const PropertyKeyframe& keyframe) {
  return static_cast<const StylePropertyKeyframe&>(keyframe).value();
}

}  // namespace

// Only the two reference classes need a state. A plain value comes back unchanged even when the
// state is null, and a null value stays null.
const StyleValue* ResolveValueReferences(StyleResolutionState* state, int32_t id,
                                         const StyleValue* value) {
  if (value == nullptr) return nullptr;
  if (value->IsA(StyleValueClass::kVariableReference)) {
    return state != nullptr ? SubstituteValueReferences(*state, id, value) : nullptr;
  }
  if (value->IsA(StyleValueClass::kPendingSubstitution)) {
    return state != nullptr ? ResolvePendingSubstitution(*state, id, value) : nullptr;
  }
  return value;
}

void SetCustomPropertyValueLookup(CustomPropertyValueLookup lookup) {
  custom_property_lookup.store(lookup != nullptr ? lookup : &NoCustomPropertyValue);
}

const StyleValue* LookUpCustomPropertyValue(const ComputedStyle* style, const InternedString& name,
                                            bool inherits) {
  // A missing style, such as the parent of a root, counts as having no value, so callers go on to
  // the registered initial value.
  if (style == nullptr) return nullptr;
  return custom_property_lookup.load()(style, name, inherits);
}

// --- PropertyInterpolator ---

int32_t PropertyInterpolator::PropertyIdOfKey() const {
  return key_.kind == AnimatedPropertyKey::kStyleProperty ? key_.property_id() : kPropertyVariable;
}

// Guards appended while converting the start remain in the list even if the end then fails to
// convert.
ConvertedPair PropertyInterpolator::ConvertPair(const PropertyKeyframe& start,
                                                const PropertyKeyframe& end,
                                                const InterpolationContext& context,
                                                const ConvertedValue& underlying,
                                                ConversionGuardList& guards) const {
  ConvertedValue a = ConvertSingle(start, context, underlying, guards);
  if (!a) return {};
  ConvertedValue b = ConvertSingle(end, context, underlying, guards);
  if (!b) return {};
  return MergeSingles(std::move(a), std::move(b));
}

// Both values must be non-empty, since their mixes are dereferenced; ConvertPair ensures this by
// returning early.
ConvertedPair PropertyInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  // Values of different shapes cannot mix number by number: the pair switches at one half.
  if (start.fixed != end.fixed || !MixValue::HaveSameShape(*start.mix, *end.mix)) return {};
  // The end's fixed part can be dropped here because it has just compared equal to the start's.
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

void PropertyInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                     const ConvertedValue& value, double) const {
  // An underlying value of another shape cannot take this one added: the value replaces it.
  if (UnderlyingSlot::Value(slot).fixed != value.fixed ||
      !MixValue::HaveSameShape(*UnderlyingSlot::Value(slot).mix, *value.mix)) {
    // The slot refers to the caller's value without owning it, so that value has to outlive the
    // slot's use of it.
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  // The underlying number is scaled first, then the new one is added: an underlying 10 at fraction
  // 0.5 composed with 3 gives 10 * 0.5 + 3 = 8.
  own.mix->ScaleAndAdd(underlying_fraction, *value.mix);
}

// --- StylePropertyInterpolator ---

StylePropertyInterpolator::StylePropertyInterpolator(const AnimatedPropertyKey& key)
    : PropertyInterpolator(key) {}

StylePropertyInterpolator::StylePropertyInterpolator(
    const AnimatedPropertyKey& key, const PropertyRegistration* registration)
    : PropertyInterpolator(key), registration_(registration) {}

ConvertedValue StylePropertyInterpolator::ConvertSingle(const PropertyKeyframe& keyframe,
                                                        const InterpolationContext& context,
                                                        const ConvertedValue& underlying,
                                                        ConversionGuardList& guards) const {
  ConvertedValue value = ConvertKeyframeValue(keyframe, context, underlying, guards);
  // Composite mode 0 means replace, so it skips the additive step, as does an empty conversion.
  if (value && keyframe.composite() != 0) PrepareAdditive(value);
  return value;
}

ConvertedValue StylePropertyInterpolator::ConvertKeyframeValue(
    const PropertyKeyframe& keyframe, const InterpolationContext& context,
    const ConvertedValue& underlying, ConversionGuardList& guards) const {
  const StyleValue* value = keyframe.IsNeutral() ? nullptr : KeyframeValue(keyframe);
  // Comes before the state check because a neutral value is built from the underlying value alone
  // and needs no state.
  if (value == nullptr) return ConvertNeutral(underlying, guards);
  if (context.state == nullptr) return {};
  StyleResolutionState& state = *context.state;
  // Custom properties leave before the keyword checks below, since their keywords are stored
  // inside the declaration and not as separate value classes.
  if (key().kind == AnimatedPropertyKey::kCustomProperty) {
    return ConvertCustomPropertyValue(*value, state, guards);
  }
  int32_t id = PropertyIdOfKey();
  if (value->IsA(StyleValueClass::kVariableReference) ||
      value->IsA(StyleValueClass::kPendingSubstitution)) {
    const StyleValue* resolved = ResolveValueReferences(&state, id, value);
    // Recorded before the null check, so that a failed resolution is guarded too and is noticed
    // once the variable gains a value.
    guards.push_back(std::make_unique<VariableReferenceGuard>(id, value, resolved));
    if (resolved == nullptr) return {};
    // The resolved value continues through the keyword checks, so a reference that yields
    // `inherit` is handled as that keyword.
    value = resolved;
  }
  bool inherited = IsInheritedProperty(id);
  if (value->IsA(StyleValueClass::kInitial) ||
      (value->IsA(StyleValueClass::kUnset) && !inherited)) {
    return ConvertInitial(state, guards);
  }
  // An unset value that gets this far belongs to an inherited property. For example, `unset` on
  // color arrives here, while on opacity it has already gone to ConvertInitial.
  if (value->IsA(StyleValueClass::kInherit) || value->IsA(StyleValueClass::kUnset)) {
    return ConvertInherit(state, guards);
  }
  return ConvertValue(*value, &state, guards);
}

ConvertedValue StylePropertyInterpolator::ConvertCustomPropertyValue(
    const StyleValue& declaration, StyleResolutionState& state, ConversionGuardList& guards) const {
  ConvertedValue value = ResolveCustomPropertyValue(declaration, state, guards);
  if (value) return value;
  // Whenever resolving gives nothing, the family receives the raw declaration itself, so its
  // ConvertValue must cope with that class as well as with parsed values.
  return ConvertValue(declaration, &state, guards);
}

ConvertedValue StylePropertyInterpolator::ResolveCustomPropertyValue(
    const StyleValue& declaration, StyleResolutionState& state, ConversionGuardList& guards) const {
  if (!declaration.IsA(StyleValueClass::kCustomPropertyDeclaration)) return {};
  const auto& custom = static_cast<const CustomPropertyDeclarationValue&>(declaration);
  if (registration_ == nullptr) return {};
  bool inherits = registration_->inherits();
  const TokenSequenceData* tokens = custom.data();
  // Null tokens mean the declaration holds only a keyword.
  if (tokens == nullptr) {
    const StyleValue* taken = nullptr;
    int32_t keyword = custom.keyword();
    // These cases depend on the registration alone and need no guard. Every other keyword,
    // including unset on an inheriting property, reads the parent style and is guarded.
    if (keyword == kKeywordInitialForCustom || (keyword == kKeywordUnsetForCustom && !inherits)) {
      taken = registration_->initial_value();
    } else {
      taken = LookUpCustomPropertyValue(state.parent_style(), custom.name(), inherits);
      // The guard is given this same fallback, so its later lookup ends at the same value while
      // the parent has none.
      if (taken == nullptr) taken = registration_->initial_value();
      guards.push_back(std::make_unique<CustomPropertyInheritGuard>(
          custom.name(), inherits, taken, registration_->initial_value()));
    }
    if (taken == nullptr) return {};
    return ConvertValue(*taken, &state, guards);
  }
  // Tokens with references resolve through the style's custom property resolution first.
  if (HasVariableReference(*tokens)) return {};
  const StyleValue* parsed = tokens->ParseForSyntax(registration_->syntax());
  if (parsed == nullptr) return {};
  return ConvertValue(*parsed, &state, guards);
}

ConvertedValue StylePropertyInterpolator::ConvertUnderlying(
    const InterpolationContext& context) const {
  if (key().kind != AnimatedPropertyKey::kCustomProperty) {
    if (context.underlying_style == nullptr) return {};
    return ConvertStyleUnderlying(*context.underlying_style);
  }
  if (registration_ == nullptr) return {};
  // Unlike a style property, a custom property still converts without an underlying style: the
  // lookup returns null and the registered initial value is used.
  const StyleValue* value =
      LookUpCustomPropertyValue(context.underlying_style, InternedString(RefString(key().name_record())),
                                registration_->inherits());
  if (value == nullptr) value = registration_->initial_value();
  if (value == nullptr) return {};
  // Guards appended here are discarded on return, so nothing rechecks this conversion through
  // them.
  ConversionGuardList scratch;
  return ConvertValue(*value, nullptr, scratch);
}

void StylePropertyInterpolator::Apply(const MixValue& mix, const FixedPart* fixed,
                                      const InterpolationContext& context) const {
  if (context.state == nullptr) return;
  if (key().kind == AnimatedPropertyKey::kCustomProperty) {
    ApplyCustomProperty(mix, fixed, *context.state);
    return;
  }
  ApplyToStyle(mix, fixed, *context.state);
}

const StyleValue* StylePropertyInterpolator::CreateStyleValue(const MixValue&, const FixedPart*,
                                                              StyleResolutionState&) const {
  // With this default, ApplyCustomProperty leaves the style untouched.
  return nullptr;
}

void StylePropertyInterpolator::ApplyCustomProperty(const MixValue& mix, const FixedPart* fixed,
                                                    StyleResolutionState& state) const {
  const StyleValue* value = CreateStyleValue(mix, fixed, state);
  if (value == nullptr) return;
  // A declaration is already in stored form, so it is applied directly without a round trip
  // through text.
  if (value->IsA(StyleValueClass::kCustomPropertyDeclaration)) {
    ApplyProperty(kPropertyVariable, state, value);
    return;
  }
  // Any other value is stored as the tokens of its text, the form custom properties keep.
  RefString text = value->ToText();
  StyleTokenizer tokenizer(text);
  TokenSequenceData* tokens = TokenSequenceData::CreateInText(tokenizer.Range(), text);
  InternedString name(RefString(key().name_record()));
  const StyleValue* declaration =
      MakeStyleValue<CustomPropertyDeclarationValue>(name, tokens, 0);
  ApplyProperty(kPropertyVariable, state, declaration);
}

// --- Guards ---

VariableReferenceGuard::VariableReferenceGuard(int32_t property, const StyleValue* written,
                                               const StyleValue* resolved)
    : property_(property),
      written_(const_cast<StyleValue*>(written)),
      resolved_(const_cast<StyleValue*>(resolved)) {}

bool VariableReferenceGuard::IsStillValid(const InterpolationContext& context,
                                          const ConvertedValue&) const {
  const StyleValue* resolved = ResolveValueReferences(context.state, property_, written_.Get());
  // Compares contents rather than pointers, so a newly created but equal resolution keeps the
  // conversion valid.
  return StyleValue::MembersEqual(resolved, resolved_.Get());
}

CustomPropertyInheritGuard::CustomPropertyInheritGuard(const InternedString& name, bool inherits,
                                                       const StyleValue* taken,
                                                       const StyleValue* initial)
    : name_(name),
      inherits_(inherits ? 1 : 0),
      taken_(const_cast<StyleValue*>(taken)),
      initial_(const_cast<StyleValue*>(initial)) {}

bool CustomPropertyInheritGuard::IsStillValid(const InterpolationContext& context,
                                              const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  const StyleValue* value = LookUpCustomPropertyValue(parent, name_, inherits_ != 0);
  // Mirrors the order used when converting: parent first, then initial. If the initial value was
  // taken because the parent had none, the guard fails once the parent gains a different value,
  // but still holds if the new value equals the initial one.
  if (value == nullptr) value = initial_.Get();
  return StyleValue::MembersEqual(value, taken_.Get());
}

}  // namespace engine
