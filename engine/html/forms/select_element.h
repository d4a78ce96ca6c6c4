// SelectElement: the HTML select element, a form control that owns a list of option, option-group
// and horizontal-rule items and shows them either as a one-line menu list with a popup or as a
// list box of `size` rows. It keeps the list items (rebuilt lazily), the selection's anchor and
// end, the snapshots its change notifications compare with, the type-ahead state and its popup;
// selectedness itself lives in the options.
//
//   auto* select = engine::SelectElement::Create(*document);
//   select->AppendChild(option_a, &errors);    // the first enabled option becomes selected
//   select->SetValue(text("b"), false);        // selects the first option whose value is "b"
//   select->SelectedIndex();                   // 1
//   select->UsesMenuList();                    // true: single choice and size at most 1
//
// Structure, list items and presentation (select_element.cc), selection, the options interface
// and form participation (select_element_selection.cc), keyboard, pointer, popup and type-ahead
// handling (select_element_input.cc), script interfaces (select_element_bindings.cc). Elements
// live in the node arena of their thread; main thread only.

#ifndef ENGINE_HTML_FORMS_SELECT_ELEMENT_H_
#define ENGINE_HTML_FORMS_SELECT_ELEMENT_H_

#include <stdint.h>

#include <functional>
#include <vector>

#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/list_type_search.h"
#include "engine/html/forms/stateful_form_control_element.h"

namespace engine {

class BindingErrorState;
class ContentElement;
class ElementCollection;
class FormData;
class KeyboardEvent;
class MouseEvent;
class OptionElement;
class SelectPopup;
class SelectPopupUpdater;

// SelectOption flags.
inline constexpr uint32_t kDeselectOtherOptions = 1;
inline constexpr uint32_t kDispatchInputAndChange = 2;
inline constexpr uint32_t kMakeOptionDirty = 4;

// The most list items a select keeps.
inline constexpr uint32_t kMaxListItems = 2147483647u;
// The most options the options interface (the length setter and the indexed setter) grows a
// select to; a request past it is refused with a warning, so that one assignment cannot keep the
// page making options for good. Lists the parser or node insertion made longer stay as they are,
// and may still be shortened.
inline constexpr uint32_t kMaxOptionsGrownByScript = 100000u;

// The console warnings of options-interface requests that would grow the list past
// kMaxOptionsGrownByScript: the number asked for, then the limit.
inline constexpr const char* kSelectLengthLimitWarning =
    "Unable to expand the option list and set an option at index=%u. The maximum allowed list "
    "length is %u.";
inline constexpr const char* kSelectSetLengthWarning =
    "Unable to expand the option list to length %u. The maximum allowed list length is %u.";

enum class DefaultSelectionMode { kFull, kStopAtFirstEnabled };

class SelectElement final : public StatefulFormControlElement {
 public:
  // HTMLSelectElement (select_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static SelectElement* Create(Document& document);
  explicit SelectElement(Document* document);
  ~SelectElement() override;
  void Trace(GcTracer* tracer) const override;

  // Structure. ---------------------------------------------------------------------------------
  // The option, optgroup and hr items in list order, rebuilt first when stale.
  const std::vector<HtmlElement*>& ListItems() const;
  void RecalcListItems() const;
  // Marks the list items stale (options or groups came, went or moved).
  void SetRecalcListItems();
  // Optimization: an item inserted after every other list item (an option appended to the
  // select, or to its last group) joins the kept list without a rebuild, so that appending N
  // options costs N steps. False, with nothing done, when the list is stale or the item has
  // followers; the caller marks the list stale then.
  bool AppendListItemIfLast(HtmlElement* item);
  void UpdateListOnLayoutObject();
  // The options collection (`options`, kind 13) and selected options (`selectedOptions`, 14),
  // the same objects each time.
  ElementCollection* OptionsCollection();
  ElementCollection* SelectedOptionsCollection();
  // The selected options list is stale (an option's selectedness changed).
  void InvalidateSelectedOptions();
  // The options in order (children and children of option-group children).
  std::vector<OptionElement*> Options() const;
  uint32_t OptionCount() const;
  OptionElement* ItemAtOptionIndex(int32_t index) const;
  InternedString FormControlType() const;
  // A menu list when single-choice with a size of at most 1; a list box otherwise.
  bool UsesMenuList() const;
  uint32_t size() const { return size_; }
  bool multiple() const { return multiple_; }
  // The text an item shows: an option group's label, an option's indented display label, in the
  // select's text-transform once the select has a style.
  RefString ItemText(const Element& item) const;
  bool ItemIsDisplayNone(const Element& item) const;
  // The shadow tree's label (the chosen option's text in menu-list mode) and list box parts.
  Element* menu_list_label() const { return label_; }
  Element* list_box_part() const { return list_part_; }

  // Selection. ---------------------------------------------------------------------------------
  void SelectOption(OptionElement* option, uint32_t flags);
  bool DeselectItemsWithoutValidation(OptionElement* excluded);
  OptionElement* ResetToDefaultSelection(DefaultSelectionMode mode);
  OptionElement* SelectedOption() const;
  OptionElement* LastSelectedOption() const;
  int32_t SelectedIndex() const;
  int32_t SelectedListIndex() const;
  void SetSelectedIndex(int32_t index);
  RefString Value() const;
  void SetValue(const RefString& value, bool send_events);
  OptionElement* Item(uint32_t index) const {
    return ItemAtOptionIndex(static_cast<int32_t>(index));
  }
  OptionElement* OptionAtListIndex(int32_t index) const;
  uint32_t Length() const { return OptionCount(); }
  void SetLength(uint32_t length, BindingErrorState* errors);
  void SetItem(uint32_t index, OptionElement* option, BindingErrorState* errors);
  void Remove(int32_t index);
  OptionElement* ActiveSelectionEnd() const;
  int32_t ActiveSelectionEndListIndex() const;
  OptionElement* suggested_option() const { return suggested_option_; }
  void SetSuggestedOption(OptionElement* option);

  // Called by the option, option-group and hr elements.
  void OptionSelectionStateChanged(OptionElement* option, bool selected);
  void OptionInserted(OptionElement* option, bool selected);
  void OptionRemoved(OptionElement* option);
  void OptGroupInsertedOrRemoved();
  void OnSeparatorChanged();
  void OptionElementChildrenChanged(const OptionElement& option);

  // Form reset.
  void Reset();
  void SaveLastSelection();
  void SetActiveSelectionAnchor(OptionElement* option);
  void SetActiveSelectionEnd(OptionElement* option) { active_selection_end_ = option; }
  void SaveListboxActiveSelection();
  void UpdateListboxSelection(bool deselect_other_options, bool scroll);
  void UpdateSelectedState(OptionElement* option, bool multi, bool shift);
  void SelectMultipleOptionsByPopup(const std::vector<int32_t>& list_indices);
  // Selects every selectable option as one list-box range (the select-all command).
  void SelectAllOptions();
  void ListBoxOnChange();
  void MenuListOnChange();

  // Validity.
  bool HasPlaceholderLabelOption() const;
  bool ValueMissing() const override;
  // Not inside a data list and not disabled: the readonly attribute bars only text controls.
  bool RecalcWillValidate() const override;
  RefString ValidationMessage() const;
  RefString ValidationMessageUnlessNoValidate() const;

  // Form participation.
  void AppendToFormData(FormData* form_data) const;
  SavedControlState SaveFormControlState() const override;
  void RestoreFormControlState(const SavedControlState& state) override;
  int32_t SearchOptionsForValue(const RefString& value, uint32_t from, uint32_t to) const;

  // Input. -------------------------------------------------------------------------------------
  void DefaultEventHandler(Event* event) override;
  OptionElement* NextValidOption(int32_t list_index, int32_t direction, int32_t skip) const;
  OptionElement* NextSelectableOption(OptionElement* start) const;
  OptionElement* PreviousSelectableOption(OptionElement* start) const;
  OptionElement* FirstSelectableOption() const;
  OptionElement* LastSelectableOption() const;
  OptionElement* NextSelectableOptionPageAway(OptionElement* start, int32_t direction) const;
  void ShowPopup();
  void HidePopup();
  void PopupDidHide();
  void PopupValueChanged(int32_t list_index);
  void PopupDidCancel();
  void ProvisionalSelectionChanged(int32_t list_index);
  bool popup_is_visible() const { return popup_is_visible_; }
  SelectPopup* popup() const { return popup_; }
  void ScrollToSelection();
  void ScrollToOption(OptionElement* option);
  // The option a pending scroll task will bring into view (null when none is pending).
  OptionElement* option_to_scroll_to() const { return option_to_scroll_to_; }
  void AccessKeyAction(bool send_mouse_events) override;
  void AccessKeySelectOption(OptionElement* option);
  static OptionElement* OptionFromEventTarget(const Event& event);
  // Whether the page moves the focus by position with the arrow keys (its frame's setting).
  bool SpatialNavigationEnabled() const;
  // With spatial navigation: the option the arrow keys are on (the active selection end, else
  // the last selected option, else the last selectable one); null without it.
  OptionElement* SpatialNavigationFocusedOption() const;
  // Whether an autoscroll drag (a list-box mouse move with the button held) is running; the
  // release ends it without a change notification.
  bool autoscroll_in_progress() const { return autoscroll_in_progress_; }

  // The list items as the type-ahead search sees them: the item count, the text of an enabled
  // option at a list index (null for other items), the first selected option's list index.
  class TypeAheadSource final : public ListTypeSearchSource {
   public:
    explicit TypeAheadSource(const SelectElement* select) : select_(select) {}
    int32_t SelectedOptionIndex() const override { return select_->SelectedListIndex(); }
    int32_t OptionCount() const override;
    RefString OptionTextAt(int32_t index) const override;

   private:
    const SelectElement* select_;
  };
  const ListTypeSearch& type_ahead() const { return type_ahead_; }

  // Element hooks.
  void OnAttributeChanged(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void FinishParsingChildren() override;
  void DispatchFocusEvent(Element* related, int32_t focus_type,
                          InputDeviceCapabilities* capabilities) override;
  void DispatchBlurEvent(Element* related, int32_t focus_type,
                         InputDeviceCapabilities* capabilities) override;
  void DidRecalcStyle(int32_t change) override;
  void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  bool IsDisabledFormControl() const override;
  // Focusable as the other form controls are: while it is not disabled.
  bool SupportsFocus() const override { return !IsDisabledFormControl(); }
  Element* CreateBareClone() override;
  // A clone reads its size and multiple attributes, which arrive without notices.
  void CopyNonAttributeState(Element* source) override;

 private:
  friend class SelectPopupUpdater;

  // Builds the shadow tree: the menu-list label, and the list part holding the insertion point
  // that shows the option, optgroup and hr children.
  void BuildShadowTree();
  // Walks the list items in list order in the tree itself, whether or not the kept list is
  // stale, until `visit` answers true; whether it did.
  bool WalkListItemsInTree(const std::function<bool(HtmlElement*)>& visit) const;
  // Visits the options in list order (from the kept list, or the tree while the list is stale)
  // until `visit` answers true; whether it did.
  bool VisitOptionsInOrder(const std::function<bool(OptionElement*)>& visit) const;
  // What follows any change of the list items: the layout's list (with `update_label`), the
  // selected options list of a disconnected select and the observer cache hear of it.
  void ListItemsChanged(bool update_label);
  // The shadow parts follow the presentation mode and the chosen option.
  void UpdateFromElement();
  void ParseSizeAttribute(const AttributeChange& change);
  void ParseMultipleAttribute(const AttributeChange& change);
  void DispatchInputAndChangeEvents();
  // The frame's client hears that the selection changed (only while the document is active).
  void NotifySelectionChanged();
  void ClearAutofilledForSelection();
  void RunScrollTask();
  bool IsDisabledForInput() const;
  bool MenuListDefaultEventHandler(Event* event);
  bool ListBoxDefaultEventHandler(Event* event);
  bool HandleMenuListKeyDown(KeyboardEvent& event);
  bool HandleListBoxKeyDown(KeyboardEvent& event);
  bool HandlePopupOpenKeyboardEvent(Event* event);
  bool ShouldOpenPopupForKeyDownEvent(const KeyboardEvent& event) const;
  bool ShouldOpenPopupForKeyPressEvent(const KeyboardEvent& event) const;
  void ImplicitSubmission(Event* underlying);
  void FocusForInput();
  bool HasListBox() const;

  mutable std::vector<HtmlElement*> list_items_;
  std::vector<uint8_t> last_on_change_selection_;
  std::vector<uint8_t> cached_state_for_active_selection_;
  TypeAheadSource type_ahead_source_{this};
  ListTypeSearch type_ahead_{&type_ahead_source_};
  // The time stamp of the last key the type-ahead search took (0 after a blur).
  int64_t last_type_ahead_time_ = 0;
  uint32_t size_ = 0;
  OptionElement* last_on_change_option_ = nullptr;
  OptionElement* active_selection_anchor_ = nullptr;
  OptionElement* active_selection_end_ = nullptr;
  OptionElement* option_to_scroll_to_ = nullptr;
  OptionElement* suggested_option_ = nullptr;
  ElementCollection* options_ = nullptr;
  ElementCollection* selected_options_ = nullptr;
  SelectPopupUpdater* popup_updater_ = nullptr;
  SelectPopup* popup_ = nullptr;
  Element* label_ = nullptr;
  Element* list_part_ = nullptr;
  int32_t index_to_select_on_cancel_ = -1;
  bool multiple_ = false;
  bool active_selection_state_ = false;
  mutable bool should_recalc_list_items_ = false;
  bool clear_autofill_on_set_ = false;
  bool popup_is_visible_ = false;
  bool autoscroll_in_progress_ = false;
  bool scroll_task_pending_ = false;
};

// The select `node` is, or null.
SelectElement* ToSelectElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_SELECT_ELEMENT_H_
