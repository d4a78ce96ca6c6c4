// The behaviours of the input types whose values scripts and validation read most: the text
// fields (text, search, tel, password, url, email), number, and the two checkable types (checkbox,
// radio). Each sanitises the value as its type says, answers its validity conditions and, for
// number, parses, serialises and bounds its values for stepping.
//
//   InputBehavior* behavior = MakeGarbageCollected<NumberInputBehavior>(*input);
//   behavior->CleanValue(text("1e3"));     // "1e3"; "abc" gives ""
//   IsValidEmailAddress(u"a@b.example");      // true
//   IsValidAbsoluteUrl(u"https://a.test/");   // true; "a.test" is not
//
// A text field's pattern attribute is a regular expression of the script engine that a value
// other than the empty one must match as a whole (TextFieldInputBehavior::PatternMismatch).
//
// The registry makes them by keyword (input_behavior_registry.cc); the other keywords keep the
// shared base behaviour for now. Collected objects; main thread only.

#ifndef ENGINE_HTML_FORMS_INPUT_TYPES_H_
#define ENGINE_HTML_FORMS_INPUT_TYPES_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/html/forms/input_behavior.h"

namespace engine {

class Element;

// Whether `text` is a valid floating-point number of markup: an optional '-', digits with an
// optional fraction (or a fraction alone), and an optional exponent. No '+', no trailing '.', no
// spaces.
bool IsValidFloatingPointNumber(std::u16string_view text);

// Whether `text` is one valid e-mail address: a local part of the permitted characters, '@', and
// a domain of dot-separated labels of letters, digits and inner hyphens (at most 63 each).
bool IsValidEmailAddress(std::u16string_view text);

// Whether `text` is an absolute URL: one that parses without a base.
bool IsValidAbsoluteUrl(std::u16string_view text);

// The text a text field's inner editor shows for `value`: the value itself, or for a password
// field one bullet (U+2022) per character, so the secret is never laid out or painted.
std::u16string VisibleTextFieldText(std::u16string_view value, bool masked);

// The factory of `keyword`'s behaviour among the types above; null for the other keywords.
using InputBehaviorFactory = InputBehavior* (*)(InputElement& element);
InputBehaviorFactory BuiltInputTypeFactory(std::string_view keyword);

// Text fields: the value loses its line breaks; a required field with an empty value is missing.
class TextFieldInputBehavior : public InputBehavior {
 public:
  TextFieldInputBehavior(InputElement& element, InternedString keyword)
      : InputBehavior(element), keyword_(std::move(keyword)) {}

  InternedString TypeName() const override { return keyword_; }
  bool IsTextEntry() const override { return true; }
  RefString CleanValue(const RefString& proposed) override;
  bool IsValueMissing(const RefString& value) override;
  // Whether a value other than the empty one fails to match the pattern attribute whole. The
  // pattern must compile on its own (with the unicode flag) and is then matched as ^(?:pattern)$;
  // without the attribute, without a script engine instance, or with a pattern that does not
  // compile (reported once per pattern text on the console) every value matches.
  bool IsPatternMismatch(const RefString& value) override;
  // The container, its view port and the inner editor holding the value's text; a search field
  // adds its clear button after the view port.
  void BuildShadowTree() override;
  void RefreshView() override;
  // The inner editor is editable only while the field is enabled and writable: it restyles.
  void DisabledAttributeChanged() override;
  void OnReadOnlyChanged() override;
  // Inserted text loses its line breaks and is cut to what maxlength leaves, the selection it
  // replaces counted as freed; a surrogate pair is never split.
  void OnBeforeTextInserted(Event* event) override;
  // A search field fires a bubbling, trusted search event.
  void OnSearchRequested() override;
  // A value the user or a script set is kept with the document's saved states (one entry) and
  // comes back as the field's value; a password field keeps nothing, so that no password stays in
  // the session's entries.
  SavedControlState SaveState() override;
  void RestoreState(const SavedControlState& state) override;

  // The inner editor of the element's shadow tree, or null while it has none.
  Element* InnerEditor() const;

 protected:
  // Whether each of `values` matches the pattern (PatternMismatch's rule), the pattern compiled
  // once for them all.
  bool AllMatchPattern(const std::u16string* values, size_t count);

 private:
  InternedString keyword_;
  // The last pattern text that did not compile, so that its console warning is given once.
  RefString reported_pattern_;
};

// URL fields: leading and trailing white space goes too; a value that is not an absolute URL is a
// type mismatch.
class UrlInputBehavior final : public TextFieldInputBehavior {
 public:
  explicit UrlInputBehavior(InputElement& element);
  RefString CleanValue(const RefString& proposed) override;
  bool IsTypeMismatch() override;
  bool IsTypeMismatchFor(const RefString& value) override;
  // Names what the field wants: a whole web address.
  RefString TypeMismatchMessage() override;
};

// E-mail fields: leading and trailing white space goes too; a value that is not an address (with
// `multiple`, a comma-separated list of them) is a type mismatch.
class EmailInputBehavior final : public TextFieldInputBehavior {
 public:
  explicit EmailInputBehavior(InputElement& element);
  RefString CleanValue(const RefString& proposed) override;
  bool IsTypeMismatch() override;
  bool IsTypeMismatchFor(const RefString& value) override;
  // With `multiple`, every comma-separated address must match the pattern.
  bool IsPatternMismatch(const RefString& value) override;
  // Names what the field wants: an address, or with `multiple` a list of them.
  RefString TypeMismatchMessage() override;
};

// Number fields: a value that is no valid floating-point number becomes empty; the range defaults
// to the largest finite doubles, the step to 1 from 0. The field shows its value in the text
// field's parts (not editable yet: it is stepped by its spin buttons and by script).
class NumberInputBehavior final : public InputBehavior {
 public:
  using InputBehavior::InputBehavior;

  void BuildShadowTree() override;
  void RefreshView() override;

  InternedString TypeName() const override;
  RefString CleanValue(const RefString& proposed) override;
  bool IsValueMissing(const RefString& value) override;
  bool IsSteppable() const override { return true; }
  RefString BadInputMessage() override;
  DecimalNumber ParseToNumber(const RefString& text, const DecimalNumber& fallback) override;
  RefString Serialize(const DecimalNumber& value) override;
  StepBounds MakeStepRange(AnyStepMode mode) override;
  double ValueAsDouble() override;
  void SetValueAsDouble(double value, ValueChangeEventBehavior events,
                        BindingErrorState* errors) override;
};

// Ranges: the value is always a number between the minimum (0 without one) and the maximum (100
// without one, the minimum when below it), on the step's grid from the minimum (1 when the step
// is missing, no positive number or NaN; no grid for `any`); a value that is no number is the
// middle of the range.
class RangeInputBehavior final : public InputBehavior {
 public:
  using InputBehavior::InputBehavior;
  InternedString TypeName() const override { return InternedString("range"); }
  RefString CleanValue(const RefString& proposed) override;
  // The value the place `fraction` (0 at the minimum, 1 at the maximum; clamped) stands for.
  RefString ValueAtFraction(double fraction);

 private:
  struct Range {
    double min, max, step;
  };
  Range Limits();
  RefString Fit(const Range& range, double value);
};

// Push buttons (submit, reset and plain buttons): the button shows its value attribute as its
// label, a submit or reset button without one its own word for what it does.
class PushButtonInputBehavior final : public InputBehavior {
 public:
  PushButtonInputBehavior(InputElement& element, InternedString keyword)
      : InputBehavior(element), keyword_(std::move(keyword)) {}
  InternedString TypeName() const override { return keyword_; }
  void BuildShadowTree() override;
  void RefreshView() override;
  // "Submit" and "Reset" for those buttons; null for a plain button.
  RefString DefaultLabel() override;

 private:
  RefString Label();

  InternedString keyword_;
};

// Checkboxes and radio buttons: the value is the value attribute, "on" without one; a required
// checkbox that is not checked is missing (a radio button's group answers for it).
class CheckableInputBehavior final : public InputBehavior {
 public:
  CheckableInputBehavior(InputElement& element, InternedString keyword)
      : InputBehavior(element), keyword_(std::move(keyword)) {}
  InternedString TypeName() const override { return keyword_; }
  bool UsesDefaultOnValueMode() const override { return true; }
  bool IsValueMissing(const RefString& value) override;
  // A box to check, or a group to choose from.
  RefString ValueMissingMessage() override;
  // Only a checked box or button has an entry.
  bool ContributesToFormData() override;
  // The checked state: "on" or "off".
  SavedControlState SaveState() override;
  void RestoreState(const SavedControlState& state) override;
  // A click on an enabled check box toggles it (and clears its indeterminate state), one on a
  // radio button checks it, before the click's listeners run; a listener that cancels the click
  // puts the states back, else input and change events follow.
  std::unique_ptr<ClickDispatchState> BeforeClickDispatch(Event* event) override;
  void AfterClickDispatch(Event* event, ClickDispatchState& state) override;

 private:
  InternedString keyword_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_INPUT_TYPES_H_
