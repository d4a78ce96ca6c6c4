// SelectElement: keeping the options' selectedness consistent (the central SelectOption step,
// the default selection of single-choice controls, list-box ranges), the options interface
// scripts use, the change notifications, validity and form participation.

#include <stdio.h>

#include <algorithm>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_names.h"
#include "engine/html/forms/select_popup.h"
#include "runtime_base/text/locale_messages.h"

namespace engine {
namespace {

// Makes the index half of a saved pair; ParseListIndex reads it back on restore.
RefString DecimalText(int64_t value) {
  std::string text = std::to_string(value);
  RefString result;
  MakeRefString(&result, text.c_str());
  return result;
}

// The decimal integer `text` holds in whole, or -1.
int64_t ParseListIndex(const RefString& text) {
  // Ten digits at most, so the largest value is 9999999999, which fits int64_t and cannot overflow
  // in the loop below.
  if (text.IsEmpty() || text.Length() > 10) return -1;
  int64_t value = 0;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    // Signs and spaces are refused as well, so "12 " gives -1 rather than 12, and the restore then
    // goes by value alone.
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The format is given two arguments, `number` and then kMaxOptionsGrownByScript, so a format
// passed here must take them in that order. Text beyond 255 characters is cut off.
void WarnOnConsole(Document* document, const char* format, uint32_t number) {
  if (document == nullptr) return;
  char text[256];
  snprintf(text, sizeof(text), format, number, kMaxOptionsGrownByScript);
  ConsoleMessage message;
  message.source = kConsoleSourceScript;
  message.level = kConsoleLevelWarning;
  message.text = text;
  document->AddConsoleMessage(std::move(message));
}

}  // namespace

// The central step. -------------------------------------------------------------------------------

void SelectElement::ClearAutofilledForSelection() { SetAutofilled(false); }

// Selects `option`, or nothing when it is null, and then brings the label, the popup, the validity
// and the observers up to date. The flags decide whether other options lose their selection,
// whether the option becomes dirty and whether events may be sent. Without kDeselectOtherOptions a
// null option changes no selectedness, and just the updates run.
void SelectElement::SelectOption(OptionElement* option, uint32_t flags) {
  // Has to come before any selectedness changes, since SelectedOption() must still give the old
  // choice. Choosing the same option again keeps the autofilled state.
  if (autofilled() && option != SelectedOption()) ClearAutofilledForSelection();
  bool changed = false;
  if (option != nullptr) {
    // Read before the state is set; afterwards it could not tell a new choice from a repeated one.
    changed = !option->Selected();
    option->SetSelectedState(true);
    if ((flags & kMakeOptionDirty) != 0) option->SetDirty(true);
  }
  if ((flags & kDeselectOtherOptions) != 0) changed |= DeselectItemsWithoutValidation(option);
  if (option != nullptr) {
    // An option added to a multiple selection leaves an existing anchor alone, so a later range
    // still starts where it did. A choice that replaces the others moves the anchor.
    bool take =
        active_selection_anchor_ == nullptr || !multiple_ || (flags & kDeselectOtherOptions) != 0;
    if (take) {
      active_selection_anchor_ = option;
      // Taken after the deselection above, so the cached states are those of the finished
      // selection.
      if (!UsesMenuList()) SaveListboxActiveSelection();
      active_selection_end_ = option;
    }
  }
  bool dispatch = false;
  if (UsesMenuList()) {
    // Compared before the next line overwrites the recorded option. Choosing "b" with events twice
    // therefore fires once: the second time last_on_change_option_ is already "b".
    dispatch = (flags & kDispatchInputAndChange) != 0 && option != last_on_change_option_;
    last_on_change_option_ = option;
  }
  UpdateFromElement();
  if (popup_is_visible_ && changed && popup_ != nullptr) {
    popup_->Update(kSelectPopupUpdateSelection);
  }
  ScrollToSelection();
  MarkValidityDirty();
  // Sent after the label and validity updates, so a listener that runs at once finds the control
  // already up to date. List boxes get no events from here; their callers use ListBoxOnChange.
  if (UsesMenuList() && dispatch) DispatchInputAndChangeEvents();
  NotifySelectionChanged();
}

// Clears each option but `excluded` (all of them when it is null) and tells whether one of those
// had been selected. Validity is left to the caller to mark.
bool SelectElement::DeselectItemsWithoutValidation(OptionElement* excluded) {
  // Note: a single-choice menu list could visit only the option chosen last, but options become
  // selected where the select does not follow them (a multiple list losing its multiple
  // attribute keeps all of its selected options); every other option is visited so that a
  // single-choice control never keeps two.
  bool any = false;
  for (OptionElement* option : Options()) {
    if (option == excluded) continue;
    any |= option->Selected();
    option->SetSelectedState(false);
  }
  return any;
}

// Settles which option a single-choice control has selected, and returns it or null. kFull visits
// the whole list and keeps the last selected option. kStopAtFirstEnabled ends at the first enabled
// option and deselects nothing behind it, so it fits a list whose chosen option has just left, as
// in OptionRemoved.
OptionElement* SelectElement::ResetToDefaultSelection(DefaultSelectionMode mode) {
  if (multiple_) return nullptr;
  OptionElement* first_enabled = nullptr;
  OptionElement* last_selected = nullptr;
  bool did_change = false;
  VisitOptionsInOrder([&](OptionElement* option) {
    if (option->Selected()) {
      // With a and b both selected, reaching b turns a off, so the later one stays.
      if (last_selected != nullptr) {
        last_selected->SetSelectedState(false);
        did_change = true;
      }
      last_selected = option;
    }
    if (first_enabled == nullptr && !option->IsDisabled()) {
      first_enabled = option;
      if (mode == DefaultSelectionMode::kStopAtFirstEnabled) return true;
    }
    return false;
  });
  OptionElement* result = nullptr;
  // A list box of two or more rows may stay without a selection. Otherwise the first enabled
  // option is taken; if every option is disabled, first_enabled is null and nothing is selected.
  if (last_selected == nullptr && size_ <= 1 &&
      (first_enabled == nullptr || !first_enabled->Selected())) {
    SelectOption(first_enabled, mode == DefaultSelectionMode::kFull ? kDeselectOtherOptions : 0);
    MarkValidityDirty();
    result = first_enabled;
  } else {
    if (did_change) MarkValidityDirty();
    result = last_selected;
  }
  // Recorded as already known, so that MenuListOnChange does not report a default selection as a
  // change.
  last_on_change_option_ = result;
  return result;
}

// The first selected option in order; the visitor returns true to end the walk there.
OptionElement* SelectElement::SelectedOption() const {
  OptionElement* selected = nullptr;
  VisitOptionsInOrder([&selected](OptionElement* option) {
    if (option->Selected()) selected = option;
    return selected != nullptr;
  });
  return selected;
}

OptionElement* SelectElement::LastSelectedOption() const {
  const std::vector<HtmlElement*>& items = ListItems();
  // The test comes before the decrement, so the unsigned index ends at 0 and an empty list is not
  // entered.
  for (size_t i = items.size(); i-- > 0;) {
    OptionElement* option = ToOptionElement(items[i]);
    if (option != nullptr && option->Selected()) return option;
  }
  return nullptr;
}

// Counts options only, unlike SelectedListIndex, which counts groups and rules too. In the list a,
// optgroup, b with b selected, this gives 1 and SelectedListIndex gives 2.
int32_t SelectElement::SelectedIndex() const {
  int32_t index = 0;
  for (HtmlElement* item : ListItems()) {
    OptionElement* option = ToOptionElement(item);
    if (option == nullptr) continue;
    if (option->Selected()) return index;
    ++index;
  }
  return -1;
}

int32_t SelectElement::SelectedListIndex() const {
  const std::vector<HtmlElement*>& items = ListItems();
  for (size_t i = 0; i < items.size(); ++i) {
    OptionElement* option = ToOptionElement(items[i]);
    if (option != nullptr && option->Selected()) return static_cast<int32_t>(i);
  }
  return -1;
}

// Sends no events, as kDispatchInputAndChange is left out. When the index yields no option, the
// selection is cleared.
void SelectElement::SetSelectedIndex(int32_t index) {
  SelectOption(ItemAtOptionIndex(index), kDeselectOtherOptions | kMakeOptionDirty);
}

RefString SelectElement::Value() const {
  if (OptionElement* option = SelectedOption()) return option->Value();
  RefString empty;
  MakeRefString(&empty, "");
  return empty;
}

// Changes what the control shows and scrolls to, not the selectedness of an option; Value() stays
// the same.
void SelectElement::SetSuggestedOption(OptionElement* option) {
  if (suggested_option_ == option) return;
  suggested_option_ = option;
  UpdateFromElement();
  ScrollToOption(option);
  if (popup_is_visible_ && popup_ != nullptr) popup_->Update(kSelectPopupUpdateSelection);
}

// Chooses the first option whose value matches, so of two equal values the earlier wins. A value
// that no option has clears the selection.
void SelectElement::SetValue(const RefString& value, bool send_events) {
  OptionElement* found = nullptr;
  for (OptionElement* option : Options()) {
    if (option->Value() == value) {
      found = option;
      break;
    }
  }
  // Must be read before SelectOption moves the choice, as the list-box test at the end compares
  // against it.
  OptionElement* previous = SelectedOption();
  if (suggested_option_ != nullptr) SetSuggestedOption(nullptr);
  if (clear_autofill_on_set_ && autofilled()) ClearAutofilledForSelection();
  uint32_t flags = kDeselectOtherOptions | kMakeOptionDirty;
  if (send_events) flags |= kDispatchInputAndChange;
  SelectOption(found, flags);
  // SelectOption sends events for menu lists alone, so a list box is told here, and only if the
  // choice moved.
  if (send_events && found != previous && !UsesMenuList()) ListBoxOnChange();
}

// Null for an index outside the list and also for one that falls on a group or a rule.
OptionElement* SelectElement::OptionAtListIndex(int32_t index) const {
  const std::vector<HtmlElement*>& items = ListItems();
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return ToOptionElement(items[index]);
}

// The options interface. --------------------------------------------------------------------------

void SelectElement::SetLength(uint32_t length, BindingErrorState* errors) {
  uint32_t options = OptionCount();
  // Held in 64 bits so the sum below cannot wrap. With 3 options among 6 items, a length of 5
  // would make 5 - 3 + 6 = 8 items, and that is what the item limit is held against. Shrinking is
  // not refused.
  uint64_t items = ListItems().size();
  // The list may not grow past the limits; the request is refused with a warning.
  if (length > options && (length > kMaxOptionsGrownByScript ||
                           static_cast<uint64_t>(length) - options + items > kMaxListItems)) {
    WarnOnConsole(document(), kSelectSetLengthWarning, length);
    return;
  }
  if (length > options) {
    Document* document = this->document();
    if (document == nullptr) return;
    for (uint32_t i = options; i < length; ++i) {
      // New options go at the end of the select itself, even when the last existing option sits
      // inside a group.
      Element* option = document->CreateElement(GetSelectNames().option_tag);
      AppendChild(option, errors);
      // Options appended before the failure stay in the list.
      if (errors->HadError()) break;
    }
  } else {
    // Works on its own copy, because each removal changes the select's list. `length` is at most
    // the option count here; when they are equal, nothing is left to remove.
    std::vector<OptionElement*> doomed = Options();
    doomed.erase(doomed.begin(), doomed.begin() + length);
    for (OptionElement* option : doomed) {
      // The parent may be a group, which itself stays in the select.
      if (ParentNode* parent = option->parentNode()) parent->RemoveChild(option, errors);
    }
  }
  MarkValidityDirty();
}

void SelectElement::SetItem(uint32_t index, OptionElement* option, BindingErrorState* errors) {
  uint32_t options = OptionCount();
  // With 3 options among 4 items, index 5 needs two padding options and the new one: 4 + 1 + (5 -
  // 3) = 7 items.
  uint64_t items = ListItems().size();
  // An option set at or past the end grows the list to index + 1 options.
  if (index >= options && (index >= kMaxOptionsGrownByScript ||
                           items + 1 + (static_cast<uint64_t>(index) - options) > kMaxListItems)) {
    WarnOnConsole(document(), kSelectLengthLimitWarning, index);
    return;
  }
  int64_t diff = static_cast<int64_t>(index) - options;
  // Note: an option that replaces an existing one takes its place in its own parent (an option
  // group stays the new option's parent), before the old one's next sibling.
  ParentNode* parent = this;
  Node* reference = nullptr;
  if (diff > 0) {
    // Pads to exactly `index` options, so the one appended below lands at `index`.
    SetLength(index, errors);
  } else if (diff < 0) {
    OptionElement* old = ItemAtOptionIndex(static_cast<int32_t>(index));
    if (old != nullptr && old->parentNode() != nullptr) {
      parent = old->parentNode();
      // The place has to be noted before Remove, since the old option loses its parent and
      // siblings there.
      reference = old->nextSibling();
      // The option replacing itself keeps its place.
      if (reference == option) reference = option->nextSibling();
    }
    Remove(static_cast<int32_t>(index));
  }
  // Stops if padding failed. A failed removal does not show here, because Remove keeps its errors
  // to itself.
  if (errors->HadError()) return;
  DeferredEventScope scope;
  parent->InsertBefore(option, reference, errors);
  MarkValidityDirty();
  // Runs after the insertion, when the option is among those of the select. A single-choice
  // control drops its earlier choice; a multiple one keeps the others.
  if (diff >= 0 && option->Selected()) {
    SelectOption(option, multiple_ ? 0 : kDeselectOtherOptions);
  }
}

// Does nothing when the index yields no option or the option has no parent. Removal errors go to a
// local state and are dropped.
void SelectElement::Remove(int32_t index) {
  OptionElement* option = ItemAtOptionIndex(index);
  if (option == nullptr) return;
  ParentNode* parent = option->parentNode();
  if (parent == nullptr) return;
  NonThrowingErrorState silent;
  parent->RemoveChild(option, &silent);
}

// Falls back to the last selected option while no range end has been set.
OptionElement* SelectElement::ActiveSelectionEnd() const {
  if (active_selection_end_ != nullptr) return active_selection_end_;
  return LastSelectedOption();
}

int32_t SelectElement::ActiveSelectionEndListIndex() const {
  OptionElement* end = ActiveSelectionEnd();
  return end != nullptr ? end->ListIndex() : -1;
}

// What the options tell. --------------------------------------------------------------------------

void SelectElement::OptionSelectionStateChanged(OptionElement* option, bool selected) {
  if (selected) {
    // A multiple select gains the option beside the others; a single-choice one replaces its
    // choice.
    SelectOption(option, multiple_ ? 0 : kDeselectOtherOptions);
  } else if (multiple_) {
    // Deselects nothing more; the call is made for the label, validity and notification steps.
    SelectOption(nullptr, 0);
  } else if (!UsesMenuList()) {
    // A single-choice list box may be left empty, while the menu list below moves on to another
    // option.
    SelectOption(nullptr, kDeselectOtherOptions);
  } else {
    SelectOption(NextValidOption(-1, 1, 1), kDeselectOtherOptions);
  }
}

void SelectElement::OptionInserted(OptionElement* option, bool selected) {
  // An option behind every other item joins the kept list directly; one anywhere else forces a
  // rebuild.
  if (!AppendListItemIfLast(option)) SetRecalcListItems();
  if (selected) {
    // The newcomer takes the choice in a single-choice select, so the last selected option
    // inserted wins.
    SelectOption(option, multiple_ ? 0 : kDeselectOtherOptions);
  } else if (last_on_change_option_ == nullptr) {
    // No choice is recorded yet, so the default selection applies. A multiple select returns from
    // it at once, unchanged.
    ResetToDefaultSelection(DefaultSelectionMode::kFull);
  } else {
    UpdateFromElement();
  }
  MarkValidityDirty();
  // The snapshot is kept by list position. Once positions may have shifted, comparing would match
  // the wrong options, so it is dropped and ListBoxOnChange sends the change event alone.
  last_on_change_selection_.clear();
}

// Runs once the option is out of the tree. The option keeps its own selected flag, which is how
// the code below learns that the choice left with it.
void SelectElement::OptionRemoved(OptionElement* option) {
  // Note: the label is brought up to date once, below, after the choice is settled: asked for
  // the chosen option while the removed one took the choice with it, every option would be
  // visited in vain, and removing options one by one would cost a walk of the list each.
  should_recalc_list_items_ = true;
  ListItemsChanged(/*update_label=*/false);
  if (!option->Selected() && last_on_change_option_ == nullptr) {
    ResetToDefaultSelection(DefaultSelectionMode::kFull);
  } else if (option->Selected() && !multiple_) {
    // The only choice is gone, so no other selected option needs looking for. Stopping at the
    // first enabled option keeps removal from the front of a long list cheap.
    ResetToDefaultSelection(DefaultSelectionMode::kStopAtFirstEnabled);
  }
  // Comes after the resets, which record their own result here; only a pointer still naming the
  // removed option is cleared. The fields below follow the same rule, as none may name an option
  // outside the select.
  if (last_on_change_option_ == option) last_on_change_option_ = nullptr;
  if (option_to_scroll_to_ == option) option_to_scroll_to_ = nullptr;
  if (active_selection_anchor_ == option) active_selection_anchor_ = nullptr;
  if (active_selection_end_ == option) active_selection_end_ = nullptr;
  // Goes through the setter, not a plain assignment, so that the label and an open popup are
  // refreshed.
  if (suggested_option_ == option) SetSuggestedOption(nullptr);
  if (option->Selected()) ClearAutofilledForSelection();
  UpdateFromElement();
  MarkValidityDirty();
  last_on_change_selection_.clear();
}

void SelectElement::OptGroupInsertedOrRemoved() {
  // A group is a list item and brings or takes its options, so the list is rebuilt and the
  // position-based snapshot dropped.
  SetRecalcListItems();
  MarkValidityDirty();
  last_on_change_selection_.clear();
}

void SelectElement::OnSeparatorChanged() {
  // A rule takes up a list position, so adding or removing one shifts the items behind it.
  SetRecalcListItems();
  last_on_change_selection_.clear();
}

// Reset and ranges. -------------------------------------------------------------------------------

void SelectElement::Reset() {
  for (OptionElement* option : Options()) {
    option->SetSelectedState(option->DefaultSelected());
    option->SetDirty(true);
  }
  // Several options may carry the selected attribute; this leaves the last of them, or applies the
  // default when there are none.
  if (!multiple_) ResetToDefaultSelection(DefaultSelectionMode::kFull);
  UpdateFromElement();
  MarkValidityDirty();
}

// Records the state that MenuListOnChange or ListBoxOnChange later compares with, so it must run
// before the selection is altered. A menu list needs one pointer; a list box needs one entry per
// list item, with groups and rules as 0.
void SelectElement::SaveLastSelection() {
  if (UsesMenuList()) {
    last_on_change_option_ = SelectedOption();
    return;
  }
  const std::vector<HtmlElement*>& items = ListItems();
  last_on_change_selection_.assign(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i) {
    OptionElement* option = ToOptionElement(items[i]);
    last_on_change_selection_[i] = option != nullptr && option->Selected() ? 1 : 0;
  }
}

void SelectElement::SetActiveSelectionAnchor(OptionElement* option) {
  active_selection_anchor_ = option;
  // The cached states belong to the anchor: they are what options outside a range go back to.
  if (!UsesMenuList()) SaveListboxActiveSelection();
}

// One entry per option, indexed like Options(), whereas last_on_change_selection_ has one per list
// item. The two must not be indexed alike.
void SelectElement::SaveListboxActiveSelection() {
  std::vector<OptionElement*> options = Options();
  cached_state_for_active_selection_.assign(options.size(), 0);
  for (size_t i = 0; i < options.size(); ++i) {
    cached_state_for_active_selection_[i] = options[i]->Selected() ? 1 : 0;
  }
}

// Gives the options from anchor to end active_selection_state_ and clears or restores the rest.
// With a to d, c disabled, anchor a and end d, the range is 0 to 3 and a, b and d are selected.
void SelectElement::UpdateListboxSelection(bool deselect_other_options, bool scroll) {
  int32_t anchor = active_selection_anchor_ != nullptr ? active_selection_anchor_->Index() : -1;
  int32_t end = active_selection_end_ != nullptr ? active_selection_end_->Index() : -1;
  if (active_selection_anchor_ == nullptr) anchor = -1;
  if (active_selection_end_ == nullptr) end = -1;
  // The end may lie before the anchor. With both missing the range is -1 to -1 and holds no
  // option; with one missing it runs from the first option to the other.
  int32_t low = std::min(anchor, end);
  int32_t high = std::max(anchor, end);
  std::vector<OptionElement*> options = Options();
  for (size_t i = 0; i < options.size(); ++i) {
    OptionElement* option = options[i];
    // FIXME: the rule also leaves out options without a box; options inside a select with no
    // box (a script's list, a page not yet laid out) take part here.
    if (option->IsDisabled()) continue;
    int32_t index = static_cast<int32_t>(i);
    if (index >= low && index <= high) {
      option->SetSelectedState(active_selection_state_);
      // The size test also guards the read below: an option added after the states were cached has
      // no entry and is cleared.
      option->SetDirty(true);
    } else if (deselect_other_options || i >= cached_state_for_active_selection_.size()) {
      option->SetSelectedState(false);
      option->SetDirty(true);
    } else {
      // Puts back the state from when the anchor was set, without marking the option dirty.
      option->SetSelectedState(cached_state_for_active_selection_[i] != 0);
    }
  }
  UpdateFromElement();
  MarkValidityDirty();
  if (scroll) ScrollToSelection();
  NotifySelectionChanged();
}

// Applies one pick: plain replaces the selection, `multi` toggles the option, `shift` extends from
// the anchor. When both are given, `shift` wins, and a single-choice select treats every pick as
// plain.
void SelectElement::UpdateSelectedState(OptionElement* option, bool multi, bool shift) {
  if (option == nullptr) return;
  // First of all, so that a later ListBoxOnChange compares with the selection before this pick.
  SaveLastSelection();
  active_selection_state_ = true;
  bool shift_select = multiple_ && shift;
  bool multi_select = multiple_ && multi && !shift;
  if (option->Selected() && multi_select) {
    // Makes the range step turn the option off. With a, b and d selected, toggling b sets this to
    // false; b is turned on again below, but the final range holds only b and clears it, leaving a
    // and d.
    active_selection_state_ = false;
    option->SetSelectedState(false);
    option->SetDirty(true);
  }
  // A plain pick drops the others here. A shift pick skips this and leaves it to the range step,
  // so the anchor below can still be found among the selected options.
  if (!shift_select && !multi_select) DeselectItemsWithoutValidation(option);
  if (active_selection_anchor_ == nullptr && !multi_select) {
    // A shift pick without an anchor extends from the first selected option.
    SetActiveSelectionAnchor(SelectedOption());
  }
  if (!option->IsDisabled()) {
    option->SetSelectedState(true);
    option->SetDirty(true);
  }
  // A shift pick keeps its anchor, so repeated ones grow or shrink the range from the same place.
  if (active_selection_anchor_ == nullptr || !shift_select) SetActiveSelectionAnchor(option);
  active_selection_end_ = option;
  // Plain and shift picks clear everything outside the range; a toggle restores it from the states
  // cached with the anchor.
  UpdateListboxSelection(!multi_select, true);
}

void SelectElement::SelectMultipleOptionsByPopup(const std::vector<int32_t>& list_indices) {
  for (size_t k = 0; k < list_indices.size(); ++k) {
    OptionElement* option = OptionAtListIndex(list_indices[k]);
    if (option == nullptr) continue;
    // The first pick replaces the selection and later ones are toggled in: indices 0 and 2 select
    // the first item, then the third beside it. A single-choice select ends with the last one.
    UpdateSelectedState(option, k > 0, false);
  }
  MarkValidityDirty();
  ListBoxOnChange();
}

void SelectElement::SelectAllOptions() {
  if (!multiple_) return;
  SaveLastSelection();
  active_selection_state_ = true;
  // The range spans the first to the last selectable option; disabled ones in between are passed
  // over by UpdateListboxSelection.
  SetActiveSelectionAnchor(NextSelectableOption(nullptr));
  active_selection_end_ = PreviousSelectableOption(nullptr);
  UpdateListboxSelection(false, true);
  ListBoxOnChange();
}

// Change notifications. ---------------------------------------------------------------------------

void SelectElement::DispatchInputAndChangeEvents() {
  const FormNames& names = GetFormNames();
  // The input event goes before the change event, each as an event object of its own.
  for (const InternedString* type : {&names.input_event, &names.change_event}) {
    Event* event = Event::CreateWithCurrentTime(type->string(), true, false);
    event->SetTrusted();
    DispatchEventOrQueue(this, event->CreateDispatchRecord());
  }
}

void SelectElement::ListBoxOnChange() {
  const std::vector<HtmlElement*>& items = ListItems();
  // Sizes must match because the snapshot is read by list position below.
  if (last_on_change_selection_.empty() || last_on_change_selection_.size() != items.size()) {
    // The list changed under the snapshot: only the change event can be told.
    Event* event = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
    event->SetTrusted();
    DispatchEventOrQueue(this, event->CreateDispatchRecord());
    return;
  }
  bool fire = false;
  for (size_t i = 0; i < items.size(); ++i) {
    OptionElement* option = ToOptionElement(items[i]);
    uint8_t now = option != nullptr && option->Selected() ? 1 : 0;
    // No early exit: the loop also brings the whole snapshot up to date, so the next call compares
    // with this selection.
    if (now != last_on_change_selection_[i]) fire = true;
    last_on_change_selection_[i] = now;
  }
  // Sent after the snapshot is complete, so a listener that leads back here finds no difference
  // and fires nothing again.
  if (fire) DispatchInputAndChangeEvents();
}

void SelectElement::MenuListOnChange() {
  OptionElement* selected = SelectedOption();
  if (selected == last_on_change_option_) return;
  // Recorded before the events go out, for the same reason as the snapshot in ListBoxOnChange.
  last_on_change_option_ = selected;
  DispatchInputAndChangeEvents();
}

// Validity. ---------------------------------------------------------------------------------------

bool SelectElement::HasPlaceholderLabelOption() const {
  // Only a single-choice select of at most one row can have a placeholder, and only its very first
  // list item counts: a group or rule in front rules it out.
  if (multiple_ || size_ > 1) return false;
  const std::vector<HtmlElement*>& items = ListItems();
  if (items.empty()) return false;
  OptionElement* first = ToOptionElement(items.front());
  return first != nullptr && first->Value().IsEmpty();
}

bool SelectElement::RecalcWillValidate() const {
  return IsOutsideDataList() && !IsDisabledFormControl();
}

bool SelectElement::ValueMissing() const {
  // An element that does not validate, or has no required attribute, misses nothing.
  if (!WillValidate() || GetStoredAttribute(GetFormNames().required_attr).IsNull()) return false;
  int32_t index = SelectedIndex();
  // Missing when nothing is selected or only the placeholder is. A menu list whose chosen first
  // option has an empty value is missing one; the same options with size 2 are not.
  return index < 0 || (index == 0 && HasPlaceholderLabelOption());
}

RefString SelectElement::ValidationMessage() const {
  if (!WillValidate()) return RefString();
  // A custom error goes before the missing-value message. A null string means there is nothing to
  // report.
  if (HasCustomError()) return custom_validation_message();
  if (ValueMissing()) {
    const std::string text =
        runtime_base::FormatLocaleMessage(runtime_base::kLocaleMessageSelectMissing, {});
    RefString made;
    MakeRefStringFromUtf8(&made, text.data(), text.size());
    return made;
  }
  return RefString();
}

// A form owner with the novalidate attribute silences the message; a select without a form owner
// still reports it.
RefString SelectElement::ValidationMessageUnlessNoValidate() const {
  FormElement* form = form_owner();
  if (form != nullptr && !form->GetStoredAttribute(GetFormNames().novalidate_attr).IsNull()) {
    return RefString();
  }
  return ValidationMessage();
}

// Form participation. -----------------------------------------------------------------------------

void SelectElement::AppendToFormData(FormData* form_data) const {
  RefString name = FormControlName(*const_cast<SelectElement*>(this));
  if (name.IsEmpty()) return;
  for (OptionElement* option : Options()) {
    // Each selected option adds an entry under the same name, so a multiple select may send
    // several. Disabled options are left out, even when selected.
    if (option->Selected() && !option->IsDisabled()) form_data->AppendString(name, option->Value());
  }
}

// Saves a value and a list index for each selected option, disabled ones included. Selected items
// tea, milk and c at 0, 1 and 2 give tea, 0, milk, 1, c, 2. RestoreFormControlState relies on this
// order.
SavedControlState SelectElement::SaveFormControlState() const {
  SavedControlState state;
  const std::vector<HtmlElement*>& items = ListItems();
  for (size_t i = 0; i < items.size(); ++i) {
    OptionElement* option = ToOptionElement(items[i]);
    if (option == nullptr || !option->Selected()) continue;
    state.Append(option->Value());
    // The position among all list items, groups and rules included, not the option index.
    state.Append(DecimalText(static_cast<int64_t>(i)));
    if (!multiple_) break;
  }
  return state;
}

// Searches from `from` up to but not including `to`, cut to the list's size. An empty range gives
// -1.
int32_t SelectElement::SearchOptionsForValue(const RefString& value, uint32_t from,
                                             uint32_t to) const {
  const std::vector<HtmlElement*>& items = ListItems();
  uint32_t end = std::min<uint32_t>(to, static_cast<uint32_t>(items.size()));
  for (uint32_t i = from; i < end; ++i) {
    OptionElement* option = ToOptionElement(items[i]);
    if (option != nullptr && option->Value() == value) return static_cast<int32_t>(i);
  }
  return -1;
}

void SelectElement::RestoreFormControlState(const SavedControlState& state) {
  // Positions are compared with saved ones, so the list has to be current first.
  RecalcListItems();
  const std::vector<HtmlElement*>& items = ListItems();
  uint32_t count = static_cast<uint32_t>(items.size());
  if (count == 0) return;
  // Drops the default selection too, so a saved state without pairs leaves nothing selected.
  SelectOption(nullptr, kDeselectOtherOptions);
  const std::vector<RefString>& values = state.values();
  // Whole pairs only: a state with an odd count ends before its last string.
  size_t pairs = values.size() / 2;
  auto find = [&](size_t pair, uint32_t from, uint32_t to) -> int32_t {
    // The saved index is tried first and counts only if the value there still matches; this tells
    // options with equal values apart. Malformed or outdated indices fall back to the search by
    // value.
    int64_t index = ParseListIndex(values[pair * 2 + 1]);
    if (index >= 0 && index < count) {
      OptionElement* option = ToOptionElement(items[index]);
      if (option != nullptr && option->Value() == values[pair * 2]) {
        return static_cast<int32_t>(index);
      }
    }
    return SearchOptionsForValue(values[pair * 2], from, to);
  };
  if (!multiple_) {
    if (pairs == 0) {
      MarkValidityDirty();
      return;
    }
    int32_t found = find(0, 0, count);
    if (found >= 0) {
      OptionElement* option = ToOptionElement(items[found]);
      option->SetSelectedState(true);
      option->SetDirty(true);
      // The restored choice becomes the one MenuListOnChange compares with, so it is not reported
      // as a change.
      last_on_change_option_ = option;
    }
  } else {
    uint32_t start = 0;
    for (size_t pair = 0; pair < pairs; ++pair) {
      int32_t found = find(pair, start, count);
      // Wraps round for options that moved forward. Restoring tea, milk, c into c, juice, tea
      // finds tea at 2, so the search for c starts at 3, finds nothing and succeeds from the front
      // at 0. Milk is not there and is skipped.
      if (found < 0 && start > 0) found = SearchOptionsForValue(values[pair * 2], 0, start);
      if (found < 0) continue;
      OptionElement* option = ToOptionElement(items[found]);
      option->SetSelectedState(true);
      option->SetDirty(true);
      // Continuing behind the last match lets two saved pairs of equal value find two different
      // options.
      start = static_cast<uint32_t>(found) + 1;
    }
  }
  // The states were set directly, past SelectOption, so the label and validity are updated here.
  // No events are sent.
  UpdateFromElement();
  MarkValidityDirty();
}

}  // namespace engine
