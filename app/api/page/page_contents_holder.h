// PageContentsHolder: the owner of one page contents and of the state of the page's separate
// inspection window (open, its docking mode and its bounds).
//
//   auto holder = std::make_unique<app::PageContentsHolder>(std::move(contents));
//   holder->contents()->navigator()->LoadUrl(url, {});
//   holder->OpenInspection("right");
//   holder.reset();                                   // the page is destroyed with its holder
//
// The inspection tools: ShowTools makes the front end's page (a second page contents in the
// inspected page's partition, loading FrontEndAddress), attaches it as the inspected page's
// inspection client (runtime_base/page/inspection_target_host.h) and shows it through the
// holder's view (front_end_view_interface.h), docked beside the page or in a window of its own;
// CloseTools hides it and destroys that page. The front end's page speaks to the holder on the
// page channel kFrontEndMessageChannel; the holder calls its functions back with script text on
// kFrontEndCallChannel. Opening the inspection window shows the tools in the mode asked for.
// Whoever shows a front end of its own may also hand its page to the holder (AttachFrontEnd),
// which tells the delegate; the commands sent to the front end are kept in order
// (front_end_commands). Main thread only; the holder owns the contents, the front end's page and
// the view; the delegate is not owned.

#ifndef APP_API_PAGE_PAGE_CONTENTS_HOLDER_H_
#define APP_API_PAGE_PAGE_CONTENTS_HOLDER_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/api/page/file_content_index.h"
#include "app/api/page/front_end_file_services.h"
#include "app/api/page/front_end_host.h"
#include "app/api/page/front_end_view_interface.h"
#include "app/services/inspection/front_end_channel.h"
#include "app/services/inspection/front_end_method_dispatch.h"
#include "app/services/inspection/inspection_front_end_settings.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/values/value.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/page/document_fetch.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/inspection_target_host.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

class PageContentsHolder {
 public:
  struct Bounds {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  // Takes `contents` (not null).
  explicit PageContentsHolder(std::unique_ptr<runtime_base::HostedPageContents> contents);
  PageContentsHolder(const PageContentsHolder&) = delete;
  PageContentsHolder& operator=(const PageContentsHolder&) = delete;
  ~PageContentsHolder();

  runtime_base::HostedPageContents* contents() const { return contents_.get(); }

  // The inspection window's state. Opening sets the dock state from a non-empty mode and shows
  // the tools (an open window changes only its mode); closing closes the tools.
  void OpenInspection(std::string mode);
  void CloseInspection();
  bool inspection_open() const { return inspection_open_; }
  const std::string& inspection_mode() const { return inspection_mode_; }
  // Points the window at the page's element under (x, y) (the page's pixels); the last point
  // asked for is kept. While the tools are attached to the page's inspection target, the page is
  // asked to show its front end that element (InspectionTargetHost::InspectElementAt).
  void InspectElement(uint32_t x, uint32_t y);
  std::pair<uint32_t, uint32_t> inspected_point() const { return inspected_point_; }
  // Whether the tools' front end has the focus (never without a view).
  bool IsFrontEndActive() const { return view_ != nullptr && view_->IsToolsFocused(); }
  // Points the window at another inspectable agent (runtime_base/page/debug_agents.h); the
  // last agent attached to is kept, and held, while the holder lives.
  // An open front end becomes that agent's client.
  void AttachToAgent(base::RefPtr<runtime_base::InspectableAgentEntry> agent);
  const base::RefPtr<runtime_base::InspectableAgentEntry>& attached_agent() const {
    return attached_agent_;
  }
  void SetInspectionBounds(const Bounds& bounds) { inspection_bounds_ = bounds; }
  const Bounds& inspection_bounds() const { return inspection_bounds_; }

  // The folders the inspection front end shows as its workspace: request A adds one (a folder
  // already there stays once), request B takes one out.
  void HolderRequestA(const std::u16string& folder);
  void HolderRequestB(const std::u16string& folder);
  const std::vector<std::u16string>& workspace_folders() const { return workspace_folders_; }

  // What the holder tells about itself and its front end. Every operation has a default.
  class Delegate {
   public:
    virtual void OnHolderNotice() {}
    virtual void OnFrontEndNotice() {}
    // The front end's page is there (GetFrontEndContents).
    virtual void OnFrontEndOpened() {}
    // The front end's page is about to go.
    virtual void OnFrontEndClosed() {}

   protected:
    virtual ~Delegate() = default;
  };
  // Null forgets the delegate; it must be forgotten before it goes.
  void SetDelegate(Delegate* delegate) { delegate_ = delegate; }
  Delegate* delegate() const { return delegate_; }
  // The front end's page (null while none is shown). Attaching replaces (and destroys) an earlier
  // one, telling the delegate it closed first; then the delegate hears the opening.
  void AttachFrontEnd(std::unique_ptr<runtime_base::HostedPageContents> front_end);
  // Tells the delegate the front end closed, then destroys its page. Nothing without one.
  void DetachFrontEnd();
  runtime_base::HostedPageContents* GetFrontEndContents() const { return front_end_.get(); }
  // A command to the front end: its name and argument, kept in the order sent.
  struct FrontEndCommand {
    std::string name;
    base::Value argument;
  };
  void SendFrontEndCommand(std::string name, base::Value argument) {
    front_end_commands_.push_back({std::move(name), std::move(argument)});
  }
  const std::vector<FrontEndCommand>& front_end_commands() const { return front_end_commands_; }

  // The page channels of the front end's page: its messages up, the host's script calls down.
  static constexpr char16_t kFrontEndMessageChannel[] = u"kiln-front-end";
  static constexpr char16_t kFrontEndCallChannel[] = u"kiln-front-end-call";
  // The background the front end's page shows.
  static constexpr uint32_t kToolsBackgroundColor = 0xFFE8ECF2;
  // The address of the front end's page; `can_dock` tells it whether it may dock.
  static std::string FrontEndAddress(bool can_dock);

  // Makes and loads the front end's page and shows the tools, docked unless the dock state is
  // the undocked one; with the page already there, only shows the tools.
  void ShowTools();
  // With a front end's page: hides the tools, detaches from the agent and destroys that page.
  void CloseTools();
  // False without a front end's page, else whether the view shows it.
  bool IsToolsViewShowing() const;
  // The tools' view (null when no view factory was installed when the holder was made).
  InspectionFrontEndViewInterface* view() const { return view_.get(); }
  // The tools window's bounds as stored (repaired and placed on the desktop's monitors), and
  // saving them (the view does so when its tools window closes).
  FrontEndRect StoredWindowBounds() const;
  void SaveWindowBounds(const FrontEndRect& bounds);
  // Calls the front end's functions (the file services call through it): each call goes to
  // CallClientFunction, and is kept.
  FrontEndHost* front_end_host() { return &front_end_host_; }
  // What the front end recorded (recordUserEvent): "kind:text", in order.
  const std::vector<std::string>& recorded_user_events() const { return recorded_user_events_; }

  // The front end's local files (null until the tools first show with a store).
  FrontEndFileServices* file_services() const { return file_services_.get(); }

  // The front end's side of the tools. Its page speaks JSON messages (front_end_channel.h)
  // that the holder answers through the script runner of whoever shows that page; protocol
  // messages the front end sends for the page's inspection agent go to the agent sink, and the
  // agent's replies come back through DispatchProtocolMessage. The tools' bounds, zoom and own
  // settings live in the partition's preference store, when one is given (not owned).
  using AgentSink = std::function<void(const std::string& message)>;
  void SetPreferences(PartitionPreferences* preferences);
  // Where the store comes from when the tools first show without one (the page's partition,
  // whose store is made on first use).
  using PreferencesSource = std::function<PartitionPreferences*()>;
  void SetPreferencesSource(PreferencesSource source) { preferences_source_ = std::move(source); }
  void SetFrontEndScriptRunner(FrontEndMessageRouter::ScriptRunner run_script);
  void SetAgentSink(AgentSink sink) { agent_sink_ = std::move(sink); }
  // Without a sink of their own, the front end's protocol messages go to the inspected page's
  // inspection target, whose replies come back through DispatchProtocolMessage.
  // Fetches a network resource for the front end (address already valid, extra headers, stream
  // id) and answers with {"statusCode", "headers"}. For an address that is no URL the front end
  // is answered {"statusCode": 404}. Without a loader of its own the holder fetches http and https
  // addresses through the front end's partition: the body goes to the front end as text on the
  // stream (receiveStreamData), then the answer with the status and the content type; a fetch
  // that fails, and any other scheme, answers 404. Closing the tools drops fetches under way.
  using ResourceLoader =
      std::function<void(const runtime_base::ParsedUrl& url, const std::string& headers,
                         int32_t stream_id, const FrontEndResponseCallback& respond)>;
  void SetResourceLoader(ResourceLoader loader) { resource_loader_ = std::move(loader); }
  // A message of the front end's page; false when it was malformed or ran nothing.
  bool HandleFrontEndMessage(std::string_view text) { return router_.HandleFrontEndMessage(text); }
  // A message of the inspection agent for the front end (once it has loaded).
  void DispatchProtocolMessage(std::string_view text) { router_.DispatchProtocolMessage(text); }
  void CallClientFunction(std::string_view name, const base::Value* first = nullptr,
                          const base::Value* second = nullptr, const base::Value* third = nullptr) {
    router_.CallClientFunction(name, first, second, third);
  }
  // "undock" keeps the tools in a window of their own (keeping the earlier side); any other
  // state allows docking on that side.
  void SetDockState(std::string state);
  bool can_dock() const { return can_dock_; }
  const std::string& dock_state() const { return dock_state_; }
  bool front_end_loaded() const { return router_.loaded(); }
  bool docked() const { return docked_; }
  // The page area the tools leave to the page, and whether the page is hidden.
  const FrontEndRect& contents_resizing() const { return contents_resizing_; }
  bool hide_inspected_page() const { return hide_inspected_page_; }
  // Null without a preference store.
  InspectionFrontEndSettings* settings() { return settings_.get(); }

 private:
  // The front end's requests, answered by the holder.
  class FrontEndRequests final : public FrontEndMessageDelegate {
   public:
    explicit FrontEndRequests(PageContentsHolder* holder) : holder_(holder) {}
    void LoadCompleted() override;
    void SetInspectedPageBounds(const FrontEndRect& rect) override;
    void SetIsDocked(const FrontEndResponseCallback& respond, bool docked) override;
    void SaveToFile(const std::string& url, const std::string& content, bool ask) override;
    void AppendToFile(const std::string& url, const std::string& content) override;
    void RequestFileFolders() override;
    void AddFileFolder(const std::string& path) override;
    void IndexPath(int32_t request_id, const std::string& path) override;
    void StopIndexing(int32_t request_id) override;
    void SearchInPath(int32_t request_id, const std::string& path,
                      const std::string& query) override;
    void LoadNetworkResource(const FrontEndResponseCallback& respond, const std::string& url,
                             const std::string& headers, int32_t stream_id) override;
    void RemoveFileFolder(const std::string& path) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ResetZoom() override;
    void SendProtocolMessage(const std::string& message) override;
    void RecordUserEvent(const FrontEndResponseCallback& respond, const std::string&,
                         const std::string&) override;
    void GetPreferences(const FrontEndResponseCallback& respond) override;
    void SetPreference(const std::string& name, const std::string& value) override;
    void RemovePreference(const std::string& name) override;
    void ClearPreferences() override;

   private:
    PageContentsHolder* holder_;
  };

  // The delegate of the front end's page: its channel messages, its close request.
  class FrontEndPageDelegate final : public runtime_base::PageContentsDelegate {
   public:
    explicit FrontEndPageDelegate(PageContentsHolder* holder) : holder_(holder) {}
    void CloseContents(runtime_base::HostedPageContents* contents) override;
    bool OnPageMessage(runtime_base::HostedPageContents* contents,
                       const runtime_base::HostMessage& message) override;

   private:
    PageContentsHolder* holder_;
  };

  // What the file services know of the front end's page.
  class FileServicesClient final : public FrontEndFileServices::Client {
   public:
    explicit FileServicesClient(PageContentsHolder* holder) : holder_(holder) {}
    std::string FrontEndOrigin() override;
    int32_t FrontEndProcessId() override;

   private:
    PageContentsHolder* holder_;
  };

  // The front end as the inspected page's inspection client.
  class AgentClient final : public runtime_base::InspectionClient {
   public:
    explicit AgentClient(PageContentsHolder* holder) : holder_(holder) {}
    void HandleProtocolMessage(runtime_base::InspectionTargetHost* host,
                               const std::string& message) override;
    void HandleTargetClosed(runtime_base::InspectionTargetHost* host, bool replaced) override;

   private:
    PageContentsHolder* holder_;
  };

  void RunFrontEndScript(const std::string& script);
  void StartFetch(const runtime_base::ParsedUrl& url, const std::string& headers, int32_t stream_id,
                  const FrontEndResponseCallback& respond);
  void OnFetchDone(uint64_t id, runtime_base::DocumentFetchResult result);
  void CancelFetches();
  void AttachAgentClient(base::RefPtr<runtime_base::InspectionTargetHost> target);
  void DetachAgentClient();

  std::unique_ptr<runtime_base::HostedPageContents> contents_;
  bool inspection_open_ = false;
  std::string inspection_mode_;
  Bounds inspection_bounds_;
  std::vector<std::u16string> workspace_folders_;
  std::pair<uint32_t, uint32_t> inspected_point_ = {0, 0};
  base::RefPtr<runtime_base::InspectableAgentEntry> attached_agent_;
  Delegate* delegate_ = nullptr;
  // Declared after the contents: the front end's page goes first.
  std::unique_ptr<runtime_base::HostedPageContents> front_end_;
  std::vector<FrontEndCommand> front_end_commands_;
  FrontEndRequests requests_{this};
  std::unique_ptr<FrontEndCommandTable> commands_ = FrontEndCommandTable::Create(&requests_);
  FrontEndMessageRouter router_{commands_.get(), nullptr};
  std::unique_ptr<InspectionFrontEndSettings> settings_;
  PreferencesSource preferences_source_;
  AgentSink agent_sink_;
  ResourceLoader resource_loader_;
  bool can_dock_ = true;
  bool docked_ = true;
  std::string dock_state_;
  FrontEndRect contents_resizing_;
  bool hide_inspected_page_ = false;
  FrontEndPageDelegate front_end_delegate_{this};
  AgentClient agent_client_{this};
  base::RefPtr<runtime_base::InspectionTargetHost> target_;
  // Whether the holder made the front end's page itself (ShowTools).
  bool owns_tools_page_ = false;
  FrontEndHost front_end_host_;
  std::vector<std::string> recorded_user_events_;
  // The front end's folders, saves and searches: made with the tools' store, on first show.
  PartitionPreferences* preferences_ = nullptr;
  FileServicesClient file_client_{this};
  std::unique_ptr<FileContentIndex> file_index_;
  std::unique_ptr<FrontEndFileServices> file_services_;
  // The front end's network fetches under way, by number.
  struct PendingFetch {
    base::RefPtr<runtime_base::DocumentFetch> fetch;
    FrontEndResponseCallback respond;
    int32_t stream_id = 0;
  };
  std::map<uint64_t, PendingFetch> pending_fetches_;
  uint64_t next_fetch_ = 1;
  // Declared last: the view shows the pages above, and goes first.
  std::unique_ptr<InspectionFrontEndViewInterface> view_;
  base::WeakLinkIssuerFor<PageContentsHolder> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_CONTENTS_HOLDER_H_
