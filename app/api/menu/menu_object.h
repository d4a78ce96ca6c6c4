// MenuObject: the native object behind one script menu, and the "menu" module with its class.
//
//   const { Menu } = process._linkedBinding('menu');
//   class AppMenu extends Menu {
//     _init() {   // runs while the wrapper is attached: the delegate is read right after
//       this.delegate = {
//         isCommandIdChecked: (id) => id === 2,
//         isCommandIdEnabled: () => true,
//         isCommandIdVisible: () => true,
//         getAcceleratorForCommandId: (id, forTable) => id === 1 ? 'AccelMods+O' : undefined,
//         executeCommand: (modifiers, id) => console.log(id, modifiers.shiftKey),
//         menuWillShow: () => {},
//       };
//     }
//   }
//   const menu = new AppMenu();
//   menu.insertItem(0, 1, 'Open');
//   menu.insertCheckItem(1, 2, 'Wrap lines');
//   menu.popupAt(window, -1, -1, 0, false);      // at the cursor; returns when it closed
//
// Each menu has a registry id (1, 2, ... per process) and owns its MenuModel. The delegate's six
// functions are read once, right after the wrapper's _init() ran; a missing or non-function
// property leaves its answer empty (false, no accelerator, nothing run). `delegate` is an accessor
// of the class: a delegate set after that read (after `new` returned, in a constructor after
// super(), or on a plain Menu) changes nothing, and the setter says so in a warning (the
// process's warning event, or the log where the context has no process object). A submenu's wrapper
// is held strongly while it is attached to this menu, so a submenu that script no longer references
// keeps working; clearing the menu lets go of it. Every index given to a member that changes an
// item is checked: an index outside the items throws the argument error and changes nothing.
//
// Popups: one MenuRunner per window id. A popup over a window that has one replaces (and
// destroys) the old runner; the runner's closed callback removes it through a weak link, so a
// late close does nothing once the menu is gone. ModalLoopDepth counts the popup runs in progress.
// The menu lives until its wrapper is collected, destroy() is called, or the host shuts down.
// Engine thread only.

#ifndef APP_API_MENU_MENU_OBJECT_H_
#define APP_API_MENU_MENU_OBJECT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/menu/menu_model.h"
#include "app/api/menu/menu_popup_window.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ui/menu_runner.h"

namespace app {

class MenuObject final : public RegisteredScriptObject<MenuObject>,
                         private runtime_base::MenuItemsDelegate {
 public:
  static const ScriptClassTag kScriptClass;

  static constexpr char kModuleName[] = "menu";
  static constexpr char kClassName[] = "Menu";
  static constexpr char kDelegateProperty[] = "delegate";
  static constexpr char kCheckedProperty[] = "isCommandIdChecked";
  static constexpr char kEnabledProperty[] = "isCommandIdEnabled";
  static constexpr char kVisibleProperty[] = "isCommandIdVisible";
  static constexpr char kAcceleratorProperty[] = "getAcceleratorForCommandId";
  static constexpr char kExecuteProperty[] = "executeCommand";
  static constexpr char kWillShowProperty[] = "menuWillShow";
  // The warning of a delegate set after it was read.
  static constexpr char kLateDelegateWarning[] =
      "A menu's delegate is read once, right after its _init() ran; this delegate was set later "
      "and is not used. Set this.delegate in _init() of a subclass of Menu.";
  // The names of the modifiers object given to executeCommand, for event flags 2, 4, 8, 16.
  static constexpr const char* kModifierNames[4] = {"shiftKey", "ctrlKey", "altKey", "metaKey"};

  // Run flags of popups.
  static constexpr int32_t kSynchronousRunFlags = 9;
  static constexpr int32_t kAsynchronousRunFlags = 73;

  // The module.
  static void RegisterMenuModule();
  static void InstallMenuModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context);
  static v8::Local<v8::FunctionTemplate> CreateMenuClassTemplate(v8::Isolate* isolate);

  // A new menu attached to `wrapper` (an object with one internal field); the delegate is read
  // and the registry id given as part of it.
  static MenuObject* CreateForWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);

  // Popup runs in progress, in the whole process.
  static int32_t ModalLoopDepth();

  // Whether the delegate's functions were read (from then on a new delegate is not used).
  bool delegate_read() const { return delegate_read_; }

  ~MenuObject() override;

  MenuModel* model() const { return model_.get(); }
  // The menu this one was last inserted into as a submenu; null when none, or when it is gone.
  MenuObject* parent() const { return parent_.get(); }
  // The runner kept for a window id, or null.
  runtime_base::MenuRunner* GetRunnerForWindow(int32_t window_id) const;
  size_t runner_count() const { return runners_.size(); }

  // The delegate's answers, as the model asks them.
  bool IsCommandChecked(int32_t command_id) override;
  bool IsCommandEnabled(int32_t command_id) override;
  bool IsCommandVisible(int32_t command_id) override;
  bool GetCommandAcceleratorWithFlag(int32_t command_id, bool for_table,
                                     runtime_base::KeyboardAccelerator* out) override;
  bool GetCommandAccelerator(int32_t command_id, runtime_base::KeyboardAccelerator* out);
  void ExecuteCommand(int32_t command_id, int32_t event_flags) override;
  void MenuWillShow() override;

  // Shows the menu over `window` at (x, y) from the window's origin, or at the desktop's cursor
  // when x or y is -1. `item_position` is not used. Nothing when the window has no native window.
  void PopupAt(MenuPopupWindow* window, int32_t x, int32_t y, int32_t item_position,
               bool asynchronous);
  // Destroys the runner of the window id; nothing when there is none.
  void ClosePopupAt(int32_t window_id);

 private:
  friend class MenuMembers;

  MenuObject();

  // Reads the delegate's functions into the six answers.
  void OnWrapperAttached(v8::Isolate* isolate) override;
  void ReadDelegateCallbacks(v8::Isolate* isolate);
  // Holds `submenu`'s wrapper while it is attached here.
  void HoldSubmenu(MenuObject* submenu);
  void ReleaseSubmenus();

  std::unique_ptr<MenuModel> model_;
  base::WeakLink<MenuObject> parent_;
  bool delegate_read_ = false;
  BooleanQueryCallback checked_;
  BooleanQueryCallback enabled_;
  BooleanQueryCallback visible_;
  AcceleratorQueryCallback accelerator_;
  ExecuteCommandCallback execute_;
  NoArgumentScriptCallback will_show_;
  std::vector<v8::Global<v8::Object>> held_submenus_;
  std::map<int32_t, std::unique_ptr<runtime_base::MenuRunner>> runners_;
  base::WeakLinkIssuerFor<MenuObject> weak_links_{this};
};

// The menu class's creator for ConstructNativeObject: a menu for the call's receiver.
ScriptExposedObject* CreateMenuObject(ArgumentCursor* cursor);

}  // namespace app

#endif  // APP_API_MENU_MENU_OBJECT_H_
