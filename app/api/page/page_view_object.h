// PageViewObject: the native object behind one script page view: one hosted page in a partition,
// its loads and history, and the page's notifications as events on the view; and the "page_view"
// module that makes, finds and lists the views.
//
//   const { PageContent, create, fromId, listLivePageViews } = process._linkedBinding('page_view');
//   const view = create({ partition: 'persist:main' });   // view.id === 1 for the first view
//   view.on('load-finished', (event, url) => console.log(view.getTitle()));
//   view.navigate('http://127.0.0.1:8080/', { referrerLink: 'http://127.0.0.1:8080/from' });
//   fromId(view.id) === view;  fromId(0) === null;
//
// A view made from options owns its page through its PageHost (which owns the page's holder); the
// page's documents load through the partition's request context, so the partition's scheme
// handlers, request hooks and cookies apply to them. A view made for contents another holder owns
// (mode kRemote) owns nothing. When the contents go the view emits kDestroyedEvent, its wrapper
// stops reaching it (later members throw the holder error) and it is deleted in a later task.
// While it lives the view keeps its wrapper alive, so a page does not vanish because a script
// dropped its last reference. The registry ids count from 1 and are never reused.
//
// The page's channel messages arrive as events named by their channel, with their arguments; a
// waiting message's event is a ReplyEvent whose sendReply answers the page once. A channel named
// like one of the view's own events (IsViewEventName) is refused and logged, so a page cannot
// fake a load or a title: a waiting page gets the error reply. A payload that does not read
// leaves the view as it was (a waiting page gets the error reply). Main thread only.

#ifndef APP_API_PAGE_PAGE_VIEW_OBJECT_H_
#define APP_API_PAGE_PAGE_VIEW_OBJECT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/page/page_host.h"
#include "app/api/page/page_reply_target.h"
#include "app/api/page/session_zoom.h"
#include "base/memory/weak_link.h"
#include "base/values/value_list.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PartitionContext;

enum PageViewMode : int32_t {
  kPageViewBackground = 0,
  kPageViewWindow = 1,
  kPageViewService = 2,
  kPageViewRemote = 3,
  kPageViewSubview = 4,
  kPageViewOffscreen = 5,
};

// The mode's script text; an empty text for a value outside the modes.
std::string_view PageViewModeToText(int32_t mode);

class PageViewObject final : public RegisteredScriptObject<PageViewObject>,
                             private PageHost::Client,
                             private runtime_base::PageLoadObserver {
 public:
  static const ScriptClassTag kScriptClass;

  static constexpr char kModuleName[] = "page_view";
  static constexpr char kClassName[] = "PageContent";
  static constexpr char kCreateExport[] = "create";
  static constexpr char kFindExport[] = "fromId";
  static constexpr char kListExport[] = "listLivePageViews";

  // Construction options. The mode booleans are read in the order below; the first true wins.
  static constexpr char kSubviewOption[] = "subview";
  static constexpr char kBackgroundOption[] = "isBackgroundPage";
  static constexpr char kServiceOption[] = "isServicePage";
  static constexpr char kOffscreenOption[] = "offscreen";
  static constexpr char kKeptOption[] = "keepsProcessOnUnload";
  static constexpr char kEmbedderOption[] = "embedder";
  static constexpr char kInspectionOption[] = "canDebug";
  static constexpr char kPartitionObjectOption[] = "session";
  static constexpr char kPartitionNameOption[] = "partition";
  static constexpr char kTransparentOption[] = "transparent";

  // Load options of navigate().
  static constexpr char kReferrerOption[] = "referrerLink";
  static constexpr char kOverrideTextOption[] = "agentText";
  static constexpr char kExtraHeadersOption[] = "extraHeaders";

  // Events.
  static constexpr char kLoadStartEvent[] = "load-started";
  static constexpr char kLoadCommitEvent[] = "load-committed";
  static constexpr char kLoadFinishEvent[] = "load-finished";
  static constexpr char kLoadFailEvent[] = "loading-error";
  static constexpr char kTitleEvent[] = "title-changed";
  static constexpr char kProcessGoneEvent[] = "page-process-closed";
  static constexpr char kClosingEvent[] = "page-closing";
  static constexpr char kDestroyedEvent[] = "destroyed";

  // --- Loads with a body or a base URL: options of navigate(). ---
  // A list of upload records (app/api/page/upload_body_conversion.h): the page is asked for
  // with POST and that body.
  static constexpr char kBodyOption[] = "postBody";
  // For a data: URL, the URL its document takes as its own; given with a body, it wins and the
  // load is a plain one.
  static constexpr char kContentBaseOption[] = "baseUrlForContent";

  // True for the names of the view's own events, which a page's channel may not take.
  static bool IsViewEventName(std::string_view name);

  // The mode the options ask for.
  static int32_t ReadMode(const ScriptDictionary& options);

  // Makers: {wrapper, object}, both empty when no wrapper could be made (nothing registered).
  // From script options: the view makes and owns a new page in the chosen partition.
  static std::pair<v8::Local<v8::Object>, PageViewObject*> CreatePageViewObject(
      v8::Isolate* isolate, const ScriptDictionary& options);
  // A new window view over `contents`, which the caller hands over.
  static std::pair<v8::Local<v8::Object>, PageViewObject*> CreatePageViewObjectForContents(
      v8::Isolate* isolate, std::unique_ptr<runtime_base::HostedPageContents> contents,
      SessionContext* backend);
  // The view of `contents` (owned elsewhere): the one made for it, or a new one of mode kRemote.
  static std::pair<v8::Local<v8::Object>, PageViewObject*> GetOrCreatePageViewObject(
      v8::Isolate* isolate, runtime_base::HostedPageContents* contents);
  // The live view of `id`, or null.
  static PageViewObject* FindPageViewObject(v8::Isolate* isolate, int32_t id);

  // The module.
  static void RegisterPageViewModule();
  static void InstallPageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context);
  static v8::Local<v8::FunctionTemplate> GetPageViewClassTemplate(v8::Isolate* isolate);

  ~PageViewObject() override;

  // The host's shutdown: no later task runs, so the page goes with its view at once.
  void DeleteForOwner() override;

  int32_t mode() const { return mode_; }
  bool kept_option() const { return kept_option_; }
  bool inspection_enabled() const { return inspection_enabled_; }
  PageViewObject* embedder() const { return embedder_; }
  // The observed contents; null once they are gone.
  runtime_base::HostedPageContents* contents() const { return contents_; }
  // Null in mode kRemote.
  PageHost* host() const { return host_.get(); }

  // Members.
  double GetIdentity();
  int32_t GetProcessId();
  int32_t GetOsProcessId();
  bool Equals(PageViewObject* other);
  void LoadUrl(const runtime_base::ParsedUrl& url, ArgumentCursor* cursor);
  std::string GetUrl();
  std::u16string GetPageText();
  bool IsBusy();
  bool IsMainFrameBusy();
  bool IsWaiting();
  void Halt();
  void GoBack();
  void GoForward();
  void GoToOffset(int32_t offset);
  bool IsProcessGone();
  void SetOverrideText(const std::string& text);
  std::string GetOverrideText();
  int32_t GetRegistryId() { return id(); }
  v8::Local<v8::Value> GetPartition(v8::Isolate* isolate);

  // --- Context menus. ---
  // The page asks for its context menu: (event, the record of app/api/page/context_menu_records.h,
  // whose own menu items' clicks run the page's commands).
  static constexpr char kMenuRequestEvent[] = "menu-requested";

  // --- Zoom. ---
  // Construction option: a number above 0, the factor a page shows at when its host has no level
  // of its own.
  static constexpr char kZoomFactorOption[] = "zoomFactor";
  // The zoom record of the page, shared by its views; null once the contents are gone.
  PageZoomRecord* zoom_record() { return EnsurePageZoomRecord(contents_, nullptr); }

  // --- A page's requests that the application answers. ---
  // The live view whose page runs in the operating-system process `process_id`, or null.
  static PageViewObject* FindForPageProcess(v8::Isolate* isolate, int32_t process_id);

 private:
  PageViewObject(int32_t mode, runtime_base::HostedPageContents* observed);

  // Observes the contents, hands them to the host, wraps and registers; false (and the object
  // deleted) when no wrapper could be made.
  static std::pair<v8::Local<v8::Object>, PageViewObject*> Init(
      v8::Isolate* isolate, PageViewObject* object,
      std::unique_ptr<runtime_base::HostedPageContents> contents, SessionContext* backend);
  // Wraps, registers and tags the contents with the id; {} and the object deleted on failure.
  static std::pair<v8::Local<v8::Object>, PageViewObject*> Wrap(v8::Isolate* isolate,
                                                                PageViewObject* object);
  void Observe(runtime_base::HostedPageContents* contents);
  void StopObserving();
  // Emits kMenuRequestEvent; false (logged) for a record that does not read.
  bool OnContextMenuRequest(const runtime_base::HostMessage& message);
  // The page's zoom requests: answered with the level in force; false (the contents then sends
  // the error reply) for a payload that does not read or a level that is no finite number.
  bool OnZoomRequest(const runtime_base::HostMessage& message);
  // Reads the body and base-URL options into `load`; false (an argument error thrown) when the
  // body is given but does not read.
  static bool ReadContentOptions(ArgumentCursor* cursor, const ScriptDictionary& options,
                                 runtime_base::LoadOptions* load);
  // Emits the load-failure event with the code's own description.
  void EmitLoadFailure(const std::string& url, int net_error);

  // PageHost::Client: the page's channel messages, emitted under their channel's name with
  // their arguments; a waiting one gets a reply event that a listener answers through.
  bool OnHostMessage(const runtime_base::HostMessage& message) override;
  // False when the channel is refused (named like a view event); the reply is then dropped.
  bool EmitChannelMessage(const std::u16string& channel, const base::ValueList& arguments,
                          std::unique_ptr<runtime_base::HostMessage> reply);

  // runtime_base::PageLoadObserver.
  void OnContentsDestroyed() override;
  void DidStartLoading(const runtime_base::ParsedUrl& url) override;
  void DidCommitNavigation(const runtime_base::ParsedUrl& url) override;
  void DidFinishLoad(const runtime_base::ParsedUrl& url) override;
  void DidFailLoad(const runtime_base::ParsedUrl& url, int net_error) override;
  void TitleChanged(const std::u16string& title) override;
  void PageProcessGone(int exit_code) override;

  v8::Global<v8::Object> partition_;
  // The wrapper, kept strongly while the contents live.
  v8::Global<v8::Object> strong_wrapper_;
  std::unique_ptr<PageHost> host_;
  runtime_base::HostedPageContents* contents_ = nullptr;
  PageViewObject* embedder_ = nullptr;
  int32_t mode_;
  int32_t query_counter_ = 0;
  bool kept_option_ = true;
  bool inspection_enabled_ = true;
  bool process_gone_ = false;
  bool deleted_at_shutdown_ = false;
  std::string override_text_;
  // Declared after the contents pointer and before the weak links: reply events watch it.
  PageReplyTarget reply_target_{nullptr};
  base::WeakLinkIssuerFor<PageViewObject> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_VIEW_OBJECT_H_
