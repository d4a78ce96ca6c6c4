// SelectElement: what the user does to it. The default event handler hands key and pointer
// events to the menu-list or list-box handler, then to type-ahead search; navigation walks the
// selectable options; the menu list's popup opens, updates and closes; the list box scrolls to
// an option from a posted task.
//
// Keys are read by their key values ("ArrowDown", "PageDown", "Home", "F4", ...). The platform's
// habits: arrow keys move the selection of a closed menu list, alt with an up or down arrow and F4
// open it, space opens it unless a type-ahead search is under way, and the return key does not.

#include <unicode/uchar.h>

#include <string>

#include "engine/dom/collections/element_collection.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/select_names.h"
#include "engine/html/forms/select_popup.h"
#include "engine/html/forms/select_popup_updater.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

inline constexpr uint32_t kShiftKey = 0x1;
inline constexpr uint32_t kControlKey = 0x2;
inline constexpr uint32_t kAltKey = 0x4;
inline constexpr uint32_t kMetaKey = 0x8;
inline constexpr uint32_t kAnyModifierKey = kShiftKey | kControlKey | kAltKey | kMetaKey;
inline constexpr int32_t kFocusTypeNone = 1;
// The task type of the list box's scroll task (DOM manipulation).
inline constexpr int32_t kScrollTaskType = 4;

// The platform's menu-list habits (see the file comment).
inline constexpr bool kArrowKeysOpenMenu = false;
inline constexpr bool kAltArrowsAndF4OpenMenu = true;
inline constexpr bool kSpaceOpensMenu = true;
inline constexpr bool kReturnOpensMenu = false;

bool KeyIs(const KeyboardEvent& event, const char* key) { return event.key() == key; }

bool IsDownOrUp(const KeyboardEvent& event) {
  return KeyIs(event, "ArrowDown") || KeyIs(event, "ArrowUp");
}

}  // namespace

// Navigation over the list items. -----------------------------------------------------------------

OptionElement* SelectElement::NextValidOption(int32_t list_index, int32_t direction,
                                              int32_t skip) const {
  const std::vector<HtmlElement*>& items = ListItems();
  int64_t index = static_cast<int64_t>(list_index) + direction;
  if (index < 0) return nullptr;
  bool list_box = !UsesMenuList();
  OptionElement* candidate = nullptr;
  int64_t remaining = skip;
  while (index >= 0 && index < static_cast<int64_t>(items.size())) {
    --remaining;
    OptionElement* option = ToOptionElement(items[index]);
    // Note: the rule also asks a list box's option for a box of its own; that test waits for the
    // list box to lay its options out as rows, so options without boxes count here.
    if (option != nullptr && !option->IsDisplayNone() && !option->IsDisabled()) {
      candidate = option;
      if (remaining <= 0) break;
    }
    (void)list_box;
    index += direction;
  }
  return candidate;
}

OptionElement* SelectElement::NextSelectableOption(OptionElement* start) const {
  return NextValidOption(start != nullptr ? start->ListIndex() : -1, 1, 1);
}

OptionElement* SelectElement::PreviousSelectableOption(OptionElement* start) const {
  int32_t index = start != nullptr ? start->ListIndex() : static_cast<int32_t>(ListItems().size());
  return NextValidOption(index, -1, 1);
}

OptionElement* SelectElement::FirstSelectableOption() const {
  return NextValidOption(static_cast<int32_t>(ListItems().size()), -1, INT32_MAX);
}

OptionElement* SelectElement::LastSelectableOption() const {
  return NextValidOption(-1, 1, INT32_MAX);
}

OptionElement* SelectElement::NextSelectableOptionPageAway(OptionElement* start,
                                                           int32_t direction) const {
  const int32_t items = static_cast<int32_t>(ListItems().size());
  // A list box pages by one row less than it shows.
  int32_t page_size = 0;
  if (HasListBox()) page_size = (size_ >= 1 ? static_cast<int32_t>(size_) : 4) - 1;
  int32_t start_index = start != nullptr ? start->ListIndex() : -1;
  if (direction > 0) return NextValidOption(0, 1, start_index + page_size);
  return NextValidOption(items - 1, -1, items - 1 - start_index + page_size);
}

// The default handler. ----------------------------------------------------------------------------

bool SelectElement::IsDisabledForInput() const { return IsDisabledFormControl(); }

void SelectElement::DefaultEventHandler(Event* event) {
  if (GetLayoutNode() == nullptr) return;
  // The keys skip hidden options, which a style answers: bring it up to date first.
  const SelectNames& names = GetSelectNames();
  if ((event->interned_type() == names.keydown_event ||
       event->interned_type() == names.keypress_event) &&
      document() != nullptr) {
    document()->RunStyleUpdate();
    if (GetLayoutNode() == nullptr) return;
  }
  if (!IsDisabledForInput()) {
    bool handled =
        UsesMenuList() ? MenuListDefaultEventHandler(event) : ListBoxDefaultEventHandler(event);
    if (handled) event->SetFlag(kEventDefaultHandled);
    if (event->HasFlag(kEventDefaultHandled)) return;
  }
  // Type-ahead: a printable character typed without control, alt or meta.
  if (event->interned_type() == names.keypress_event) {
    auto* key = dynamic_cast<KeyboardEvent*>(event);
    if (key != nullptr && (key->modifiers() & (kControlKey | kAltKey | kMetaKey)) == 0 &&
        u_isprint(key->Which())) {
      last_type_ahead_time_ = event->time_stamp();
      int32_t index = type_ahead_.HandleEvent(
          *event, kListTypeSearchPrefix | kListTypeSearchCycleFirstCharacter);
      if (OptionElement* option = index >= 0 ? OptionAtListIndex(index) : nullptr) {
        SelectOption(option, kDeselectOtherOptions | kDispatchInputAndChange | kMakeOptionDirty);
        if (!UsesMenuList()) ListBoxOnChange();
      }
      event->SetFlag(kEventDefaultHandled);
      return;
    }
  }
  StatefulFormControlElement::DefaultEventHandler(event);
}

void SelectElement::FocusForInput() { Focus(FocusRequest{0, kFocusTypeNone, nullptr}); }

bool SelectElement::SpatialNavigationEnabled() const {
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return false;
  uint32_t settings = DomServices::Current().frame->PageSettingsFlags(document->frame());
  return (settings & kPageSettingSpatialNavigation) != 0;
}

OptionElement* SelectElement::SpatialNavigationFocusedOption() const {
  if (!SpatialNavigationEnabled()) return nullptr;
  if (active_selection_end_ != nullptr) return active_selection_end_;
  if (OptionElement* last = LastSelectedOption()) return last;
  return PreviousSelectableOption(nullptr);
}

bool SelectElement::ShouldOpenPopupForKeyDownEvent(const KeyboardEvent& event) const {
  if (SpatialNavigationEnabled()) return false;
  if (kArrowKeysOpenMenu && IsDownOrUp(event)) return true;
  if (!kAltArrowsAndF4OpenMenu) return false;
  if (IsDownOrUp(event) && (event.modifiers() & kAltKey) != 0) return true;
  return (event.modifiers() & (kControlKey | kAltKey)) == 0 && KeyIs(event, "F4");
}

bool SelectElement::ShouldOpenPopupForKeyPressEvent(const KeyboardEvent& event) const {
  int32_t character = event.Which();
  // Space opens the menu unless it continues a search typed just before.
  bool searching = last_type_ahead_time_ != 0 &&
                   event.time_stamp() - last_type_ahead_time_ <= kListTypeSearchTimeout;
  if (kSpaceOpensMenu && character == ' ' && !searching) return true;
  return kReturnOpensMenu && character == '\r';
}

bool SelectElement::HandlePopupOpenKeyboardEvent(Event*) {
  FocusForInput();
  if (GetLayoutNode() == nullptr || !UsesMenuList() || IsDisabledForInput()) return false;
  SaveLastSelection();
  ShowPopup();
  return true;
}

bool SelectElement::HandleMenuListKeyDown(KeyboardEvent& event) {
  // An open list closes with Escape or Enter; Alt with an arrow, or F4, closes it as it opened it.
  if (popup_is_visible_ &&
      (KeyIs(event, "Escape") || KeyIs(event, "Enter") || ShouldOpenPopupForKeyDownEvent(event))) {
    HidePopup();
    return true;
  }
  if (ShouldOpenPopupForKeyDownEvent(event)) return HandlePopupOpenKeyboardEvent(&event);
  // With spatial navigation the arrows leave the list until space made it active.
  if (SpatialNavigationEnabled() && !active_selection_state_) return false;
  if (kArrowKeysOpenMenu && !SpatialNavigationEnabled()) return false;
  if ((event.modifiers() & kAnyModifierKey) != 0) return false;
  const int32_t index = SelectedListIndex();
  const int32_t items = static_cast<int32_t>(ListItems().size());
  struct Step {
    const char* key;
    int32_t start;
    int32_t direction;
    int32_t skip;
  };
  const Step steps[] = {
      {"ArrowDown", index, 1, 1},  {"ArrowRight", index, 1, 1}, {"ArrowUp", index, -1, 1},
      {"ArrowLeft", index, -1, 1}, {"PageDown", index, 1, 3},   {"PageUp", index, -1, 3},
      {"Home", -1, 1, 1},          {"End", items, -1, 1},
  };
  for (const Step& step : steps) {
    if (!KeyIs(event, step.key)) continue;
    // At either end the key is still the menu list's: the selection stays.
    if (OptionElement* option = NextValidOption(step.start, step.direction, step.skip)) {
      SelectOption(option, kDeselectOtherOptions | kDispatchInputAndChange | kMakeOptionDirty);
    }
    return true;
  }
  return false;
}

bool SelectElement::MenuListDefaultEventHandler(Event* event) {
  const SelectNames& names = GetSelectNames();
  const InternedString& type = event->interned_type();
  if (type == names.keydown_event) {
    auto* key = dynamic_cast<KeyboardEvent*>(event);
    return key != nullptr && HandleMenuListKeyDown(*key);
  }
  if (type == names.keypress_event) {
    auto* key = dynamic_cast<KeyboardEvent*>(event);
    if (key == nullptr) return false;
    if (key->Which() == ' ' && SpatialNavigationEnabled()) {
      active_selection_state_ = !active_selection_state_;
      return true;
    }
    if (ShouldOpenPopupForKeyPressEvent(*key)) return HandlePopupOpenKeyboardEvent(event);
    if (!kReturnOpensMenu && key->Which() == '\r') {
      ImplicitSubmission(event);
      MenuListOnChange();
      return true;
    }
    return false;
  }
  if (type == names.mousedown_event) {
    auto* mouse = dynamic_cast<MouseEvent*>(event);
    if (mouse == nullptr || mouse->button() != 0) return false;
    FocusForInput();
    if (GetLayoutNode() != nullptr && UsesMenuList() && !IsDisabledForInput()) {
      if (popup_is_visible_) {
        HidePopup();
      } else {
        SaveLastSelection();
        ShowPopup();
      }
    }
    return true;
  }
  return false;
}

void SelectElement::ImplicitSubmission(Event* underlying) {
  // The form's first enabled submit button is clicked (a select is no trigger of its own).
  if (FormElement* form = form_owner()) form->SubmitImplicitly(underlying, false);
}

bool SelectElement::HandleListBoxKeyDown(KeyboardEvent& event) {
  OptionElement* end = active_selection_end_;
  OptionElement* target = nullptr;
  if (KeyIs(event, "ArrowDown")) {
    target = NextSelectableOption(end != nullptr ? end : LastSelectedOption());
  } else if (KeyIs(event, "ArrowUp")) {
    target = PreviousSelectableOption(end != nullptr ? end : SelectedOption());
  } else if (KeyIs(event, "PageDown")) {
    target = NextSelectableOptionPageAway(end != nullptr ? end : LastSelectedOption(), 1);
  } else if (KeyIs(event, "PageUp")) {
    target = NextSelectableOptionPageAway(end != nullptr ? end : SelectedOption(), -1);
  } else if (KeyIs(event, "Home")) {
    target = NextSelectableOption(nullptr);
  } else if (KeyIs(event, "End")) {
    target = PreviousSelectableOption(nullptr);
  }
  const bool spatial = SpatialNavigationEnabled();
  // With spatial navigation the arrows sideways, and those that find no further option, move the
  // focus out of the list.
  if (spatial && (KeyIs(event, "ArrowLeft") || KeyIs(event, "ArrowRight"))) return false;
  if (spatial && IsDownOrUp(event) && target == end) return false;
  if (target == nullptr) return false;
  SaveLastSelection();
  active_selection_end_ = target;
  bool shift = (event.modifiers() & kShiftKey) != 0;
  // With spatial navigation a multiple list box only moves until space selects.
  const bool select_new_item = !(multiple_ && !shift && spatial);
  active_selection_state_ = select_new_item;
  bool deselect_others = !multiple_ || (!shift && select_new_item);
  if (deselect_others) {
    DeselectItemsWithoutValidation(nullptr);
    SetActiveSelectionAnchor(active_selection_end_);
  } else if (active_selection_anchor_ == nullptr) {
    SetActiveSelectionAnchor(active_selection_end_);
  }
  ScrollToOption(target);
  if (!select_new_item) {
    ScrollToSelection();
    return true;
  }
  UpdateListboxSelection(deselect_others, true);
  ListBoxOnChange();
  return true;
}

bool SelectElement::ListBoxDefaultEventHandler(Event* event) {
  const SelectNames& names = GetSelectNames();
  const InternedString& type = event->interned_type();
  if (type == names.mousedown_event) {
    auto* mouse = dynamic_cast<MouseEvent*>(event);
    if (mouse == nullptr || mouse->button() != 0) return false;
    FocusForInput();
    if (HasListBox() && !IsDisabledFormControl()) {
      if (OptionElement* option = OptionFromEventTarget(*event)) {
        UpdateSelectedState(option, (mouse->modifiers() & kControlKey) != 0,
                            (mouse->modifiers() & kShiftKey) != 0);
      }
    }
    return true;
  }
  if (type == names.mousemove_event) {
    auto* mouse = dynamic_cast<MouseEvent*>(event);
    if (mouse == nullptr || (mouse->buttons() & 1) == 0) return false;
    // FIXME: the frame's autoscroll controller scrolls the list box while the pointer is past
    // its edge; until the list box reaches it, the drag only extends the selection.
    autoscroll_in_progress_ = true;
    if (last_on_change_selection_.empty()) return false;
    OptionElement* option = OptionFromEventTarget(*event);
    if (option == nullptr || option->IsDisabled()) return false;
    if (!multiple_) {
      SetActiveSelectionAnchor(option);
      active_selection_end_ = option;
      UpdateListboxSelection(true, true);
    } else if (active_selection_anchor_ != nullptr) {
      active_selection_end_ = option;
      UpdateListboxSelection(false, true);
    }
    return false;
  }
  if (type == names.mouseup_event) {
    auto* mouse = dynamic_cast<MouseEvent*>(event);
    if (mouse == nullptr || mouse->button() != 0 || GetLayoutNode() == nullptr) return false;
    // The end of an autoscroll drag is not a change of its own.
    if (autoscroll_in_progress_) {
      autoscroll_in_progress_ = false;
      return false;
    }
    if (!last_on_change_selection_.empty()) ListBoxOnChange();
    return false;
  }
  if (type == names.keydown_event) {
    auto* key = dynamic_cast<KeyboardEvent*>(event);
    return key != nullptr && HandleListBoxKeyDown(*key);
  }
  if (type == names.keypress_event) {
    auto* key = dynamic_cast<KeyboardEvent*>(event);
    if (key == nullptr) return false;
    if (key->Which() == '\r') {
      ImplicitSubmission(event);
      return true;
    }
    if (key->Which() == ' ' && multiple_ && SpatialNavigationEnabled()) {
      active_selection_state_ = !active_selection_state_;
      UpdateSelectedState(active_selection_end_, true, false);
      ListBoxOnChange();
      return true;
    }
    return false;
  }
  return false;
}

OptionElement* SelectElement::OptionFromEventTarget(const Event& event) {
  return ToOptionElement(dynamic_cast<Node*>(event.target()));
}

void SelectElement::AccessKeyAction(bool send_mouse_events) {
  FocusForInput();
  DispatchSimulatedClick(
      this, nullptr,
      send_mouse_events ? SimulatedClickEvents::kPressAndRelease : SimulatedClickEvents::kClickOnly,
      SimulatedClickCreation::kFromUserAgent);
}

void SelectElement::AccessKeySelectOption(OptionElement* option) {
  if (document() != nullptr && document()->focused_element() != this) {
    FocusForInput();
    DispatchSimulatedClick(this, nullptr, SimulatedClickEvents::kClickOnly,
                           SimulatedClickCreation::kFromUserAgent);
  }
  if (option == nullptr || option->OwnerSelectElement() != this) return;
  DeferredEventScope scope;
  uint32_t flags = kDispatchInputAndChange | (multiple_ ? 0 : kDeselectOtherOptions);
  if (!option->Selected()) {
    SelectOption(option, flags);
  } else if (UsesMenuList()) {
    SelectOption(nullptr, flags);
  } else {
    option->SetSelectedState(false);
  }
  option->SetDirty(true);
  if (UsesMenuList()) return;
  ListBoxOnChange();
  ScrollToSelection();
}

// The popup. --------------------------------------------------------------------------------------

void SelectElement::ShowPopup() {
  Document* document = this->document();
  SelectPopupFactory& factory = SelectPopupFactoryForThread();
  if (popup_is_visible_ || document == nullptr || factory.HasOpenedPopup(*document) ||
      GetLayoutNode() == nullptr || !UsesMenuList()) {
    return;
  }
  // A box without area has nowhere to anchor the popup.
  if (OffsetWidth() < 1 || OffsetHeight() < 1) return;
  if (popup_ == nullptr) popup_ = factory.CreatePopup(*this);
  popup_is_visible_ = true;
  popup_updater_ = SelectPopupUpdater::Create(*this);
  popup_->Show();
  if (NodeObserverCache* cache = document->ExistingNodeObserverCache())
    cache->ListPopupOpened(this);
}

void SelectElement::HidePopup() {
  if (popup_ != nullptr) popup_->Hide();
}

void SelectElement::PopupDidHide() {
  popup_is_visible_ = false;
  if (popup_updater_ != nullptr) popup_updater_->Dispose();
  popup_updater_ = nullptr;
  Document* document = this->document();
  if (document == nullptr || GetLayoutNode() == nullptr || !UsesMenuList()) return;
  if (NodeObserverCache* cache = document->ExistingNodeObserverCache())
    cache->ListPopupClosed(this);
}

void SelectElement::PopupValueChanged(int32_t list_index) {
  // A choice made in a popup reaches the select only while its document is the one its frame
  // shows: one left behind by a navigation, or moved to a document without a frame, keeps its
  // selection.
  Document* document = this->document();
  WindowObject* window = document != nullptr ? WindowOfDocument(*document) : nullptr;
  if (window == nullptr || window->document() != document) return;
  index_to_select_on_cancel_ = -1;
  UpdateFromElement();
  OptionElement* option = OptionAtListIndex(list_index);
  if (option != SelectedOption()) {
    SelectOption(option, kDeselectOtherOptions | kDispatchInputAndChange | kMakeOptionDirty);
  }
}

void SelectElement::PopupDidCancel() {
  if (index_to_select_on_cancel_ >= 0) PopupValueChanged(index_to_select_on_cancel_);
}

void SelectElement::ProvisionalSelectionChanged(int32_t list_index) {
  index_to_select_on_cancel_ = list_index;
  UpdateFromElement();
}

// Scrolling the list box. -------------------------------------------------------------------------

void SelectElement::ScrollToSelection() {
  if (!HasFlag(kNodeChildrenFinishedParsing) || UsesMenuList()) return;
  ScrollToOption(active_selection_end_ != nullptr ? active_selection_end_ : LastSelectedOption());
  Document* document = this->document();
  if (NodeObserverCache* cache =
          document != nullptr ? document->ExistingNodeObserverCache() : nullptr) {
    cache->SelectedChildrenChanged(this);
  }
}

void SelectElement::ScrollToOption(OptionElement* option) {
  if (option == nullptr || UsesMenuList()) return;
  bool pending = option_to_scroll_to_ != nullptr || scroll_task_pending_;
  option_to_scroll_to_ = option;
  // One task per element: a pending one scrolls to the newest option.
  if (pending || document() == nullptr) return;
  scroll_task_pending_ = true;
  PostTaskForDocument(*document(), kScrollTaskType,
                      base::BindOnce(
                          [](std::shared_ptr<GcRootHandle<SelectElement>> select) {
                            if (SelectElement* element = select->Get()) element->RunScrollTask();
                          },
                          std::make_shared<GcRootHandle<SelectElement>>(this)));
}

void SelectElement::RunScrollTask() {
  scroll_task_pending_ = false;
  OptionElement* option = option_to_scroll_to_;
  option_to_scroll_to_ = nullptr;
  if (option == nullptr || !IsConnected()) return;
  Document* document = this->document();
  if (document == nullptr) return;
  document->RunStyleAndLayoutUpdate();
  if (!HasListBox() || option->GetLayoutNode() == nullptr) return;
  option->ScrollIntoViewIfNeeded(false);
}

}  // namespace engine
