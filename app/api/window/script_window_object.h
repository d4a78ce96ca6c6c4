// ScriptWindowObject: the native object behind each `DesktopWindow` a script makes. It is built
// from the window's creation options, owns the window's HostWindow, ties it to the window's page
// view (a PageViewObject, made from the nested page options or reused), sets the window's icons,
// keeps track of its parent and its live children, keeps the script callbacks hooked on window
// messages, and turns the window's notifications into events on its wrapper. The class's members
// (GetClassTemplate) mostly forward one call to the HostWindow; those with optional arguments or
// their own logic are the member functions below.
//
//   // script, after the application's ready event:
//   const { DesktopWindow } = process._linkedBinding('desktop_window');
//   const w = new DesktopWindow({width: 400, icon: image, contentOptions: {session: partition}});
//   w.setFrameSize(640, 480);
//   w.on('close', (event) => event.preventDefault());   // keeps the window open
//   DesktopWindow.findById(w.windowId) === w;            // and DesktopWindow.listAll()
//
// Lifetime: the object belongs to its wrapper. When the native window closes, the object emits
// kClosedEvent, its wrapper stops reaching it (every member then throws the destroyed-object
// error, kind B, and reads nothing) and it deletes itself in a later task. When the wrapper is
// collected while the window is open, the destructor closes the window at once. Either way the
// HostWindow is deleted by a task posted to the same thread, never inside the notification that
// closed it. A child window keeps its parent's wrapper alive while it lives; the parent lists
// the child in its child registry until the child closes.
//
// Members run only for a live window: anything else as the receiver (a plain object, another
// class's object, a closed window) throws the destroyed-object error before any argument is read.
// Message hooks hold their callbacks until removed or until the window closes.
//
// Engine thread (the main thread) only; the posted deletions need its current task runner.

#ifndef APP_API_WINDOW_SCRIPT_WINDOW_OBJECT_H_
#define APP_API_WINDOW_SCRIPT_WINDOW_OBJECT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/persistent_object_ref.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/menu/menu_popup_window.h"
#include "app/api/window/host_window.h"
#include "app/api/window/window_member_conversion.h"
#include "app/host/window_observer.h"
#include "base/memory/weak_link.h"

namespace app {

class AppImage;
class ContainerViewHost;
class PageViewObject;

// What a window needs of a page-view container; the container module installs it at start-up.
struct AttachedViewAccess {
  // The container's view host when `value` is a live PageViewContainer, else null.
  ContainerViewHost* (*find_view_host)(v8::Isolate* isolate, v8::Local<v8::Value> value);
  // Sets (window non-null) or clears (null) the owner-window link of the page view shown by the
  // container `value` (a PageViewContainer wrapper).
  void (*set_owner_window)(v8::Isolate* isolate, v8::Local<v8::Value> value, HostWindow* window);
};
// `access` has static storage and is not owned; null removes it (every value is then no
// container).
void SetAttachedViewAccess(const AttachedViewAccess* access);

class ScriptWindowObject final : public RegisteredScriptObject<ScriptWindowObject>,
                                 public WindowObserver,
                                 public MenuPopupWindow {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "DesktopWindow";
  // The name under which the module is registered.
  static constexpr char kModuleName[] = "desktop_window";
  // The constructor's refusal before the application is ready.
  static constexpr char kNotReadyMessage[] =
      "Cannot create a DesktopWindow before the app is ready.";
  // attachMenu's refusal of a value that is neither a menu nor null.
  static constexpr char kNotAMenuMessage[] = "attachMenu takes a Menu or null.";
  // setTopmost's level when none is given.
  static constexpr char kDefaultTopmostLevel[] = "floating";
  // setTaskbarProgress's mode texts, giving modes 1, 2, 3 and 0; anything else is 4 (normal).
  static constexpr char kProgressModeIndeterminate[] = "indeterminate";
  static constexpr char kProgressModeError[] = "error";
  static constexpr char kProgressModePaused[] = "paused";
  static constexpr char kProgressModeNone[] = "none";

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
  static constexpr char kUnresponsiveEvent[] = "page-unresponsive";
  // Full-screen state, of the window and at the request of its page content.
  static constexpr char kEnterFullScreenEvent[] = "enteredFullScreen";
  static constexpr char kLeaveFullScreenEvent[] = "leftFullScreen";
  static constexpr char kEnterPageFullScreenEvent[] = "enteredContentFullScreen";
  static constexpr char kLeavePageFullScreenEvent[] = "leftContentFullScreen";
  // An application command of the desktop; its one argument is the command's name.
  static constexpr char kApplicationCommandEvent[] = "applicationCommand";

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

  // The module's registration (at start-up) and its initializer: the exports get `DesktopWindow`,
  // whose constructor function carries findById(id) and listAll().
  static void RegisterModule();
  static void InitializeModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> unused,
                               v8::Local<v8::Context> context);
  // The constructor entry of the class: refuses before the application is ready and with two or
  // more arguments; a single argument that is not a plain object counts as no options.
  static void ConstructFromScript(const v8::FunctionCallbackInfo<v8::Value>& info);
  // The live window of `id`, or null.
  static ScriptWindowObject* FromId(v8::Isolate* isolate, int32_t id);
  // The wrappers of every live window, by id.
  static std::vector<v8::Local<v8::Object>> ListAll(v8::Isolate* isolate);

  // The owned window; null only after the destructor took it.
  HostWindow* host_window() const { return host_window_.get(); }
  // The page view shown; null once it is gone.
  PageViewObject* page_view() const;
  // The live children by id.
  LiveObjectIdMap& child_registry() { return child_registry_; }

  // Members with logic of their own (the others forward straight to the HostWindow). Optional
  // arguments are read from `cursor` after the required ones; a missing one, or one of another
  // type, takes its default and is left unread.
  int32_t GetRegistryId() { return id(); }
  void TakeFocus() { host_window_->Focus(true); }
  void ReleaseFocus() { host_window_->Focus(false); }
  // Nothing while the window is modal.
  void RevealWithoutFocus();
  bool IsModal() { return host_window_->blocks_parent(); }
  void LockAspectRatio(double ratio, ArgumentCursor* cursor);         // [extraSize]
  void ShowPreview(const std::string& path, ArgumentCursor* cursor);  // [label]
  v8::Local<v8::Value> GetPageView(v8::Isolate* isolate);
  v8::Local<v8::Value> GetParentWindow(v8::Isolate* isolate);
  std::vector<v8::Local<v8::Object>> GetChildWindows(v8::Isolate* isolate);
  v8::Local<v8::Value> GetAttachedView(v8::Isolate* isolate);
  // A PageViewContainer is shown over the content; null, or anything else, detaches.
  void SetAttachedView(v8::Local<v8::Value> view);
  // The window's handle as 8 little-endian bytes, or null.
  v8::Local<v8::Value> GetNativeHandle(v8::Isolate* isolate);
  void SetFrameBounds(const WindowRect& bounds, ArgumentCursor* cursor);   // [animate]
  void SetClientBounds(const WindowRect& bounds, ArgumentCursor* cursor);  // [animate]
  // Negative components become 0.
  void SetFrameSize(int32_t width, int32_t height, ArgumentCursor* cursor);   // [animate]
  void SetClientSize(int32_t width, int32_t height, ArgumentCursor* cursor);  // [animate]
  void SetSmallestSize(int32_t width, int32_t height);
  void SetLargestSize(int32_t width, int32_t height);
  void SetFramePosition(int32_t x, int32_t y, ArgumentCursor* cursor);  // [animate]
  // (y[, x]): the window gets (x, y), x 0 by default.
  void SetOffsetHint(double y, ArgumentCursor* cursor);
  // (on[, level[, relativeLevel]]): throws kind B with the window's error text, if any.
  void SetTopmost(bool on, ArgumentCursor* cursor);
  void SetClickThrough(bool on, ArgumentCursor* cursor);             // [{forwardMoves}]
  void SetTaskbarProgress(double progress, ArgumentCursor* cursor);  // [{mode}]
  void SetOverlayImage(OptionalAppImage image, const std::string& description);
  // True when at most 7 buttons reached the taskbar; false for 8 or more.
  bool SetTaskbarButtons(ArgumentCursor* cursor);
  void AttachMenu(v8::Isolate* isolate, v8::Local<v8::Value> menu);
  void SetSurfaceStyle(ArgumentCursor* cursor);  // [style]
  void SetAccessoryItems(const std::vector<PersistentObjectRef>& items);
  void SetFallbackAccessoryItem(const PersistentObjectRef& item);
  bool AddMessageHook(uint32_t message, const TwoValueScriptCallback& callback);
  bool HasMessageHook(uint32_t message) { return message_hooks_.count(message) != 0; }
  void RemoveMessageHook(uint32_t message) { message_hooks_.erase(message); }
  void RemoveAllMessageHooks() { message_hooks_.clear(); }
  bool SetTaskbarPreviewClip(const WindowRect& clip);
  bool SetTaskbarPreviewTooltip(const std::string& text);
  void SetShellProperties(const ScriptDictionary& properties);
  void SetFrameIcon(AppImage* image);
  void CloseChildWindows();

  // Runs the callback hooked on `message`, if any, with two 8-byte buffers holding the
  // parameters' bytes.
  void DispatchHookedMessage(uint32_t message, uint64_t first, uint64_t second);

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
  void OnWindowMessage(uint32_t message, uint64_t first, uint64_t second) override {
    DispatchHookedMessage(message, first, second);
  }
  void OnAppCommand(const std::string& name) override;

 private:
  ScriptWindowObject();
  // Closes a window that is still open and posts the HostWindow's deletion.
  ~ScriptWindowObject() override;

  // The second step of construction, with the page view chosen.
  void Init(v8::Isolate* isolate, v8::Local<v8::Object> wrapper, const ScriptDictionary& options,
            v8::Local<v8::Object> page_wrapper);
  void EmitWindowEvent(const char* name);
  void RemoveFromParentRegistry();
  // Clears the owner link of the attached container's page view and drops the container.
  void DetachAttachedView();

  std::map<uint32_t, TwoValueScriptCallback> message_hooks_;
  v8::Global<v8::Value> attached_view_handle_;
  v8::Global<v8::Object> menu_handle_;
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
