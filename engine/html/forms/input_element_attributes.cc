// InputElement's attribute handling, presentation attributes, parsing end and the attribute
// readers (alternative text, source URL, autocomplete, accept lists).

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ascii_case.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/radio_group.h"
#include "engine/html/html_dimension.h"
#include "engine/html/html_names.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// The attribute names only the input element reads, made once on the main thread.
struct InputNames {
  // The code below picks an attribute's branch by comparing these pointers with the changed name's
  // pointer and never compares text, so it relies on AttributeName yielding the same object that
  // the change record carries.
  QualifiedName* alt = AttributeName("alt");
  QualifiedName* autocomplete = AttributeName("autocomplete");
  QualifiedName* border = AttributeName("border");
  QualifiedName* height = AttributeName("height");
  QualifiedName* hspace = AttributeName("hspace");
  QualifiedName* list = AttributeName("list");
  QualifiedName* size = AttributeName("size");
  QualifiedName* src = AttributeName("src");
  QualifiedName* vspace = AttributeName("vspace");
  QualifiedName* width = AttributeName("width");
};

const InputNames& Names() {
  // Built on the first call and never deleted, so no destructor runs at exit and references to it
  // stay valid for the life of the process.
  static const InputNames* const names = new InputNames;
  return *names;
}

// Counts nothing for an element without a document.
void CountFeature(InputElement& input, uint16_t feature_id) {
  if (Document* document = input.document()) document->CountFeatureUse(feature_id);
}

// The pieces of the accept attribute: split at commas, stripped of markup spaces, empty ones
// dropped, each lower-cased.
template <typename Predicate>
std::vector<RefString> AcceptPieces(const InputElement& input, Predicate keep) {
  // `keep` sees the piece trimmed but in its original case; lower-casing comes only after it
  // accepts. Order and duplicates are preserved. For "image/PNG, .Jpg,,foo" the MIME test yields
  // "image/png" and the extension test ".jpg"; the empty piece is dropped and "foo" passes neither
  // test.
  std::vector<RefString> pieces;
  RefString accept = input.GetStoredAttribute(GetFormNames().accept_attr);
  if (accept.IsEmpty()) return pieces;
  std::u16string piece;
  auto flush = [&] {
    RefString text =
        StripMarkupSpaces(MakeRefString16(piece.data(), static_cast<uint32_t>(piece.size())));
    // Cleared before the early return, so a blank piece cannot leave its spaces at the front of
    // the next one.
    piece.clear();
    if (text.IsEmpty()) return;
    std::u16string units;
    for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
    if (keep(units)) pieces.push_back(AsciiLowerCase(text));
  };
  for (uint32_t i = 0; i < accept.Length(); ++i) {
    if (accept[i] == ',') {
      flush();
    } else {
      piece.push_back(accept[i]);
    }
  }
  // The last piece has no comma after it, so it is flushed here; without this a list of one entry
  // would come out empty.
  flush();
  return pieces;
}

// A token character: printable ASCII other than the separators.
bool IsTokenCharacter(char16_t c) {
  // The lower bound drops controls and the space, the upper one DEL and everything beyond ASCII.
  if (c <= 0x20 || c >= 0x7F) return false;
  static constexpr std::u16string_view kSeparators = u"()<>@,;:\\\"/[]?={}";
  return kSeparators.find(c) == std::u16string_view::npos;
}

// "type/subtype": one slash, neither first nor last, the rest token characters.
bool IsAcceptMimeType(const std::u16string& text) {
  const size_t slash = text.find(u'/');
  if (slash == std::u16string::npos || slash == 0 || slash + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != slash && !IsTokenCharacter(text[i])) return false;
  }
  return true;
}

bool IsAcceptFileExtension(const std::u16string& text) {
  // Nothing after the dot is examined: ".c" passes, while a lone "." is too short.
  return text.size() >= 2 && text[0] == u'.';
}

}  // namespace

// The size returns to the default first and is replaced only by a parsed number above 0, so "0",
// "-3", unparsable text and a removed attribute give 20. Comparing with the old size spares a
// style recalculation when nothing changed, as when size="20" is added to an input that had none.
void InputElement::ParseSizeAttribute(const RefString& value) {
  const int32_t old_size = size_;
  size_ = kDefaultInputSize;
  if (!value.IsNull()) {
    std::u16string units;
    for (uint32_t i = 0; i < value.Length(); ++i) units.push_back(value[i]);
    int32_t parsed = 0;
    if (ParseHtmlInteger(units.data(), units.data() + units.size(), &parsed) && parsed > 0)
      size_ = parsed;
  }
  // A rendered field lays out again at its new width.
  if (size_ != old_size && GetLayoutNode() != nullptr)
    MarkForStyleRecalc(kNodeLocalStyleChange, "size attribute changed");
}

bool InputElement::HasSavedFormStates() const {
  Document* document = this->document();
  FormStateController* controller = document != nullptr ? FormControllerOf(*document) : nullptr;
  // Without a document or a form controller there is nothing to restore, so the answer is false.
  return controller != nullptr && !controller->saved_state().IsEmpty();
}

// Each branch passes the change to the base class exactly once, and, apart from autocomplete, does
// so before its own work. The branches are exclusive, so a new attribute needs its own branch with
// its own base call. A null new_value means the attribute is absent.
void InputElement::OnAttributeChanged(const AttributeChange& change) {
  const FormNames& names = GetFormNames();
  const InputNames& own = Names();
  if (change.name == names.name_attr) {
    // The group is the one of the new name.
    TextControlElement::OnAttributeChanged(change);
    UpdateRadioButtonGroup();
  } else if (change.name == own.autocomplete) {
    // "OFF" gives 2, "on" or an unknown word gives 1, and an empty value gives 0, which leaves the
    // decision in ShouldAutocomplete to the base class.
    if (EqualsIgnoringAsciiCase(change.new_value, "off")) {
      autocomplete_state_ = 2;
    } else {
      autocomplete_state_ = change.new_value.IsEmpty() ? 0 : 1;
    }
    TextControlElement::OnAttributeChanged(change);
  } else if (change.name == names.type_attr) {
    TextControlElement::OnAttributeChanged(change);
    // This may replace behavior_. The call at the end of the method reads the pointer afresh, so
    // it reaches the behaviour current by then.
    UpdateType();
  } else if (change.name == names.value_attr) {
    TextControlElement::OnAttributeChanged(change);
    // Until a user or script set the value, the attribute is the value.
    if (!value_dirty_) {
      // Only this mode copies the attribute into the stored value; in other modes the stored value
      // is left alone. A removed attribute stores null without passing through the type's
      // cleaning. The dirty bit is not set here, so later attribute changes still come through.
      if (ValueMode() == InputValueMode::kValue) {
        non_attribute_value_ =
            change.new_value.IsNull() ? RefString() : behavior_->CleanValue(change.new_value);
      }
      UpdatePlaceholderVisibility();
      MarkForStyleRecalc(kNodeLocalStyleChange, "value attribute changed");
    }
    // From here on the steps run for a dirty value too, although the stored value did not change.
    needs_view_update_ = true;
    MarkValidityDirty();
    behavior_->WarnInvalidVisibleValue(change.new_value);
    behavior_->InRangeChanged();
    behavior_->OnValueAttributeChanged();
  } else if (change.name == names.checked_attr) {
    TextControlElement::OnAttributeChanged(change);
    // While the parser adds attributes to a document with saved states, the state to restore
    // decides; a state a user or script set stays.
    if ((!parsing_ || !HasSavedFormStates()) && !checked_dirty_) {
      // The attribute's presence alone counts, so checked="false" checks the control as well.
      SetChecked(!change.new_value.IsNull());
      // SetChecked marks the checkedness dirty. Left set, the bit would make the test above ignore
      // the next change, and removing the attribute would no longer uncheck the control.
      checked_dirty_ = false;
    }
    MarkValidityDirty();
    // For a checkable input :default follows the attribute and not the checked state, so it is
    // invalidated even when the state was left alone.
    SchedulePseudoStateInvalidation(*this, kDefaultPseudoState);
  } else if (change.name == names.maxlength_attr || change.name == names.minlength_attr) {
    TextControlElement::OnAttributeChanged(change);
    MarkValidityDirty();
  } else if (change.name == own.size) {
    TextControlElement::OnAttributeChanged(change);
    ParseSizeAttribute(change.new_value);
  } else if (change.name == names.min_attr || change.name == names.max_attr) {
    TextControlElement::OnAttributeChanged(change);
    behavior_->OnRangeAttributeChanged();
    // The step branch makes this same call, because min, max and step together define the range;
    // each branch first makes the call for its own attribute.
    behavior_->OnRangeLimitsChanged();
    MarkValidityDirty();
    CountFeature(*this, change.name == names.max_attr ? kInputMaxAttributeFeature
                                                      : kInputMinAttributeFeature);
  } else if (change.name == names.step_attr) {
    TextControlElement::OnAttributeChanged(change);
    behavior_->OnStepAttributeChanged();
    behavior_->OnRangeLimitsChanged();
    MarkValidityDirty();
    CountFeature(*this, kInputStepAttributeFeature);
  } else if (change.name == names.pattern_attr) {
    TextControlElement::OnAttributeChanged(change);
    MarkValidityDirty();
    CountFeature(*this, kInputPatternAttributeFeature);
  } else if (change.name == names.readonly_attr) {
    TextControlElement::OnAttributeChanged(change);
    behavior_->OnReadOnlyChanged();
  } else if (change.name == names.multiple_attr) {
    TextControlElement::OnAttributeChanged(change);
    MarkValidityDirty();
    behavior_->MultipleAttributeChanged();
  } else if (change.name == own.list) {
    TextControlElement::OnAttributeChanged(change);
    // An empty list attribute counts as having no list.
    has_list_ = !change.new_value.IsEmpty();
    if (has_list_) {
      ResetListAttributeTargetObserver();
      ListAttributeTargetChanged();
    }
    CountFeature(*this, kInputListAttributeFeature);
  } else if (change.name == names.directory_attr) {
    TextControlElement::OnAttributeChanged(change);
    CountFeature(*this, kInputDirectoryAttributeFeature);
  } else if (change.name == own.alt) {
    TextControlElement::OnAttributeChanged(change);
    behavior_->OnAltAttributeChanged();
  } else if (change.name == own.src) {
    TextControlElement::OnAttributeChanged(change);
    behavior_->OnSourceAttributeChanged();
  } else {
    TextControlElement::OnAttributeChanged(change);
  }
  // Every change ends with the view hearing of it.
  behavior_->OnAttributeChanged(change.name);
}

void InputElement::FinishParsingChildren() {
  // Cleared first, so that a checked attribute changed from now on sets the state even in a
  // document with saved states. state_restored_ is read only after the base call, so a restore
  // made during that call is respected.
  parsing_ = false;
  StatefulFormControlElement::FinishParsingChildren();
  // The checked attribute the parser left alone applies now, unless a saved state was restored.
  if (!state_restored_ && !GetStoredAttribute(GetFormNames().checked_attr).IsNull()) {
    SetChecked(true);
    // As in OnAttributeChanged, a state that came from the attribute must not count as set by the
    // user or a script.
    checked_dirty_ = false;
  }
}

bool InputElement::IsPresentationAttribute(const QualifiedName* name) const {
  const InputNames& own = Names();
  // These names are claimed for every type. Whether align, width and height have an effect is
  // decided later, when the style is applied.
  if (name == own.hspace || name == own.vspace || name == GetHtmlNames().align_attr ||
      name == own.width || name == own.height) {
    return true;
  }
  // The answer depends on the current type, so a type change can make an existing border attribute
  // start or stop mapping to style.
  if (name == own.border) return type_keyword_.string().EqualsCString("image");
  return TextControlElement::IsPresentationAttribute(name);
}

void InputElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                   const RefString& value,
                                                   MutablePropertySet* style) {
  const InputNames& own = Names();
  if (name == own.vspace) {
    // Vertical space is the top and bottom margins, horizontal space the left and right ones.
    AddLengthToStyle(*this, style, kPropertyMarginTop, value, true);
    AddLengthToStyle(*this, style, kPropertyMarginBottom, value, true);
  } else if (name == own.hspace) {
    AddLengthToStyle(*this, style, kPropertyMarginLeft, value, true);
    AddLengthToStyle(*this, style, kPropertyMarginRight, value, true);
  } else if (name == GetHtmlNames().align_attr) {
    // For a type that does not use align the attribute adds nothing, and it is not handed on to
    // the base class either; width and height below behave the same way.
    if (behavior_->UsesAlignAttribute()) ApplyAlignmentAttributeToStyle(value, style);
  } else if (name == own.width) {
    if (behavior_->UsesSizeAttributes())
      AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else if (name == own.height) {
    if (behavior_->UsesSizeAttributes())
      AddLengthToStyle(*this, style, kPropertyHeight, value, /*allow_percentage=*/true);
  } else if (name == own.border) {
    // The same type test as in IsPresentationAttribute; the two must stay in step.
    if (type_keyword_.string().EqualsCString("image"))
      ApplyBorderAttributeToStyle(*this, value, style);
  } else {
    TextControlElement::ApplyPresentationAttributeStyle(name, value, style);
  }
}

bool InputElement::TypeNeedsLayoutObject() const { return behavior_->NeedsLayoutObject(); }

RefString InputElement::AltText() const {
  for (QualifiedName* name : {Names().alt, GetFormNames().title_attr, GetFormNames().value_attr}) {
    RefString text = GetStoredAttribute(name);
    // Tests for null, not for empty: alt="" ends the search and returns an empty text, and title
    // is consulted only when alt is absent.
    if (!text.IsNull()) return text;
  }
  // The fallback a user agent shows for an image button without any of them.
  RefString fallback;
  MakeRefString(&fallback, "Submit");
  return fallback;
}

runtime_base::ParsedUrl InputElement::SourceUrl() const {
  Document* document = this->document();
  if (document == nullptr) return runtime_base::ParsedUrl();
  RefString src = GetStoredAttribute(Names().src);
  // A missing src is resolved the same way as an empty one, so ResolveUrl is not given a null
  // string.
  if (src.IsNull()) MakeRefString(&src, "");
  return document->ResolveUrl(src);
}

bool InputElement::ShouldAutocomplete() const {
  // The element's own setting wins in both directions; only state 0 reaches the base class.
  if (autocomplete_state_ == 1) return true;
  if (autocomplete_state_ == 2) return false;
  return TextControlElement::ShouldAutocomplete();
}

std::vector<RefString> InputElement::AcceptMimeTypes() const {
  // The accept attribute is parsed again on each call and nothing is cached, so the list reflects
  // the attribute as it stands now.
  return AcceptPieces(*this, &IsAcceptMimeType);
}

std::vector<RefString> InputElement::AcceptFileExtensions() const {
  return AcceptPieces(*this, &IsAcceptFileExtension);
}

}  // namespace engine
