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
// leaves the view as it was (a waiting page gets the error reply).
//
// A subview (mode kPageViewSubview) owns an EmbeddedViewSizer: made with the view, bound to it and
// watching its page once the page is hosted, attached when the view is shown in another view
// (AttachToEmbedder), detached before the view or its embedder goes.
//
// The class's prototype gets its members from PageViewModule in a fixed order: the two members
// every script-exposed class has (destroy, isDestroyed), the methods, then the accessors, which
// have no setters. Main thread only.

#ifndef APP_API_PAGE_PAGE_VIEW_OBJECT_H_
#define APP_API_PAGE_PAGE_VIEW_OBJECT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/page/embedded_view_sizer.h"
#include "app/api/page/page_host.h"
#include "app/api/page/page_reply_target.h"
#include "app/api/page/page_zoom_record.h"
#include "app/api/page/session_zoom.h"
#include "app/host/window_base.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/values/value_list.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class OffscreenContentsView;
class PageViewObject;
class PartitionContext;
class WindowedFrameSubscription;
class ViewHost;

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

// Member results that reach scripts in a form of their own (bound_method_dispatch.h):
// a mode, as its text (PageViewModeToText);
struct PageViewModeResult {
  int32_t mode = 0;
};
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, PageViewModeResult value);
// a page contents, as the script object of its view (made when it has none), null for none.
struct PageContentsResult {
  runtime_base::HostedPageContents* contents = nullptr;
};
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, PageContentsResult value);

// A parameter naming the contents of a live page view: the view's wrapper, whose contents are
// still there. Anything else (another class's wrapper, a plain object, a view whose page went)
// refuses the call with the argument error.
struct PageContentsArgument {
  PageViewObject* view = nullptr;
  runtime_base::HostedPageContents* contents = nullptr;
};
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        PageContentsArgument* out);

// The path a script may grant a page's process: a file URL (no host but "localhost") whose
// unescaped path is absolute and has no ".." component. False, with `out` untouched, otherwise.
bool GrantablePathFromUrl(const runtime_base::ParsedUrl& url, base::FilePath* out);

class PageViewObject final : public RegisteredScriptObject<PageViewObject>,
                             private PageHost::Client,
                             private runtime_base::PageLoadObserver,
                             private runtime_base::PageContentsRequests,
                             private EmbedderView {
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
  // A frame the page drew reached the screen in a window showing the view: (event, the number of
  // the page's frames shown so far, 1 for the first).
  static constexpr char kFrameShownEvent[] = "frame-shown";

  // --- The page's requests and reports (runtime_base/page/page_contents_requests.h), answered
  // in app/api/page/page_view_delegate_calls.cc. Window-hosted views (modes kPageViewWindow and
  // kPageViewOffscreen) reach their hosting window while it lives. ---
  static constexpr char kLogReportEvent[] = "page-log-report";
  // What the pointer shows over the page changed (app/messages/page_indicator_record.h).
  static constexpr char kIndicatorEvent[] = "page-indicator";
  // A new window or a URL for another page: window-hosted views, then the others.
  static constexpr char kWindowOpenEvent[] = "window-open";
  static constexpr char kOpenAskedEvent[] = "open-asked";
  static constexpr char kLinkFollowedEvent[] = "link-followed";
  static constexpr char kContentsCreatedEvent[] = "page-contents-created";
  static constexpr char kContentsAttachedEvent[] = "contents-attached";
  static constexpr char kHintEvent[] = "hint";
  static constexpr char kCloseEvent[] = "exits";
  static constexpr char kSignalEEvent[] = "signal-e";
  static constexpr char kTextNoticeEvent[] = "page-text-noticed";
  static constexpr char kKeyBeforeEvent[] = "key-before-handled";
  static constexpr char kEnterFullScreenEvent[] = "enter-page-full-screen";
  static constexpr char kLeaveFullScreenEvent[] = "leave-page-full-screen";
  static constexpr char kWindowNoticeAEvent[] = "win-notice-a";
  static constexpr char kWindowNoticeBEvent[] = "win-note-b";
  static constexpr char kRecordAskedEvent[] = "record-asked";
  static constexpr char kRecordPartEvent[] = "record-part-applied";
  static constexpr char kQueryResultEvent[] = "query-results";
  // The keys of the query-result event's object.
  static constexpr char kQueryRequestKey[] = "requestNo";
  static constexpr char kQueryCountKey[] = "matched";
  static constexpr char kQueryAreaKey[] = "matchedBounds";
  static constexpr char kQueryOrdinalKey[] = "currentMatchNumber";
  static constexpr char kQueryFinalKey[] = "isLastReply";
  // True for the names above.
  static bool IsRequestEventName(std::string_view name);
  // True in modes kPageViewWindow and kPageViewOffscreen.
  bool IsWindowHosted() const;
  // The window showing the page while it lives; null otherwise (and in mode kPageViewRemote).
  WindowBase* HostingWindow() const;
  // The page's key record after the page: a subview with an embedder hands it to the embedder's
  // host; otherwise Escape leaves the host's full screen, and the record goes on to the hosting
  // window unless the host stops keyboard records. True when the window used it.
  static bool HandleKeyboardEventDefault(PageHost* host, runtime_base::HostedPageContents* source,
                                         const runtime_base::KeyEventRecord& record);
  // The contents made for a page's new window (OnContentsCreated) that are watched until they go.
  static bool IsWatchedNewContents(runtime_base::HostedPageContents* contents);
  // runtime_base::PageContentsRequests.
  bool OnPageMessageReport(runtime_base::HostedPageContents* source, int32_t level,
                           const std::u16string& text, int32_t line,
                           const std::u16string& source_name, const std::u16string* stack) override;
  void OnNewWindowRequest(runtime_base::HostedPageContents* source,
                          const runtime_base::ParsedUrl& url, const std::string& name,
                          int32_t disposition, const std::vector<std::string>& features,
                          const base::ValueList* entries) override;
  runtime_base::HostedPageContents* OnOpenUrlRequest(
      runtime_base::HostedPageContents* source,
      const runtime_base::OpenUrlRequest& request) override;
  void OnContentsCreated(runtime_base::HostedPageContents* source,
                         std::unique_ptr<runtime_base::HostedPageContents> created,
                         const std::string& frame_name, const std::string& target_url) override;
  void OnContentsAdded(runtime_base::HostedPageContents* source,
                       runtime_base::HostedPageContents* added, int32_t disposition,
                       const runtime_base::HostRect& area, bool user_gesture) override;
  bool ShouldPassThrough(runtime_base::HostedPageContents* source, bool asked, bool* out) override;
  bool OnTextAndRect(runtime_base::HostedPageContents* source, const std::u16string& text,
                     const runtime_base::HostRect& area) override;
  void OnCloseRequest(runtime_base::HostedPageContents* source) override;
  void OnPageSignalE(runtime_base::HostedPageContents* source) override;
  bool OnTextNotice(runtime_base::HostedPageContents* source, const std::u16string& text) override;
  bool IsDefaultMode(runtime_base::HostedPageContents* source) override;
  bool HandleKeyboardEvent(runtime_base::HostedPageContents* source,
                           const runtime_base::KeyEventRecord& record) override;
  int32_t PreHandleKeyboardEvent(runtime_base::HostedPageContents* source,
                                 const runtime_base::KeyEventRecord& record) override;
  void RequestFullScreen(runtime_base::HostedPageContents* source,
                         int32_t frame_routing_id) override;
  void LeaveFullScreen(runtime_base::HostedPageContents* source) override;
  void OnWindowNoticeA(runtime_base::HostedPageContents* source, int32_t value) override;
  void OnWindowNoticeB(runtime_base::HostedPageContents* source, int32_t value) override;
  bool OnPageRecordRequest(runtime_base::HostedPageContents* source,
                           runtime_base::PageRecordRequest request) override;
  bool OnNavigatorCommandRequest(runtime_base::HostedPageContents* source, int32_t offset) override;
  void OnPermissionRequestA(runtime_base::HostedPageContents* source,
                            const runtime_base::ParsedUrl& requesting_url,
                            base::Callback<void(bool)> answer) override;
  void OnPermissionRequestB(runtime_base::HostedPageContents* source) override;
  void OnTextQueryResult(runtime_base::HostedPageContents* source, int32_t request_number,
                         int32_t count, const runtime_base::HostRect& area, int32_t ordinal,
                         bool final) override;
  int32_t GetOffscreenWindowInfo(runtime_base::HostedPageContents* source) override;
  // The window showing the page answers its rectangle and takes its moves and resizes; the
  // script dialogs are the page dialogs of app/api/page/page_dialogs.h, owned by that window.
  // Without a window the rectangle is unknown and moves do nothing; dialogs show without owner.
  bool GetHostWindowRect(runtime_base::HostedPageContents* source,
                         runtime_base::HostRect* rect) override;
  void SetHostWindowRect(runtime_base::HostedPageContents* source,
                         const runtime_base::HostRect& rect) override;
  void RunScriptDialog(runtime_base::HostedPageContents* source, int32_t kind,
                       const std::u16string& message, const std::u16string& default_value,
                       base::Callback<void(bool, std::u16string)> reply) override;
  // The screen of the window showing the page: the desktop monitor the window is on (nearest to
  // it), the primary one without a window; its sizes in CSS pixels at the monitor's scale.
  bool GetHostScreen(runtime_base::HostedPageContents* source,
                     runtime_base::ScreenInfo* screen) override;
  // A download link the page followed starts an item of the session as downloadURL does (the
  // session's download target chooser decides where it goes), with the page's suggested name.
  void OnPageDownloadRequest(runtime_base::HostedPageContents* source,
                             const runtime_base::ParsedUrl& url,
                             const std::string& suggested_name) override;
  // The window that shows `source`'s page, or null.
  WindowBase* WindowShowing(runtime_base::HostedPageContents* source) const;
  // PageHost::Client: this view answers its page's requests.
  runtime_base::PageContentsRequests* GetRequests() override { return this; }
  // --- End of the page's requests and reports. ---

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
  // The wrapper of the live view whose page runs in the page process `child_process_id` (the
  // process's id among this process's children); empty when none does.
  static v8::Local<v8::Object> FindPageViewObjectByProcess(v8::Isolate* isolate,
                                                           int32_t child_process_id);
  // The mode of the view made for `page`, recorded on the page before its first process launched
  // (so also while no view object is bound to it yet); -1 for a null page or one no view was made
  // for.
  static int32_t RecordedViewMode(const runtime_base::HostedPage* page);

  // The module.
  static void RegisterPageViewModule();
  static void InstallPageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context);
  static v8::Local<v8::FunctionTemplate> GetPageViewClassTemplate(v8::Isolate* isolate);
  // Fills the class template: its name, then the prototype's members in the class's fixed order
  // (the two common members, the methods, the accessors). Once per isolate, from the getter above.
  static void PageViewModule(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> tmpl);

  ~PageViewObject() override;

  // The host's shutdown: no later task runs, so the page goes with its view at once.
  void DeleteForOwner() override;

  int32_t mode() const { return mode_; }
  bool kept_option() const { return kept_option_; }
  bool inspection_enabled() const { return inspection_enabled_; }
  PageViewObject* embedder() const { return embedder_.get(); }
  // The sizer of a mode-kPageViewSubview view; null in the other modes.
  EmbeddedViewSizer* sizer() const { return sizer_.get(); }
  // Shows this mode-kPageViewSubview view in `embedder`: the sizer attaches (the view takes the
  // sizer's preferred size, then the attach event, and its zoom follows the embedder's). False,
  // with nothing changed, without a sizer, for itself, or for an embedder whose page is gone.
  bool AttachToEmbedder(PageViewObject* embedder, bool size_from_embedder);
  // The observed contents; null once they are gone.
  runtime_base::HostedPageContents* contents() const { return contents_; }
  // Null in mode kRemote.
  PageHost* host() const { return host_.get(); }

  // Members.
  int64_t GetIdentity();
  int32_t GetProcessId();
  int32_t GetOsProcessId();
  bool Equals(PageViewObject* other);
  void LoadUrl(const runtime_base::ParsedUrl& url, ArgumentCursor* cursor);
  // Hands the URL to the item manager of the page's session (nothing for a view without one).
  void StartItem(const runtime_base::ParsedUrl& url);
  // Starts an item of the session for `url` under the name suggested (empty: none), owned by
  // `window` (may be null).
  void StartSessionItem(const runtime_base::ParsedUrl& url, const std::string& suggested_name,
                        WindowBase* window);
  runtime_base::ParsedUrl GetUrl();
  std::u16string GetPageText();
  bool IsBusy();
  bool IsMainFrameBusy();
  bool IsWaiting();
  void Halt();
  void GoBack();
  void GoForward();
  void GoToOffset(int32_t offset);
  bool IsProcessGone();
  // Further arguments are read by nobody yet and ignored.
  void SetOverrideText(const std::string& text, ArgumentCursor* cursor);
  std::string GetOverrideText();
  // Kept so that older scripts calling it keep working: takes any arguments and does nothing.
  void DoNothing() {}
  // Lets the page's process read the file the URL names (GrantablePathFromUrl); any other URL
  // throws the argument error and grants nothing. Nothing without contents.
  void GrantPathToProcess(const runtime_base::ParsedUrl& url);
  int32_t GetRegistryId() { return id(); }
  v8::Local<v8::Value> GetPartition(v8::Isolate* isolate);

  // Input injection and the command, query and messaging members.
  static constexpr char kSkipInWindowKey[] = "skipTheWindow";
  static constexpr char kInvalidInputEventMessage[] = "Invalid input event.";
  static constexpr char kQueryOnwardsKey[] = "onwards";
  static constexpr char kQueryExactCaseKey[] = "exactCase";
  static constexpr char kQueryRepeatedKey[] = "repeated";
  static constexpr char kQueryWordHeadsKey[] = "wordHeads";
  static constexpr char kQueryInnerCapitalsKey[] = "capitalsInsideStartWords";
  static constexpr char kEmptyQueryMessage[] = "A search needs a text that is not empty";
  static constexpr char kEmptyHolderTextMessage[] = "The text is missing.";
  static constexpr char kUnnumberedRequestMessage[] =
      "A page request needs an integer request_number.";
  static constexpr char kNoStorageServiceMessage[] = "The page has no storage service.";
  static constexpr char kPageRequestFailedMessage[] = "The page could not answer the request.";
  static constexpr char kUngrantablePathMessage[] =
      "Only a file URL of an absolute path without '..' steps can be granted.";
  void SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> description);
  void SetBlockKeysForwarding(bool block);
  void SetFlagD(bool muted);
  bool GetFlagE();
  void RunEditCommand(runtime_base::PageEditCommand command);
  template <runtime_base::PageEditCommand command>
  void EditCommand() {
    RunEditCommand(command);
  }
  void TextCommandA(const std::u16string& text);
  void TextCommandB(const std::u16string& text);
  // The search's request number (also when it fails to start: the number is used up).
  double StartTextQuery(ArgumentCursor* cursor);
  void StopTextQuery(v8::Isolate* isolate, const std::string& keyword);
  void CommandF();
  bool CheckViewCapability();
  void SetFlagG(bool inactive);
  bool SendToPage(v8::Isolate* isolate, bool all_frames, const std::u16string& channel,
                  v8::Local<v8::Value> arguments);
  void QueryStorage(const base::RefPtr<ScriptFunctionHolder>& callback);
  void CallStorage(const base::RefPtr<ScriptFunctionHolder>& callback);
  void SendPageRequest(v8::Isolate* isolate, v8::Local<v8::Value> request,
                       const base::RefPtr<ScriptFunctionHolder>& callback);
  void ForwardHolderText(v8::Isolate* isolate, v8::Local<v8::Value> text, bool request_a);
  void ForwardHolderTextA(v8::Isolate* isolate, v8::Local<v8::Value> text) {
    ForwardHolderText(isolate, text, true);
  }
  void ForwardHolderTextB(v8::Isolate* isolate, v8::Local<v8::Value> text) {
    ForwardHolderText(isolate, text, false);
  }
  void FrameCommand(int32_t first, int32_t second);
  // The page's answer to a page request (0x200139 or 0x20013d): the request's callback runs with
  // (null, the document's bytes) or (an error, null). False when the message does not read.
  bool OnPageRequestAnswer(const runtime_base::HostMessage& message);
  // The page's answer to a text search (TextQueryResultMessage), told as OnTextQueryResult. False
  // when the message does not read or names a search this view did not start.
  bool OnTextQueryAnswer(const runtime_base::HostMessage& message);
  // Inspection-window, capture, frame, painting, drag, save and zoom members.
  static constexpr char kInspectionDockOption[] = "dock";
  // The mode text of a window of its own; also the key of the boolean option asking for it.
  static constexpr char kInspectionUndockedMode[] = "undock";
  static constexpr char kDragFilesKey[] = "files";
  static constexpr char kDragFileKey[] = "file";
  static constexpr char kDragIconKey[] = "icon";
  static constexpr char kDragNoIconMessage[] = "An icon image is required.";
  static constexpr char kDragNoFileMessage[] = "At least one file path is needed for a drag.";
  static constexpr char kSaveRefusedPathMessage[] =
      "The save path must be absolute and have no '..' component.";
  // Scale factors of the display at or below this are captured at the area's own size.
  static constexpr float kCaptureScaleThreshold = 1.0f;
  static constexpr int32_t kDefaultFrameRate = 60;
  // The mode text an inspection window opens with: the fixed text in mode kPageViewSubview or
  // without a hosting window; otherwise from a single options object (a text under
  // kInspectionDockOption, else the fixed text when the boolean kInspectionUndockedMode is true),
  // and empty when no option says.
  static std::string InspectionModeText(v8::Isolate* isolate, bool fixed,
                                        const ArgumentCursor& cursor);
  bool InspectionAllowed() const { return mode_ != kPageViewRemote; }
  bool InspectionUsable() const { return InspectionAllowed() && inspection_enabled_; }
  void OpenInspectionWindow(ArgumentCursor* cursor);
  void CloseInspectionWindow();
  bool IsInspectionWindowOpen();
  bool IsInspectionWindowActive();
  void ToggleInspectionWindow();
  // Hand the page an input event (the script form of pushInputEvent; an invalid one throws the
  // invalid-event error, kind B, and sends nothing) or the stop signal, as the inspection window
  // does. Nothing in mode kPageViewRemote or without contents.
  void DispatchInspectorInput(v8::Isolate* isolate, v8::Local<v8::Value> description);
  void SendInspectorStop();
  void InspectAt(int32_t x, int32_t y);
  // Opens the inspection window (as opening without arguments does) on the first inspectable
  // agent of the service kind (runtime_base/page/debug_agents.h); nothing when no agent of
  // that kind is listed, or when inspection is not usable.
  void InspectFixedKindAgent();
  bool SavePage(const std::u16string& path, const std::string& format, ArgumentCursor* cursor);
  void SubscribeFrames(ArgumentCursor* cursor);
  // Ends the frame subscription: no frame reaches its callback after this. Nothing without one.
  void EndFrameSubscription();
  void StartDrag(const ScriptDictionary& options);
  bool IsSubview() { return mode_ == kPageViewSubview; }
  bool IsOffscreen() { return mode_ == kPageViewOffscreen; }
  void StartPainting();
  void StopPainting();
  bool IsPainting();
  void SetFrameRate(int32_t rate);
  int32_t GetFrameRate();
  void Repaint();
  // The off-screen view of a mode-kPageViewOffscreen view's page; null in other modes or once
  // the page is gone.
  OffscreenContentsView* offscreen_view() const;
  // A frame the off-screen view painted: emitted as kOffscreenFrameEvent in a later task (a
  // listener may close the page), with a copy of the pixels.
  void OnOffscreenPaint(const gfx2d::IntRect& damage, const gfx2d::Bitmap& bitmap);
  void CapturePage(ArgumentCursor* cursor);
  // Output of the page (page_output_driver.h). Options: kOutputDirectKey (output without asking
  // the user), kOutputBackgroundsKey (draw backgrounds), both booleans taken only as ones, and
  // kOutputTargetKey (the target's name; empty or missing: the primary target).
  static constexpr char kOutputDirectKey[] = "direct";
  static constexpr char kOutputBackgroundsKey[] = "withBackgrounds";
  static constexpr char kOutputTargetKey[] = "targetName";
  struct OutputOptions {
    bool direct = false;
    bool with_backgrounds = false;
    std::u16string target;
  };
  // With options (an object that is not a function; anything else throws the argument error)
  // and, as a second of exactly two arguments, a function that becomes the completion of this
  // and later outputs of the page (anything else there throws the argument error); then starts
  // the output through the contents' output driver. Nothing without one.
  void OutputPage(ArgumentCursor* cursor);
  // The output targets, each as an object of the kTarget* keys (OutputTargetToScript).
  static constexpr char kTargetNameKey[] = "name";
  static constexpr char kTargetDisplayTextKey[] = "displayText";
  static constexpr char kTargetStatusKey[] = "status";
  static constexpr char kTargetPrimaryKey[] = "isPrimary";
  static constexpr char kTargetDetailsKey[] = "details";
  v8::Local<v8::Value> ListOutputTargets(v8::Isolate* isolate);
  // What a capture copies of a view of `view_width` x `view_height` shown at `scale`: the area
  // (a zero width or height takes the view's size from the requested origin; x + width and
  // y + height cut to stay within 32 bits) and the image size (the area's size, scaled when
  // `scale` is above kCaptureScaleThreshold).
  struct CaptureGeometry {
    GeometryRect area;
    GeometrySize size;
  };
  static CaptureGeometry ComputeCaptureGeometry(GeometryRect requested, int32_t view_width,
                                                int32_t view_height, double scale);
  // Sizing of a mode-kPageViewSubview view, kept by its sizer. Options: kAutoSizeOption (a boolean,
  // taken only as one), kMinSizeOption, kMaxSizeOption and kNormalSizeOption (sizes).
  static constexpr char kAutoSizeOption[] = "autoFitContent";
  static constexpr char kMinSizeOption[] = "min";
  static constexpr char kMaxSizeOption[] = "max";
  static constexpr char kNormalSizeOption[] = "normal";
  using SizeOptions = EmbeddedSizeOptions;
  static SizeOptions ReadSizeOptions(const ScriptDictionary& options);
  // Applies the options through the sizer (nothing for a view without one) and resizes the
  // page's view to the size it answers.
  void ApplySizeOptions(const ScriptDictionary& options);
  // Captures and frames larger than this many pixels, or of a view larger than this, answer an
  // empty image rather than exhaust memory.
  static constexpr int64_t kMaxCapturePixels = int64_t{1} << 26;
  void SetZoomLevel(double level);
  double GetZoomLevel();
  void SetZoomFactor(double factor);
  double GetZoomFactor();
  std::string GetModeText() { return std::string(PageViewModeToText(mode_)); }

  // --- Preferences, the hosting window, and the stored objects. ---
  // The page's creation options and the preferences worked out from them
  // (page_preference_record.h) as script objects; undefined when the page has no record.
  v8::Local<v8::Value> GetPreferenceOptions(v8::Isolate* isolate);
  v8::Local<v8::Value> GetDerivedPreferences(v8::Isolate* isolate);
  // The script object of the top-level window showing the page; undefined while none does (also
  // once that window has closed, or when no window finder is installed).
  v8::Local<v8::Value> GetHostingWindowObject(v8::Isolate* isolate);
  // Shows this page in the window that shows `other`'s page (a page view; null or undefined does
  // nothing, anything else throws the argument error). A page whose window is gone, or that no
  // window shows, leaves the link as it was.
  void LinkToWindowOf(v8::Isolate* isolate, v8::Local<v8::Value> other);
  // An 8-byte buffer holding the handle (native byte order) of the desktop window showing the
  // page; 0 while none does.
  v8::Local<v8::Value> GetNativeWindowHandle(v8::Isolate* isolate);
  // The page's preference text. Setting a different text stores it and pushes it to the page
  // (PreferenceTextMessage); the same text pushes nothing.
  void SetPreferenceText(const std::string& text);
  std::string GetPreferenceText();
  // The view of the page that embeds this one (null without one, or once that view is gone).
  PageContentsResult GetEmbedderView();
  // The view of the inspection window's own page; undefined while there is none.
  v8::Local<v8::Value> GetInspectionContents(v8::Isolate* isolate);
  // A plain object kept for the view's scripts: made on the first read, the same object after.
  v8::Local<v8::Value> GetContentsRecordObject(v8::Isolate* isolate);
  // The inspector module's maker of a connection to the inspection target of `contents` (an
  // empty handle when none can be made), installed at start-up; null removes it.
  using InspectorConnectionMaker =
      v8::Local<v8::Object> (*)(v8::Isolate* isolate, runtime_base::HostedPageContents* contents);
  static void SetInspectorConnectionMaker(InspectorConnectionMaker maker);
  // The view's inspector connection: made on the first read, the same object after; undefined
  // while no maker is installed or the view shows no page.
  v8::Local<v8::Value> GetInspectorConnection(v8::Isolate* isolate);
  // The window module's lookup from a window to its script object (empty for none), installed at
  // start-up; null removes it.
  using HostWindowObjectFinder = v8::Local<v8::Object> (*)(v8::Isolate* isolate,
                                                           WindowBase* window);
  static void SetHostWindowObjectFinder(HostWindowObjectFinder finder);
  static constexpr char kNotAPageViewMessage[] = "The argument is not a page view.";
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

  // --- What the page's contents, its holder and its off-screen frames tell the view. ---
  // Events (app/api/page/page_view_notices.cc has what each carries).
  static constexpr char kStatusEvent[] = "stat-ok";
  static constexpr char kServiceRecordEvent[] = "service-record";
  static constexpr char kSignalAEvent[] = "page-signal-a-arrived";
  static constexpr char kSignalBEvent[] = "signal-b-hit";
  static constexpr char kSignalCEvent[] = "page-signal-c-hit";
  static constexpr char kSignalDEvent[] = "page-signal-d-on";
  static constexpr char kColorEvent[] = "page-color-was-changed";
  static constexpr char kTopFrameEvent[] = "top-frame";
  static constexpr char kFrameDoneEvent[] = "frame-document-loaded";
  static constexpr char kMainDocumentEvent[] = "document-loaded";
  static constexpr char kNavigationAEvent[] = "frame-navigation-started";
  static constexpr char kNavigationBEvent[] = "frame-navigation-changed";
  static constexpr char kSamePageEvent[] = "same-page-navigation";
  static constexpr char kUrlReportedEvent[] = "url-reported";
  static constexpr char kNavigationDoneEvent[] = "frame-navigation-finished";
  static constexpr char kFrameTextEvent[] = "frame-text-changed";
  static constexpr char kUrlListEvent[] = "page-links-collected";
  static constexpr char kRecordFlagsEvent[] = "frame-record-flags-stated";
  static constexpr char kHolderNoticeEvent[] = "holder-notice-raised";
  static constexpr char kFrontEndNoticeEvent[] = "examiner-notices";
  static constexpr char kFrontEndOpenedEvent[] = "examiner-opened";
  static constexpr char kFrontEndClosedEvent[] = "examiner-closed";
  static constexpr char kOffscreenFrameEvent[] = "paint";
  // The command that tells a newly opened front end which view it examines (with the view's id).
  static constexpr char kFrontEndViewCommand[] = "setExaminedPageViewIdentifier";
  // True for the names above.
  static bool IsNoticeEventName(std::string_view name);
  // runtime_base::PageLoadObserver: the contents' notices beyond the loads. Public, so that
  // whatever stands in for the page engine may report them as the engine does.
  void OnStatusCode(int32_t status) override;
  void OnServiceRecord(const std::u16string& first, const std::u16string& second) override;
  void OnPageSignalA() override;
  void OnPageSignalB() override;
  void OnPageSignalC() override;
  void OnPageSignalD() override;
  void OnPageColorChanged(uint32_t color) override;
  void OnTopFrameNotice(const runtime_base::ContentsFrame* frame,
                        const runtime_base::ParsedUrl& url) override;
  void OnFrameDone(const runtime_base::ContentsFrame* frame,
                   const runtime_base::ParsedUrl& url) override;
  void OnFrameLoadFailed(const runtime_base::ContentsFrame* frame,
                         const runtime_base::ParsedUrl& url, int32_t code,
                         const std::u16string& description) override;
  void OnFrameRecordA(const runtime_base::FrameNavigationRecord& record) override;
  void OnFrameRecordB(const runtime_base::FrameNavigationRecord& record) override;
  void OnFrameRecordDone(const runtime_base::FrameNavigationRecord& record) override;
  void OnFrameText(const runtime_base::ContentsFrame* frame, int32_t value) override;
  void OnUrlList(const std::vector<runtime_base::UrlListEntry>& entries) override;
  void OnFrameRecordFlags(const runtime_base::FrameNavigationRecord& record) override;
  // The holder's notices (PageContentsHolder::Delegate, installed for the held page by
  // InstallContentsNotices).
  void OnHolderNotice();
  void OnFrontEndNotice();
  // The front end's page gets its view (kept as the inspection contents), the front end is told
  // this view's id (kFrontEndViewCommand), the front end's page is shown in this page's window
  // while that window lives, then the event.
  void OnFrontEndOpened();
  // The inspection contents are let go, then the event.
  void OnFrontEndClosed();
  // An off-screen frame of the view: the area it covers and its pixels.
  void OnOffscreenFrame(GeometryRect area, const gfx2d::Bitmap& bitmap);
  // Makes this view the delegate of its host's holder, and an off-screen view the receiver of its
  // page's frames, for as long as the contents live.
  void InstallContentsNotices();
  // Gives a mode-kPageViewOffscreen view's contents their off-screen view.
  void InstallOffscreenView();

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
  // Resizes the page's view; a change of size is told to the sizer.
  void ResizeView(GeometrySize size);
  // EmbedderView: what the sizers of views shown in this one ask of it.
  PageZoomRecord* GetZoomRecord() override;
  ViewSize GetEmbeddedAreaSize() override;
  void AddEmbedded(EmbeddedViewSizer* sizer) override { embedded_.push_back(sizer); }
  void RemoveEmbedded(EmbeddedViewSizer* sizer) override { std::erase(embedded_, sizer); }
  void DetachEmbedded();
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
  // their arguments; a waiting one gets a reply event that a listener answers through. Its
  // pointer indicator becomes kIndicatorEvent (reported unhandled, as every kind outside class
  // 0x2b is); the suggestion messages of any of its frames go to OnFrameMessageReceived.
  bool OnHostMessage(const runtime_base::HostMessage& message) override;
  // The messages that name their sending frame: a frame's suggestions are shown (handled, and
  // reported unhandled) or hidden (reported handled) by the window the contents' attachment
  // names while it lives; without an attachment nothing is handled. A payload that does not read
  // is dropped with a log line.
  bool OnFrameMessageReceived(const runtime_base::HostMessage& message,
                              runtime_base::HostedFrame* frame);
  // Emits kIndicatorEvent: (kind text) or, for the page's own image, (kind text, image, scale,
  // {width, height}, {x, y}).
  void OnPageIndicator(const runtime_base::HostMessage& message);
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
  void OnFrameShown(int64_t frames_shown) override;

  v8::Global<v8::Object> partition_;
  // The inspection window's page view, once its front end reports one; the scripts' own object.
  v8::Global<v8::Object> inspection_contents_;
  v8::Global<v8::Object> contents_record_object_;
  // The connection GetInspectorConnection made; kept strongly, like the view's other objects.
  v8::Global<v8::Object> inspector_connection_;
  void SubscribeOffscreenFrames(base::RefPtr<ScriptFunctionHolder> callback, bool only_repainted);
  void EndOffscreenFrameSubscription();

  // The wrapper, kept strongly while the contents live.
  v8::Global<v8::Object> strong_wrapper_;
  std::unique_ptr<PageHost> host_;
  runtime_base::HostedPageContents* contents_ = nullptr;
  // The embedding view, reached weakly: it may go first.
  base::WeakLink<PageViewObject> embedder_;
  int32_t mode_;
  int32_t query_counter_ = 0;
  bool kept_option_ = true;
  bool inspection_enabled_ = true;
  bool process_gone_ = false;
  bool deleted_at_shutdown_ = false;
  std::string override_text_;
  // The frame subscription of a view that is not off-screen (a new one replaces the last); an
  // off-screen view's subscriber is its page's. It goes before the contents do.
  std::unique_ptr<WindowedFrameSubscription> windowed_frames_;
  // A mode-kPageViewSubview view's sizer, made with the view; and the sizers of the views shown
  // in this one, which it detaches before it or its zoom record goes.
  std::unique_ptr<EmbeddedViewSizer> sizer_;
  std::vector<EmbeddedViewSizer*> embedded_;
  // Declared after the contents pointer and before the weak links: reply events watch it.
  PageReplyTarget reply_target_{nullptr};
  base::WeakLinkIssuerFor<PageViewObject> weak_links_{this};
};

// The output options of `value`; false (`out` untouched) when it is no object or a function.
bool ReadOutputOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                       PageViewObject::OutputOptions* out);
struct OutputTarget;
// An output target as a script object of PageViewObject's kTarget* keys.
v8::Local<v8::Object> OutputTargetToScript(v8::Isolate* isolate, const OutputTarget& target);

// A text search's options from an options object; false (the options untouched) for the empty
// view.
bool ReadTextQueryOptions(const ScriptDictionary& options, runtime_base::TextQueryOptions* out);

// Hands the script's input event description to `view` as a mouse, wheel or key record; an
// invalid description throws the invalid-event error (kind B), routes nothing and answers false.
bool RouteScriptInputEvent(v8::Isolate* isolate, runtime_base::RecordedPageInput* view,
                           v8::Local<v8::Value> description);
// The same through an off-screen view's routing (overlays, popup, then the page).
bool RouteScriptInputEvent(v8::Isolate* isolate, ViewHost* view, v8::Local<v8::Value> description);

// The inspection window's input message to the page of `routing_id` for the script's input event
// description (InspectorInputMessage); an invalid description throws the invalid-event error
// (kind B) and answers null.
std::unique_ptr<runtime_base::HostMessage> MakeInspectorInputMessage(
    v8::Isolate* isolate, int32_t routing_id, v8::Local<v8::Value> description);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_VIEW_OBJECT_H_
