#include "engine/frame/input/key_input_handler.h"

#include <optional>
#include <string>

#include "engine/dom/events/event.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/ui_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/frame_text_input_source.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/editor_key_handling.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/ascii_case.h"
#include "engine/html/window_object.h"
#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

// Windows virtual-key codes.
constexpr int32_t kKeyCodeCapsLock = 20;
constexpr int32_t kKeyCodePageUp = 33;
constexpr int32_t kKeyCodePageDown = 34;
constexpr int32_t kKeyCodeEnd = 35;
constexpr int32_t kKeyCodeHome = 36;
constexpr int32_t kKeyCodeLeft = 37;
constexpr int32_t kKeyCodeUp = 38;
constexpr int32_t kKeyCodeRight = 39;
constexpr int32_t kKeyCodeDown = 40;
// The key an input method reports while it composes.
constexpr int32_t kKeyCodeInputMethodProcessing = 229;

// The platform modifiers of which an access key allows exactly Alt: ctrl, alt, meta, AltGr, fn
// and symbol (shift may be held).
constexpr uint32_t kAccessKeyModifierMask = kModifierControl | kModifierAlt | kModifierMeta |
                                            kModifierAltGraph | kModifierFn | kModifierSymbol;

const RefString& CancelType() {
  static const InternedString* const kType = new InternedString("cancel");
  return kType->string();
}

bool HeldAny(const KeyboardEvent& event, uint32_t bits) { return (event.modifiers() & bits) != 0; }

bool IsKeyDown(const KeyboardEvent& event) {
  static const InternedString* const kType = new InternedString("keydown");
  return event.interned_type() == *kType;
}
bool IsKeyPress(const KeyboardEvent& event) {
  static const InternedString* const kType = new InternedString("keypress");
  return event.interned_type() == *kType;
}

// The frame that has the page's focus (the main frame until one took it).
InProcessFrame* FocusedOrMainFrameOf(InProcessFrame* frame) {
  Page* page = frame->page();
  return page != nullptr ? page->focus_controller().FocusedOrMainFrame() : nullptr;
}

}  // namespace

KeyboardEvent* CreateKeyboardEvent(const HostKeyEvent& event, EventTarget* window) {
  return KeyboardEvent::CreateFromNative(window, event);
}

namespace {

// The event of a native key in `frame`, composing while its input method composes.
KeyboardEvent* CreateFrameKeyboardEvent(InProcessFrame* frame, const HostKeyEvent& event) {
  KeyboardEvent* key = CreateKeyboardEvent(event, frame->window());
  FrameTextInput* input = frame->text_input();
  key->set_is_composing(input != nullptr && input->HasComposition());
  return key;
}

}  // namespace

bool AdvanceFocusOfType(FocusController& focus, int32_t focus_type,
                        InputDeviceCapabilities* capabilities) {
  if (focus_type == kFocusTypeForward || focus_type == kFocusTypeBackward) {
    return focus.AdvanceFocus(focus_type, capabilities);
  }
  if (focus_type >= kFocusTypeUp && focus_type <= kFocusTypeRight) {
    return focus.AdvanceFocusDirectionally(focus_type);
  }
  return false;
}

int32_t FocusTypeForArrowKey(const KeyboardEvent& event) {
  if (HeldAny(event, kModifierShift | kModifierControl | kModifierMeta)) return 0;
  const std::string& key = event.key();
  if (key == "ArrowDown") return kFocusTypeDown;
  if (key == "ArrowUp") return kFocusTypeUp;
  if (key == "ArrowLeft") return kFocusTypeLeft;
  if (key == "ArrowRight") return kFocusTypeRight;
  return 0;
}

bool MapKeyToScrollAction(int32_t key_code, uint32_t modifiers, KeyScrollAction* action) {
  if ((modifiers & kModifierMeta) != 0) return false;
  if ((modifiers & kModifierAlt) != 0) {
    // Alt with the vertical arrows pages; Alt with anything else is no scroll.
    if (key_code == kKeyCodeUp) {
      key_code = kKeyCodePageUp;
    } else if (key_code == kKeyCodeDown) {
      key_code = kKeyCodePageDown;
    } else {
      return false;
    }
  }
  if ((modifiers & kModifierControl) != 0 && key_code != kKeyCodeHome && key_code != kKeyCodeEnd) {
    return false;
  }
  switch (key_code) {
    case kKeyCodePageUp:
      *action = {kScrollUp, kScrollByPage, kFeatureKeyScrollByPage};
      return true;
    case kKeyCodePageDown:
      *action = {kScrollDown, kScrollByPage, kFeatureKeyScrollByPage};
      return true;
    case kKeyCodeEnd:
      *action = {kScrollDown, kScrollByDocument, kFeatureKeyScrollByDocument};
      return true;
    case kKeyCodeHome:
      *action = {kScrollUp, kScrollByDocument, kFeatureKeyScrollByDocument};
      return true;
    case kKeyCodeLeft:
      *action = {kScrollLeft, kScrollByLine, kFeatureKeyScrollByLine};
      return true;
    case kKeyCodeUp:
      *action = {kScrollUp, kScrollByLine, kFeatureKeyScrollByLine};
      return true;
    case kKeyCodeRight:
      *action = {kScrollRight, kScrollByLine, kFeatureKeyScrollByLine};
      return true;
    case kKeyCodeDown:
      *action = {kScrollDown, kScrollByLine, kFeatureKeyScrollByLine};
      return true;
    default:
      return false;
  }
}

InputEventResult KeyInputHandler::HandleKeyEvent(const HostKeyEvent& event) {
  const int32_t kind = event.header.kind;
  // 1. Any tooltip goes.
  frame_->GetPageClient().SetToolTip(*frame_, std::u16string(), 1);
  // 2.
  if (event.key_code == kKeyCodeCapsLock) OnCapsLockMaybeChanged();
  // 3. A middle-button autoscroll swallows every key; a key down ends it.
  if (scroll_->MiddleAutoscrollActive()) {
    if (kind == runtime_base::kInputRawKeyDown || kind == runtime_base::kInputKeyDownWithText) {
      frame_->page()->autoscroll_controller().Stop();
    }
    return kInputHandledSuppressed;
  }
  // 4.
  Document* document = frame_->document();
  if (document == nullptr) return kInputNotHandled;
  Node* target = document->KeyboardEventTarget();
  if (target == nullptr) return kInputNotHandled;
  // 5. The key is the user's gesture while its events run.
  UserActivationScope gesture(frame_);
  // 7. Key ups and characters are one event each.
  if (kind == runtime_base::kInputKeyRelease || kind == runtime_base::kInputCharacter) {
    KeyboardEvent* key = CreateFrameKeyboardEvent(frame_, event);
    return InputEventResultOfDispatch(target->DispatchTrustedEvent(key));
  }
  if (kind != runtime_base::kInputRawKeyDown && kind != runtime_base::kInputKeyDownWithText) {
    return kInputNotHandled;
  }
  // 6. Only a key down carrying text may be an access key.
  const bool access_key_matched =
      kind == runtime_base::kInputKeyDownWithText && HandleAccessKey(event);
  // 8. The key down, already prevented when it was an access key.
  HostKeyEvent down = event;
  down.header.kind = runtime_base::kInputRawKeyDown;
  KeyboardEvent* keydown = CreateFrameKeyboardEvent(frame_, down);
  if (access_key_matched) keydown->SetFlag(kEventCanceled);
  DispatchResult down_result = target->DispatchTrustedEvent(keydown);
  if (down_result != kDispatchNotCanceled) return InputEventResultOfDispatch(down_result);
  // 8.1. A listener moved the focus into another frame: the character is not this frame's.
  if (frame_->has_page() && FocusedOrMainFrameOf(frame_) != frame_) return kInputHandledByEngine;
  // 8.2.
  if (kind == runtime_base::kInputRawKeyDown) return kInputNotHandled;
  // 8.3. The character of a key down carrying text, at the (possibly new) keyboard target.
  Node* character_target = document->KeyboardEventTarget();
  if (character_target == nullptr || event.text[0] == 0) return kInputNotHandled;
  HostKeyEvent character = down;
  character.header.kind = runtime_base::kInputCharacter;
  KeyboardEvent* keypress = CreateFrameKeyboardEvent(frame_, character);
  return InputEventResultOfDispatch(character_target->DispatchTrustedEvent(keypress));
}

bool KeyInputHandler::HandleAccessKey(const HostKeyEvent& event) {
  const uint32_t modifiers = static_cast<uint32_t>(event.header.modifiers);
  if ((modifiers & kAccessKeyModifierMask) != kModifierAlt) return false;
  Document* document = frame_->document();
  if (document == nullptr) return false;
  size_t length = 0;
  while (length < 4 && event.unmodified_text[length] != 0) ++length;
  if (length == 0) return false;
  RefString key = AsciiLowerCase(MakeRefString16(event.unmodified_text, static_cast<uint32_t>(length)));
  Element* element = document->scope()->ElementForAccessKey(key);
  if (element == nullptr) return false;
  element->AccessKeyAction(/*send_mouse_events=*/false);
  return true;
}

void KeyInputHandler::DefaultKeyAction(KeyboardEvent* event, Node* start_node) {
  // 1. The editor takes key downs first.
  if (IsKeyDown(*event) && EditorHandlesKeyEvent(*frame_, *event)) {
    event->SetFlag(kEventDefaultHandled);
  }
  if (event->HasFlag(kEventDefaultHandled)) return;
  // 2. Nothing for the input method's processing key.
  const runtime_base::KeyEventRecord* native = event->native_event();
  int32_t key_code = 0;
  if (native != nullptr) key_code = IsKeyPress(*event) ? native->text[0] : native->key_code;
  if (key_code == kKeyCodeInputMethodProcessing) return;
  // 3. Key downs by key name. Note: only key downs: Tab's key up must not move the focus again.
  if (IsKeyDown(*event)) {
    const std::string& key = event->key();
    if (key == "Tab") {
      DefaultTabAction(event, start_node);
    } else if (key == "Backspace") {
      // No default action (it once went back in history).
    } else if (key == "Escape") {
      DefaultEscapeAction(event, start_node);
    } else {
      DefaultArrowAction(event, start_node);
    }
  }
  // A typed character goes into editable content at the selection: the text-input event it
  // becomes inserts it through its default action (the frame editor's), which takes it only where
  // the selection is editable. Characters with a command key held and control characters are no
  // text. Before the space action, so that a space typed into a field does not scroll the page.
  if (IsKeyPress(*event) && !event->HasFlag(kEventDefaultHandled) && native != nullptr &&
      native->text[0] >= 0x20 && native->text[0] != 0x7F &&
      !HeldAny(*event, kModifierControl | kModifierAlt | kModifierMeta)) {
    uint32_t length = 0;
    while (length < 4 && native->text[length] != 0) ++length;
    constexpr int32_t kTypedTextInput = 0;
    if (frame_->event_handler().HandleTextInput(MakeRefString16(native->text, length), event,
                                                kTypedTextInput, false)) {
      event->SetFlag(kEventDefaultHandled);
      return;
    }
  }
  // 4. Space on keypress pages.
  if (IsKeyPress(*event) && !event->HasFlag(kEventDefaultHandled) && native != nullptr &&
      native->text[0] == u' ') {
    DefaultSpaceAction(event, start_node);
  }
}

void KeyInputHandler::DefaultTabAction(KeyboardEvent* event, Node* start_node) {
  if (HeldAny(*event, kModifierControl | kModifierAlt | kModifierMeta)) return;
  Page* page = frame_->page();
  if (page == nullptr || !frame_->has_page() || !page->tab_key_cycles_through_elements()) return;
  Document* document = frame_->document();
  if (document == nullptr || document->InDesignMode()) return;
  // The capabilities of input that fires no touch events, shared by the window.
  InputDeviceCapabilities* capabilities = nullptr;
  if (WindowObject* window = frame_->window()) {
    if (InputDeviceCapabilitiesPair* record = window->GetInputCapabilities()) {
      capabilities = record->Get(/*fires_touch_events=*/false, window);
    }
  }
  int32_t type = HeldAny(*event, kModifierShift) ? kFocusTypeBackward : kFocusTypeForward;
  if (AdvanceFocusOfType(page->focus_controller(), type, capabilities)) {
    event->SetFlag(kEventDefaultHandled);
  }
}

void KeyInputHandler::DefaultEscapeAction(KeyboardEvent* event, Node* start_node) {
  Document* document = frame_->document();
  if (document == nullptr) return;
  Element* modal = document->TopLayerLast();
  if (modal == nullptr) return;
  Event* cancel = Event::CreateCancelableNonBubbling(CancelType());
  cancel->SetTrusted();
  modal->DispatchTrustedEvent(cancel);
}

void KeyInputHandler::DefaultSpaceAction(KeyboardEvent* event, Node* start_node) {
  if (HeldAny(*event, kModifierControl | kModifierMeta | kModifierAlt)) return;
  int32_t direction = HeldAny(*event, kModifierShift) ? kScrollBlockBackward : kScrollBlockForward;
  if (!scroll_->ScrollLogically(direction, kScrollByPage, nullptr, start_node)) return;
  if (Document* document = frame_->document()) {
    document->CountFeatureUse(static_cast<uint16_t>(kFeatureSpaceKeyScroll));
  }
  event->SetFlag(kEventDefaultHandled);
}

void KeyInputHandler::DefaultArrowAction(KeyboardEvent* event, Node* start_node) {
  Page* page = frame_->page();
  if (page == nullptr || !frame_->has_page()) return;
  Document* document = frame_->document();
  // 2. Spatial navigation first, where the page's settings turn it on.
  int32_t focus_type = FocusTypeForArrowKey(*event);
  if (focus_type != 0 && page->settings().SpatialNavigationEnabled() && document != nullptr &&
      !document->InDesignMode() &&
      AdvanceFocusOfType(page->focus_controller(), focus_type, nullptr)) {
    event->SetFlag(kEventDefaultHandled);
    return;
  }
  // 3.
  const runtime_base::KeyEventRecord* native = event->native_event();
  if (native == nullptr || native->system_key) return;
  if (HeldAny(*event, kModifierShift)) return;
  // 4.
  KeyScrollAction action;
  if (!MapKeyToScrollAction(native->key_code, event->modifiers(), &action)) return;
  if (!scroll_->ScrollLogicallyWithBubbling(action.direction, action.granularity, nullptr,
                                            start_node)) {
    return;
  }
  if (document != nullptr) document->CountFeatureUse(static_cast<uint16_t>(action.feature));
  event->SetFlag(kEventDefaultHandled);
}

}  // namespace engine
