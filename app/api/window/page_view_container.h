// PageViewContainerObject: the native object behind one script `PageViewContainer`: it owns one
// page view (made from the constructor's `pageOptions`) and the ContainerViewHost that places
// that view inside a window when a window attaches the container. And the "page_view_container"
// module that makes, finds and lists the containers.
//
//   const { PageViewContainer, findById, allContainers } =
//       process._linkedBinding('page_view_container');
//   const box = new PageViewContainer({ pageOptions: { partition: 'persist:main' } });
//   box.setPlacement({ x: 0, y: 0, width: 400, height: 300 });
//   box.setResizeBehaviour({ followWidth: true });     // widens and narrows with its window
//   box.setBackdropColor('#202020');
//   findById(box.containerId) === box;  box.pageView.navigate('http://127.0.0.1:8080/');
//   box.dispose();                                     // box.pageView hears 'beforeRelease'
//
// Construction throws (kind B) before the application is ready and when given more than one
// argument; a first argument that is not an object is ignored. Ids count from 1 and are never
// reused; findById takes 32-bit integers only (anything else throws the argument error) and
// answers null for an id whose container is gone.
//
// Lifetime: the object belongs to its wrapper; it dies when the wrapper is collected, when
// dispose() is called, or at the host's shutdown. Its destructor emits kReleaseEvent on the page
// view, asks the page view to let its page go in a later task on this thread (never inside the
// destructor; at the host's shutdown the page view's own deletion takes the page), takes its view
// out of a window still showing it, and deletes the view host. The page may go first (its view
// destroyed): the view host then forgets it and paints only its backdrop. A window shows the
// container through the attached-view access this module installs at registration
// (AttachedViewAccessFunctions). Main thread only.

#ifndef APP_API_WINDOW_PAGE_VIEW_CONTAINER_H_
#define APP_API_WINDOW_PAGE_VIEW_CONTAINER_H_

#include <stdint.h>

#include <memory>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/window/container_view_host.h"
#include "app/host/window_base.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/page_contents.h"

namespace app {

class HostWindow;
class PageViewObject;

class PageViewContainerObject final : public RegisteredScriptObject<PageViewContainerObject>,
                                      private runtime_base::PageContentsObserver {
 public:
  static const ScriptClassTag kScriptClass;

  static constexpr char kModuleName[] = "page_view_container";
  static constexpr char kClassName[] = "PageViewContainer";
  static constexpr char kFindExport[] = "findById";
  static constexpr char kListExport[] = "allContainers";

  // Constructor options; the page view's own options are read from kPageOptionsOption, which
  // gets kHostedOption set to true before the page view is made.
  static constexpr char kPageOptionsOption[] = "pageOptions";
  static constexpr char kHostedOption[] = "hostedInContainer";
  // Keys of setResizeBehaviour's options.
  static constexpr char kFollowWidthOption[] = "followWidth";
  static constexpr char kFollowHeightOption[] = "followHeight";
  // Emitted on the page view when its container goes.
  static constexpr char kReleaseEvent[] = "beforeRelease";

  static constexpr char kNotReadyMessage[] =
      "Cannot make a page-view container before the app is ready.";
  static constexpr char kTooManyArgumentsMessage[] =
      "A page-view container takes at most one options argument.";

  // Builds the container for `wrapper` (a fresh instance of the class template) from `options`:
  // makes the page view, its view host, and attaches the wrapper. Null, with nothing attached,
  // when no page view could be made; an exception of the options' accessors may then be pending.
  // Does not check the ready flag (the constructor callback does).
  static PageViewContainerObject* Create(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                                         const ScriptDictionary& options);

  // The mask setResizeBehaviour builds from its options: kWidthFollowsWindow for a boolean
  // true under kFollowWidthOption, kHeightFollowsWindow for one under kFollowHeightOption.
  static uint8_t ReadResizeMask(const ScriptDictionary& options);

  // The module.
  static void RegisterModule();
  static void InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context);
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // What a window needs of a container (the attached-view access): the view host of the live
  // container `value` (null for anything else), and the link between the container's page and
  // the window showing it (`window` null to clear it). The container also remembers the window,
  // so that going first it takes its view out of that window.
  static ContainerViewHost* FindViewHost(v8::Isolate* isolate, v8::Local<v8::Value> value);
  static void SetOwnerWindow(v8::Isolate* isolate, v8::Local<v8::Value> value, HostWindow* window);

  ~PageViewContainerObject() override;

  // The host's shutdown: the container goes at once and leaves its page to the page view's own
  // shutdown deletion (no later task runs).
  void DeleteForOwner() override;

  // The page view shown; null once it is gone.
  PageViewObject* page_view() const;
  ContainerViewHost* view_host() const { return view_host_.get(); }

  // Members (on the wrapper's prototype).
  void SetResizeBehaviour(const ScriptDictionary& options);
  void SetPlacement(ArgumentCursor* cursor);
  void SetBackdropColor(const std::string& color);
  v8::Local<v8::Value> GetPageView(v8::Isolate* isolate);
  int32_t GetContainerId() { return id(); }

 private:
  PageViewContainerObject();

  // PageContentsObserver: the page went before its container.
  void OnContentsDestroyed() override;
  void StopObservingContents();

  v8::Global<v8::Object> page_view_handle_;
  // The observed page; null once it is gone.
  runtime_base::PageContents* observed_contents_ = nullptr;
  std::unique_ptr<ContainerViewHost> view_host_;
  // The window the container was last attached to.
  base::WeakLink<WindowBase> owner_window_;
  bool deleted_at_shutdown_ = false;
};

}  // namespace app

#endif  // APP_API_WINDOW_PAGE_VIEW_CONTAINER_H_
