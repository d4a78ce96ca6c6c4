// InputElement's data-list suggestions, chooser parameters and the selection interface's type
// guard; the list attribute's observer.

#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/document_locale.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/list_target_observer.h"
#include "engine/html/forms/option_element.h"

namespace engine {
namespace {

// The name is looked up on the first call and the same pointer is handed back afterwards.
QualifiedName* ListAttributeName() {
  static QualifiedName* const kList = AttributeName("list");
  return kList;
}

// Copies the text into a standard string so that callers can use find, rfind and substr on its
// UTF-16 units.
std::u16string UnitsOf(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

// Whether `text`, case folded, contains the folded `prefix`.
bool FoldedContains(const RefString& text, const std::u16string& folded_prefix) {
  // This is a match anywhere in the text, not only at its start: "bo" is found in "x-bob". The
  // caller must have folded the second argument already, since only the text is folded here.
  return UnitsOf(FoldCase(text)).find(folded_prefix) != std::u16string::npos;
}

// Whether `option` may be suggested for `input`: a non-empty value, enabled, valid for the type.
bool IsSuggestable(InputElement& input, OptionElement& option) {
  RefString value = option.Value();
  return !value.IsEmpty() && !option.IsDisabled() && input.IsValidValue(value);
}

// Each option element of the data list's options, in order.
template <typename Visit>
void ForEachOption(DataListElement& list, Visit visit) {
  // Items that are not option elements are skipped. The visitor has no way to stop the walk, so a
  // caller that needs just one match has to keep its own flag.
  ElementCollection* options = list.Options();
  for (uint32_t i = 0; i < options->Length(); ++i) {
    if (auto* option = dynamic_cast<OptionElement*>(options->Item(i))) visit(*option);
  }
}

}  // namespace

ListTargetObserver* ListTargetObserver::Create(IdTargetObserverRegistry* registry,
                                               const InternedString& id, InputElement* input) {
  return MakeGarbageCollected<ListTargetObserver>(registry, id, input);
}

ListTargetObserver::ListTargetObserver(IdTargetObserverRegistry* registry,
                                       const InternedString& id, InputElement* input)
    : registry_(registry), id_(id), input_(input) {
  // Registering in the constructor means an observer listens from the moment it exists. The id is
  // kept in a member because Unregister has to pass the same one to take the entry out again.
  registry_->Add(id_, this);
}

void ListTargetObserver::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(input_); }

// A change of what the id refers to travels from the registry through the input to its current
// behavior, so a type that does not care can ignore it there.
void ListTargetObserver::IdTargetChanged() { input_->ListAttributeTargetChanged(); }

void ListTargetObserver::Unregister() {
  // A null registry marks an observer that has already been taken out, which makes a second call
  // harmless.
  if (registry_ == nullptr) return;
  registry_->Remove(id_, this);
  registry_ = nullptr;
}

// Rebuilds the observer from the current attribute, connection and scope, and so has to run again
// when one of them changes. Afterwards the member holds a newly registered observer, or null if
// the input is disconnected or the list attribute is missing or empty.
void InputElement::ResetListAttributeTargetObserver() {
  ListTargetObserver* previous = list_observer_;
  list_observer_ = nullptr;
  RefString id = GetStoredAttribute(ListAttributeName());
  if (IsConnected() && scope() != nullptr && !id.IsEmpty()) {
    list_observer_ =
        ListTargetObserver::Create(&scope()->EnsureIdTargetObservers(), InternedString(id), this);
  }
  // The old observer removes itself with the registry and id it stored, so this works even when
  // the input now has another scope or another list attribute.
  if (previous != nullptr) previous->Unregister();
}

void InputElement::ListAttributeTargetChanged() { behavior_->OnListTargetChanged(); }

// The list is looked up afresh on each call and not cached. The result is null when the type takes
// no list, and also when the id belongs to an element that is not a data list.
DataListElement* InputElement::DataList() const {
  if (!has_list_ || !behavior_->SupportsDataList() || scope() == nullptr) return nullptr;
  RefString id = GetStoredAttribute(ListAttributeName());
  if (id.IsEmpty()) return nullptr;
  return dynamic_cast<DataListElement*>(scope()->GetElementById(InternedString(id)));
}

// An option stays if the typed text occurs in its value or in its label and it also passes
// IsSuggestable. With nothing typed the text test is skipped, so the suggestable options come back
// unfiltered, in list order.
std::vector<OptionElement*> InputElement::FilteredDataListOptions() {
  std::vector<OptionElement*> filtered;
  DataListElement* list = DataList();
  if (list == nullptr) return filtered;
  // The text typed so far; an e-mail field that takes several addresses completes the last one.
  std::u16string prefix = UnitsOf(InnerEditorValue());
  if (type_keyword_.string().EqualsCString("email") &&
      !GetStoredAttribute(GetFormNames().multiple_attr).IsNull()) {
    const size_t comma = prefix.rfind(u',');
    if (comma != std::u16string::npos) prefix = prefix.substr(comma + 1);
    prefix = UnitsOf(StripMarkupSpaces(MakeRefString16(prefix.data(),
                                                       static_cast<uint32_t>(prefix.size()))));
  }
  const std::u16string folded =
      UnitsOf(FoldCase(MakeRefString16(prefix.data(), static_cast<uint32_t>(prefix.size()))));
  ForEachOption(*list, [&](OptionElement& option) {
    if (!folded.empty() && !FoldedContains(option.Value(), folded) &&
        !FoldedContains(option.Label(), folded)) {
      return;
    }
    if (IsSuggestable(*this, option)) filtered.push_back(&option);
  });
  return filtered;
}

// Unlike FilteredDataListOptions this ignores the typed text, so it can be true while the filtered
// list is empty.
bool InputElement::HasValidDataListOptions() {
  DataListElement* list = DataList();
  if (list == nullptr) return false;
  bool found = false;
  ForEachOption(*list, [&](OptionElement& option) {
    // Once one option has qualified, the flag keeps the remaining ones from being checked.
    if (!found && IsSuggestable(*this, option)) found = true;
  });
  return found;
}

// Fills in what a date or time chooser needs. Without a document or frame it returns false before
// writing to the parameters.
bool InputElement::SetupDateTimeChooserParameters(ChooserParameters* parameters) {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return false;
  parameters->type = type_keyword_.string();
  const StepBounds range = StepRange();
  parameters->minimum = range.minimum.ToDouble();
  parameters->maximum = range.maximum.ToDouble();
  parameters->required = !GetStoredAttribute(GetFormNames().required_attr).IsNull();
  // A language inherited from the markup wins over the locale's own tag.
  RefString language = InheritedLanguage(this);
  if (!language.IsEmpty()) {
    parameters->locale = language;
  } else {
    const std::string& tag = Locale().language_tag();
    MakeRefStringFromUtf8(&parameters->locale, tag.data(), tag.size());
  }
  // When the range has no step, the chooser gets a step of 1 counted from 0.
  parameters->step = range.has_step ? range.step.ToDouble() : 1.0;
  parameters->step_base = range.has_step ? range.step_base.ToDouble() : 0.0;
  // FIXME: the box is in the frame's viewport coordinates; a frame below the root view is not
  // offset by its place there yet.
  const FloatRect box = GetBoundingClientRect();
  parameters->anchor_x = static_cast<int32_t>(lround(box.x));
  parameters->anchor_y = static_cast<int32_t>(lround(box.y));
  // The far edge is rounded first and the rounded origin subtracted, so anchor_x must be set
  // before this. With x 10.4 and width 5.3 the edges become 10 and 16, giving a width of 6, where
  // rounding the width alone would give 5.
  parameters->anchor_width = static_cast<int32_t>(lround(box.x + box.width)) - parameters->anchor_x;
  parameters->anchor_height = static_cast<int32_t>(lround(box.y + box.height)) - parameters->anchor_y;
  parameters->double_value = behavior_->ValueAsDouble();
  parameters->is_anchor_element_rtl = DirectionForFormData().EqualsCString("rtl");
  // Clearing first keeps suggestions from an earlier use of the same parameters out, also when
  // there is no data list.
  parameters->suggestions.clear();
  if (DataListElement* list = DataList()) {
    ForEachOption(*list, [&](OptionElement& option) {
      if (!IsSuggestable(*this, option)) return;
      const RefString value = option.Value();
      // NaN is the fallback for text the type cannot parse, and the check below drops such an
      // option.
      const DecimalNumber number = behavior_->ParseToNumber(value, DecimalNumber::FromDouble(NAN));
      const double as_double = number.ToDouble();
      if (isnan(as_double)) return;
      ChooserSuggestion suggestion;
      suggestion.value = as_double;
      suggestion.localized_value = behavior_->LocalizeValue(value);
      RefString label = option.Label();
      // The label is compared with the raw value, not the localized one, and is blanked when it
      // would only repeat it.
      if (label == value) MakeRefString(&label, "");
      suggestion.label = label;
      parameters->suggestions.push_back(std::move(suggestion));
    });
  }
  return true;
}

// On false an exception is already set in the error state, so callers just return. The message
// quotes the type keyword.
bool InputElement::CheckSelectionApi(BindingErrorState* errors) const {
  if (behavior_->HasSelectionApi()) return true;
  std::string message = "An input of type '" + RefStringToUtf8(type_keyword_.string()) +
                        "' has no text selection.";
  errors->ThrowDomException(9, message.c_str());
  return false;
}

void InputElement::SetRangeTextForType(const RefString& replacement, BindingErrorState* errors) {
  // The guard runs before the edit, so a refused type keeps its text unchanged.
  if (!CheckSelectionApi(errors)) return;
  SetRangeText(replacement, errors);
}

void InputElement::SetRangeTextForType(const RefString& replacement, uint32_t start, uint32_t end,
                                       const RefString& selection_mode,
                                       BindingErrorState* errors) {
  if (!CheckSelectionApi(errors)) return;
  SetRangeText(replacement, start, end, selection_mode, errors);
}

}  // namespace engine
