// ScriptWindowObject: the native object behind each top-level window a script makes. It is built
// from the window's creation options, owns the window's HostWindow, ties it to the window's page
// view (a PageViewObject, made from the nested page options or reused), sets the window's icons,
// keeps track of its parent and its live children, and turns the window's notifications into
// events on its wrapper.
//
//   v8::Local<v8::Object> wrapper = ...a new instance of GetClassTemplate(isolate)...;
//   app::ScriptWindowObject* window = app::ScriptWindowObject::Construct(isolate, wrapper,
//   options);
//   // options: {width: 400, icon: image, parent: other, contentOptions: {session: partition}}
//   wrapper.on('close', (event) => event.preventDefault());   // keeps the window open
//
// Lifetime: the object belongs to its wrapper. When the native window closes, the object emits
// kClosedEvent, its wrapper stops reaching it (every member then throws the destroyed-object
// error, kind B, and reads nothing) and it deletes itself in a later task. When the wrapper is
// collected while the window is open, the destructor closes the window at once. Either way the
// HostWindow is deleted by a task posted to the same thread, never inside the notification that
// closed it. A child window keeps its parent's wrapper alive while it lives; the parent lists
// the child in its child registry until the child closes.
//
// Engine thread (the main thread) only; the posted deletions need its current task runner.

#ifndef APP_API_WINDOW_SCRIPT_WINDOW_OBJECT_H_
#define APP_API_WINDOW_SCRIPT_WINDOW_OBJECT_H_

#include <stdint.h>

#include <memory>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/misc/menu_popup_window.h"
#include "app/api/window/host_window.h"
#include "app/host/window_observer.h"
#include "base/memory/weak_link.h"

namespace app {

class PageViewObject;

class ScriptWindowObject final : public RegisteredScriptObject<ScriptWindowObject>,
                                 public WindowObserver,
                                 public MenuPopupWindow {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "TopLevelWindow";

  // Creation options read here (the HostWindow and ApplyWindowOptions read the others).
  // The nested page-view options; the background shade and the translucency flag of the window
  // are copied into them, and their off-screen flag turns the window's show option off.
  static constexpr char kPageOptionsOption[] = "contentOptions";
  // An existing page view to show instead of a new one.
  static constexpr char kPageViewOption[] = "pageContent";
  // Set on the options to the page view's wrapper before the window reads them.
  static constexpr char kShownPageViewOption[] = "pageContentForWindow";
  static constexpr char kParentOption[] = "parent";
  // An image (or an image's path) giving the small and big icon.
  static constexpr char kIconOption[] = "icon";

  // The close request (preventable) and the closed event.
  static constexpr char kCloseEvent[] = "close";
  static constexpr char kClosedEvent[] = "closed";
  // The events of the window's notifications, none with arguments.
  static constexpr char kSessionEndEvent[] = "session-end";
  static constexpr char kBlurEvent[] = "blur";
  static constexpr char kFocusEvent[] = "focus";
  static constexpr char kShowEvent[] = "show";
  static constexpr char kHideEvent[] = "hide";
  static constexpr char kReadyToShowEvent[] = "ready-to-show";
  static constexpr char kMaximizeEvent[] = "maximize";
  static constexpr char kUnmaximizeEvent[] = "unmaximize";
  static constexpr char kMinimizeEvent[] = "minimize";
  static constexpr char kRestoreEvent[] = "restore";
  static constexpr char kResizeEvent[] = "resize";
  static constexpr char kMoveEvent[] = "move";
  static constexpr char kResponsiveEvent[] = "page-responsive";
  static constexpr char kEnterFullScreenEvent[] = "enter-full-screen";
  static constexpr char kLeaveFullScreenEvent[] = "leave-full-screen";
  static constexpr char kEnterPageFullScreenEvent[] = "page-fullscreen-on";
  static constexpr char kLeavePageFullScreenEvent[] = "page-fullscreen-off";
  static constexpr char kUnresponsiveEvent[] = "page-unresponsive";

  // Builds the object for `wrapper` (a fresh instance of the class template) from `options` and
  // attaches it. Null, with nothing attached, when no page view could be made; an exception of
  // the options' accessors may then be pending.
  static ScriptWindowObject* Construct(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                                       const ScriptDictionary& options);

  // The class template: one internal field and the members below. Instances made by script with
  // the class itself have no native object, so their members throw.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // The script object of `window` (its registered index), or null.
  static ScriptWindowObject* FromHostWindow(v8::Isolate* isolate, HostWindow* window);
  // The wrapper of the live window object owning `window`; empty for none. Installed as the page
  // views' window finder (PageViewObject::SetHostWindowObjectFinder) at start-up.
  static v8::Local<v8::Object> FindWrapperForWindow(v8::Isolate* isolate, WindowBase* window);

  // The host's shutdown: no later task runs, so the window goes with the object at once.
  void DeleteForOwner() override;

  // The owned window; null only after the destructor took it.
  HostWindow* host_window() const { return host_window_.get(); }
  // The page view shown; null once it is gone.
  PageViewObject* page_view() const;
  // The live children by id.
  LiveObjectIdMap& child_registry() { return child_registry_; }

  // Members (on the wrapper's prototype).
  int32_t GetRegistryId() { return id(); }
  void Close();
  v8::Local<v8::Value> GetPosition(v8::Isolate* isolate);
  v8::Local<v8::Value> GetPageView(v8::Isolate* isolate);
  v8::Local<v8::Value> GetParentWindow(v8::Isolate* isolate);
  v8::Local<v8::Value> GetChildWindows(v8::Isolate* isolate);
  void CloseChildWindows();

  // MenuPopupWindow: menus pop up over the host window, placed from its position; a closed
  // window has no desktop window, so nothing opens over it.
  int32_t GetMenuWindowId() override { return id(); }
  win::HWND GetMenuHostHandle() override;
  win::POINT GetMenuOrigin() override;

  // WindowObserver.
  void OnCloseRequested(bool* prevent) override;
  void OnClosed() override;
  void OnCloseChildWindowsRequested() override { CloseChildWindows(); }
  void OnSessionEnd() override;
  void OnBlur() override;
  void OnFocus() override;
  void OnShown() override;
  void OnHidden() override;
  void OnContentsRevealed() override;
  void OnMaximize() override;
  void OnUnmaximize() override;
  void OnMinimize() override;
  void OnRestore() override;
  void OnResize() override;
  void OnMove() override;
  void OnResponsive() override;
  void OnEnterFullScreen() override;
  void OnLeaveFullScreen() override;
  void OnEnterContentFullScreen() override;
  void OnLeaveContentFullScreen() override;
  void OnUnresponsive() override;

 private:
  ScriptWindowObject();
  // Closes a window that is still open and posts the HostWindow's deletion.
  ~ScriptWindowObject() override;

  // The second step of construction, with the page view chosen.
  void Init(v8::Isolate* isolate, v8::Local<v8::Object> wrapper, const ScriptDictionary& options,
            v8::Local<v8::Object> page_wrapper);
  void EmitWindowEvent(const char* name);
  void RemoveFromParentRegistry();

  v8::Global<v8::Object> page_view_handle_;
  v8::Global<v8::Object> parent_handle_;
  // The parent's object itself, reached weakly: the parent may go first.
  base::WeakLink<ScriptWindowObject> parent_;
  LiveObjectIdMap child_registry_;
  std::unique_ptr<HostWindow> host_window_;
  bool deleted_at_shutdown_ = false;
  base::WeakLinkIssuerFor<ScriptWindowObject> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_WINDOW_SCRIPT_WINDOW_OBJECT_H_
