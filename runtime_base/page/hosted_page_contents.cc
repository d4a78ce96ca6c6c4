#include "runtime_base/page/hosted_page_contents.h"

#include <stdio.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/upload_data.h"
#include "runtime_base/page/internal_page_support.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/zoom_service.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/url/security_origin.h"

namespace runtime_base {

namespace {

// Header fields as a commit carries them: each name, then its value.
std::vector<std::string> HeaderFieldList(
    const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<std::string> list;
  list.reserve(fields.size() * 2);
  for (const auto& [name, value] : fields) {
    list.push_back(name);
    list.push_back(value);
  }
  return list;
}

bool IsPolicyWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The words of `text` between policy whitespace.
std::vector<std::string_view> PolicyWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsPolicyWhitespace(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsPolicyWhitespace(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// Whether one policy (one comma-separated part of a field) sandboxes its document without
// leaving it its origin. Only a directive's first occurrence counts, as in the page.
bool PolicySandboxesOrigin(std::string_view policy) {
  bool seen = false;
  size_t at = 0;
  while (at <= policy.size()) {
    size_t end = policy.find(';', at);
    if (end == std::string_view::npos) end = policy.size();
    std::vector<std::string_view> words = PolicyWords(policy.substr(at, end - at));
    at = end + 1;
    if (words.empty() || !base::EqualIgnoringAsciiCase(words[0], "sandbox") || seen) continue;
    seen = true;
    const bool keeps_origin = std::any_of(words.begin() + 1, words.end(), [](std::string_view w) {
      return base::EqualIgnoringAsciiCase(w, "allow-same-origin");
    });
    if (!keeps_origin) return true;
  }
  return false;
}

// The live contents by their agent entries' serials, for inspection clients that name a page by
// its entry. Main thread only; never destroyed.
std::map<uint64_t, HostedPageContents*>& ContentsByAgentSerial() {
  static auto* contents = new std::map<uint64_t, HostedPageContents*>();
  return *contents;
}

// The resource type of what a page's documents ask for by URL (frames and scripts alike, which the
// request does not tell apart: a type with no name of its own); its main document is the
// request's kMainFrameResourceType.
constexpr int32_t kSubframe = 1;
constexpr int32_t kSubresource = 5;

// Routing ids of frames, unique in the main process; 0 is never one.
int32_t NextRoutingId() {
  static int32_t next = 0;
  KILN_CHECK(next < kControlRoutingId - 1, "routing ids ran out");
  return ++next;
}

template <typename T>
void RemoveFrom(std::vector<T*>* list, T* item) {
  list->erase(std::remove(list->begin(), list->end(), item), list->end());
}

}  // namespace

// --- SizedPageView ---

void SizedPageView::Show(uint32_t background_color) {
  const bool new_frame = !visible_ || background_color_ != background_color;
  visible_ = true;
  background_color_ = background_color;
  if (new_frame) NotifyFrame();
}

void SizedPageView::Resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  NotifyFrame();
}

void SizedPageView::AddFrameObserver(FrameObserver* observer) {
  frame_observers_.push_back(observer);
}

void SizedPageView::RemoveFrameObserver(FrameObserver* observer) {
  frame_observers_.erase(std::remove(frame_observers_.begin(), frame_observers_.end(), observer),
                         frame_observers_.end());
}

void SizedPageView::AddPaintedFrameObserver(PaintedFrameObserver* observer) {
  painted_frame_observers_.push_back(observer);
}

void SizedPageView::RemovePaintedFrameObserver(PaintedFrameObserver* observer) {
  std::erase(painted_frame_observers_, observer);
}

void SizedPageView::SetPaintedFrame(const gfx2d::Bitmap& frame, const gfx2d::IntRect& repainted) {
  painted_frame_ = frame;
  // Copied: an observer may remove itself (a subscription ended from its own delivery).
  const std::vector<PaintedFrameObserver*> observers = painted_frame_observers_;
  for (PaintedFrameObserver* observer : observers) {
    if (std::find(painted_frame_observers_.begin(), painted_frame_observers_.end(), observer) !=
        painted_frame_observers_.end()) {
      observer->OnPaintedFrame(repainted);
    }
  }
}

void SizedPageView::NotifyFrame() {
  for (FrameObserver* observer : frame_observers_) observer->OnPageFrame();
}

std::vector<uint32_t> SizedPageView::CopyBitmap() const {
  std::vector<uint32_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_),
                               background_color_);
  if (painted_frame_.IsNull()) return pixels;
  const int32_t width = std::min(width_, painted_frame_.width());
  const int32_t height = std::min(height_, painted_frame_.height());
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int32_t x = 0; x < width; ++x) row[x] = painted_frame_.GetColor(x, y);
  }
  return pixels;
}

// --- HostedPageContents ---

HostedPageContents::HostedPageContents(base::RefPtr<RequestContextGetter> getter,
                                       base::Callback<void(HostedPageContents*)> before_launch)
    : getter_(std::move(getter)),
      routing_id_(NextRoutingId()),
      process_(NewPageProcessHost(ChildProcessHost::ReserveChildId())) {
  frames_.insert(routing_id_);
  process_->GrantFrame(routing_id_);
  ContentsByAgentSerial()[agent_entry()->serial()] = this;
  // The view's mouse, wheel, key and touch records go to the page once its process has the page;
  // earlier ones reach no page, as input to a page that is not there yet. While the page waits for
  // the answer to one of its script dialogs, the dialog has the user's input: what reaches the view
  // meanwhile is dropped, so that nothing queued behind the dialog acts on the page once it is
  // answered.
  view_.set_mouse_sink([this](const MouseEventRecord& record) {
    if (process_ == nullptr || !process_->joined() || process_->exited()) return;
    if (script_dialog_open_) return;
    (void)Send(std::make_unique<MouseInputMessage>(routing_id_, record));
  });
  view_.set_key_sink([this](const KeyEventRecord& record) {
    const int32_t kind = record.header.kind;
    if (process_ == nullptr || !process_->joined() || process_->exited()) {
      // No page to use the key: it is unused at once (the window's accelerators may take it).
      if (kind == kInputRawKeyDown || kind == kInputKeyRelease) {
        (void)RequestsOf(this).HandleKeyboardEvent(this, record);
      }
      return;
    }
    if (script_dialog_open_) return;
    if (kind == kInputRawKeyDown || kind == kInputKeyRelease) {
      // A new page process answers only what it was sent.
      if (keys_sent_to_ != process_.get()) {
        keys_awaiting_answer_.clear();
        keys_sent_to_ = process_.get();
      }
      if (keys_awaiting_answer_.size() < kMaxKeysAwaitingAnswer) {
        keys_awaiting_answer_.push_back(record);
      }
    }
    (void)Send(std::make_unique<KeyInputMessage>(routing_id_, record));
  });
  view_.set_wheel_sink([this](const WheelEventRecord& record) {
    if (process_ == nullptr || !process_->joined() || process_->exited()) return;
    if (script_dialog_open_) return;
    (void)Send(std::make_unique<WheelInputMessage>(routing_id_, record));
  });
  view_.set_touch_sink([this](const TouchEventRecord& record) {
    if (process_ == nullptr || !process_->joined() || process_->exited()) return;
    if (script_dialog_open_) return;
    (void)Send(std::make_unique<TouchInputMessage>(routing_id_, record));
  });
  zoom_.AddObserver(this);
  if (before_launch) before_launch.RunOnce(this);
  process_->Launch();  // a failure is logged; loads then fail to commit
}

HostedPageContents* HostedPageContents::FromAgentSerial(uint64_t serial) {
  auto found = ContentsByAgentSerial().find(serial);
  return found == ContentsByAgentSerial().end() ? nullptr : found->second;
}

void PageContentsDelegate::SaveFrameContent(HostedPageContents* contents, const ParsedUrl& url,
                                            const PageReferrer& referrer) {
  KILN_LOG(base::kLogWarning) << "a page asked to save " << url.text()
                              << ", which nothing here saves";
}

HostedPageContents::~HostedPageContents() {
  being_destroyed_ = true;
  ContentsByAgentSerial().erase(agent_entry()->serial());
  view_.set_mouse_sink({});
  view_.set_key_sink({});
  view_.set_wheel_sink({});
  view_.set_touch_sink({});
  weak_links_.Invalidate();
  // The internal pages go first (each controller before its router), then the observers left
  // hear that the contents goes.
  pending_internal_page_.reset();
  internal_page_.reset();
  pending_router_.reset();
  message_router_.reset();
  const std::vector<InternalPageContentsObserver*> internal_observers = internal_observers_;
  for (InternalPageContentsObserver* observer : internal_observers) {
    if (std::ranges::find(internal_observers_, observer) != internal_observers_.end()) {
      observer->OnContentsDestroyed();
    }
  }
  std::vector<PageContentsObserver*> observers = observers_;
  for (PageContentsObserver* observer : observers) observer->OnContentsDestroyed();
  std::vector<PageLoadObserver*> load_observers = load_observers_;
  for (PageLoadObserver* observer : load_observers) observer->OnContentsDestroyed();
  if (fetch_) fetch_->Cancel();
  CancelFrameFetches(0);
  attachments_.clear();
  // The records may be looked up through the process host (a process-wide registry of them
  // asks it): they go while it still answers.
  ClearUserData();
}

void HostedPageContents::AddObserver(PageContentsObserver* observer) {
  observers_.push_back(observer);
}

void HostedPageContents::RemoveObserver(PageContentsObserver* observer) {
  RemoveFrom(&observers_, observer);
}

void HostedPageContents::AddObserver(InternalPageContentsObserver* observer) {
  internal_observers_.push_back(observer);
}

void HostedPageContents::RemoveObserver(InternalPageContentsObserver* observer) {
  RemoveFrom(&internal_observers_, observer);
}

void HostedPageContents::ReloadFocusedFrame(bool bypass_cache) {
  // The stand-in's frames load through the main frame's document; its loads keep no cache.
  navigator_.Reload();
}

void HostedPageContents::SaveFrameContent(const ParsedUrl& url, const PageReferrer& referrer) {
  if (delegate_ != nullptr) delegate_->SaveFrameContent(this, url, referrer);
}

void HostedPageContents::CallScriptFunction(const std::string& name,
                                            const base::ValueList& arguments) {
  InternalPageSupport* support = GetInternalPageSupport();
  if (support == nullptr) {
    KILN_LOG(base::kLogError) << "no internal page support calls the page's " << name;
    return;
  }
  Send(support->MakeScriptCall(routing_id_, name, arguments));
}

InternalPageFrame HostedPageContents::MainFrame() const {
  return InternalPageFrame{process_->child_id(), routing_id_, routing_id_};
}

void HostedPageContents::AddLoadObserver(PageLoadObserver* observer) {
  load_observers_.push_back(observer);
}

void HostedPageContents::RemoveLoadObserver(PageLoadObserver* observer) {
  RemoveFrom(&load_observers_, observer);
}

template <typename F>
bool HostedPageContents::ForEachLoadObserver(F f) {
  base::WeakLink<HostedPageContents> alive = weak_links_.GetWeakLink();
  const std::vector<PageLoadObserver*> observers = load_observers_;
  for (PageLoadObserver* observer : observers) {
    if (!alive) return false;
    if (std::find(load_observers_.begin(), load_observers_.end(), observer) !=
        load_observers_.end()) {
      f(observer);
    }
  }
  return static_cast<bool>(alive);
}

void HostedPageContents::Close() {
  if (delegate_ != nullptr) delegate_->CloseContents(this);
}

void HostedPageContents::SetAttachment(const void* key,
                                       std::unique_ptr<PageAttachment> attachment) {
  if (attachment == nullptr) {
    attachments_.erase(key);
    return;
  }
  attachments_[key] = std::move(attachment);
}

PageAttachment* HostedPageContents::GetAttachment(const void* key) const {
  auto found = attachments_.find(key);
  return found == attachments_.end() ? nullptr : found->second.get();
}

bool HostedPageContents::Send(std::unique_ptr<HostMessage> message) {
  return process_->Send(std::move(message));
}

void HostedPageContents::StartLoad(const NavigationEntry& entry) {
  ++load_serial_;
  DropPendingProcess();
  DropPendingInternalPage();
  loading_ = true;
  if (!ForEachLoadObserver([&](PageLoadObserver* o) { o->DidStartLoading(entry.url); })) return;
  InternalPageSupport* support = GetInternalPageSupport();
  if (support != nullptr && support->IsInternalAddress(entry.url)) {
    // Not from inside the call that started the load (a message of the page's own router may
    // have): the page is made in a later task, as a fetched document would come.
    awaiting_internal_document_ = true;
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&HostedPageContents::StartInternalLoad, weak_links_.GetWeakLink(),
                       load_serial_, entry.url, entry.url, std::string()));
    return;
  }
  DecideProcessFor(entry.url);
  FetchMainDocument(entry);
}

std::unique_ptr<ChildProcessHost> HostedPageContents::NewPageProcessHost(int32_t child_id) {
  return std::make_unique<ChildProcessHost>(
      kPageProcessType, static_cast<ChildProcessHost::Observer*>(this), child_id);
}

void HostedPageContents::DecideProcessFor(const ParsedUrl& url) {
  MainProcessClientInterface* client = GetMainProcessClient();
  // The first document loads in the process the page started with.
  if (client == nullptr || !site_process_group_) return;
  base::RefPtr<SiteProcessGroup> next;
  client->DecideNavigationInstance(this, getter_.get(), site_process_group_.get(), url, &next);
  if (!next) return;
  if (next->child_id() <= 0 || next->child_id() == process_->child_id()) {
    KILN_LOG(base::kLogError) << "a navigation was given an instance without a new process";
    return;
  }
  std::unique_ptr<ChildProcessHost> host = NewPageProcessHost(next->child_id());
  host->GrantFrame(routing_id_);
  if (!host->Launch()) return;  // logged; the load stays in the current process
  pending_process_ = std::move(host);
  pending_instance_ = std::move(next);
}

void HostedPageContents::MoveToPendingProcess() {
  std::unique_ptr<ChildProcessHost> old = std::move(process_);
  process_ = std::move(pending_process_);
  // The page made in the new process shows its documents at their natural size, and knows of no
  // screen, until told.
  page_zoom_sent_ = 1;
  screen_sent_.reset();
  page_hidden_sent_ = false;
  site_process_group_ = std::move(pending_instance_);
  // The old document's child frames and loads stay behind with its process.
  frames_ = {routing_id_};
  retiring_frames_.clear();
  frame_parents_.clear();
  frame_documents_.clear();
  opaque_origin_frames_.clear();
  sandboxed_frames_.clear();
  awaiting_document_frames_.clear();
  CancelFrameFetches(0);
  commit_body_id_ = 0;
  RetireProcess(std::move(old));
}

void HostedPageContents::DropPendingProcess() {
  pending_instance_ = nullptr;
  if (pending_process_) RetireProcess(std::move(pending_process_));
}

void HostedPageContents::RetireProcess(std::unique_ptr<ChildProcessHost> host) {
  // A child that has ended already (or cannot be asked) goes with its host now.
  if (host->exited() || !host->RequestShutDown()) return;
  retired_processes_.push_back(std::move(host));
}

void HostedPageContents::DeleteRetiredProcess(ChildProcessHost* host) {
  for (auto it = retired_processes_.begin(); it != retired_processes_.end(); ++it) {
    if (it->get() == host) {
      retired_processes_.erase(it);
      return;
    }
  }
}

void HostedPageContents::FetchMainDocument(const NavigationEntry& entry) {
  UrlRequest::ResourceRecord record;
  record.child_process_id = process_->process_id();
  record.frame_id = routing_id_;
  record.resource_type = UrlRequest::kMainFrameResourceType;
  LoadOptions options = entry.options;
  if (options.user_agent.empty()) options.user_agent = user_agent_override_;
  fetch_ = DocumentFetch::Start(
      getter_, entry.url, options, record,
      base::BindOnce(&HostedPageContents::OnDocumentFetched, weak_links_.GetWeakLink(), entry.url));
}

void HostedPageContents::StopLoad() {
  ++load_serial_;
  DropPendingProcess();
  DropPendingInternalPage();
  if (!fetch_ && !awaiting_certificate_decision_ && !awaiting_internal_document_) return;
  awaiting_certificate_decision_ = false;
  awaiting_internal_document_ = false;
  if (fetch_) fetch_->Cancel();
  fetch_ = nullptr;
  loading_ = false;
  ParsedUrl url = navigator_.GetPendingEntry() ? navigator_.GetPendingEntry()->url : url_;
  ForEachLoadObserver([&](PageLoadObserver* o) { o->DidFailLoad(url, kNetAborted); });
}

void HostedPageContents::OnDocumentFetched(ParsedUrl requested, DocumentFetchResult result) {
  fetch_ = nullptr;
  if (result.net_error == kNetCertAuthorityInvalid && delegate_ != nullptr) {
    // The load stays in progress while the delegate decides; a load started or stopped
    // meanwhile takes its place, and the decision is then ignored.
    awaiting_certificate_decision_ = true;
    delegate_->OnCertificateError(
        this, requested, result.net_error, result.certificate,
        base::BindOnce(&HostedPageContents::OnCertificateDecision, weak_links_.GetWeakLink(),
                       load_serial_, requested, result.net_error));
    return;
  }
  if (result.net_error == kNetClientCertificateNeeded && delegate_ != nullptr) {
    awaiting_certificate_decision_ = true;
    delegate_->OnClientCertificateRequest(
        this, requested,
        base::BindOnce(&HostedPageContents::OnClientCertificateChosen, weak_links_.GetWeakLink(),
                       load_serial_, requested));
    return;
  }
  if (result.net_error == kNetUnknownUrlScheme && delegate_ != nullptr) {
    delegate_->OnOutsideSchemeRequest(this, requested);
  }
  if (result.net_error != kNetOk) return FailLoad(requested, result.net_error);
  if (InternalPageSupport* support = GetInternalPageSupport()) {
    ParsedUrl page = support->InternalPageFor(result.final_url, result.mime_type);
    if (page.is_valid()) {
      awaiting_internal_document_ = true;
      return StartInternalLoad(load_serial_, result.final_url, std::move(page),
                               std::move(result.bytes));
    }
  }
  CommitDocument(result.final_url, ParsedUrl(), std::move(result.bytes), {}, result.mime_type,
                 result.charset, HeaderFieldList(result.request_headers),
                 HeaderFieldList(result.headers.headers()));
}

void HostedPageContents::StartInternalLoad(uint64_t serial, ParsedUrl shown, ParsedUrl page_address,
                                           std::string shown_bytes) {
  InternalPageSupport* support = GetInternalPageSupport();
  if (serial != load_serial_ || !awaiting_internal_document_) return;
  if (support == nullptr) {
    awaiting_internal_document_ = false;
    return FailLoad(shown, kNetUnknownUrlScheme);
  }
  DropPendingInternalPage();
  pending_shown_bytes_ = std::move(shown_bytes);
  pending_router_ = std::make_unique<PageMessageRouter>(this);
  InternalPageProfile profile;
  profile.resource_sources = &internal_sources_;
  profile.request_context = getter_;
  pending_internal_page_ = support->CreateController(profile, pending_router_.get(), page_address);
  if (pending_internal_page_ == nullptr) {
    KILN_LOG(base::kLogError) << "no internal page answers " << page_address.text();
    awaiting_internal_document_ = false;
    DropPendingInternalPage();
    return FailLoad(shown, kNetInvalidUrl);
  }
  // An internal page's address names its folder: its document is the folder's index.
  const ParsedUrl document =
      page_address.path() == "/" ? page_address.Resolve("index.html") : page_address;
  internal_sources_.StartRequest(
      document, [contents = weak_links_.GetWeakLink(), serial, shown, page_address](
                    std::string mime_type, std::string bytes) {
        if (contents) contents->OnInternalDocument(serial, shown, page_address, std::move(bytes));
      });
}

void HostedPageContents::OnInternalDocument(uint64_t serial, ParsedUrl shown,
                                            ParsedUrl page_address, std::string bytes) {
  if (serial != load_serial_ || !awaiting_internal_document_) return;
  awaiting_internal_document_ = false;
  if (bytes.empty()) {
    KILN_LOG(base::kLogError) << "the internal page " << page_address.text() << " has no document";
    DropPendingInternalPage();
    return FailLoad(shown, kNetFileNotFound);
  }
  CommitDocument(shown, page_address, std::move(bytes), std::exchange(pending_shown_bytes_, {}));
}

void HostedPageContents::DropPendingInternalPage() {
  pending_shown_bytes_.clear();
  pending_internal_page_.reset();
  pending_router_.reset();
}

void HostedPageContents::CommitDocument(const ParsedUrl& committed, const ParsedUrl& page_url,
                                        std::string bytes, std::string shown_bytes,
                                        std::string mime_type, std::string charset,
                                        std::vector<std::string> request_fields,
                                        std::vector<std::string> response_fields) {
  DocumentFetchResult result;
  result.final_url = committed;
  result.bytes = std::move(bytes);
  // The internal page of the document shown before goes (its controller before its router), and
  // the one this load made, if any, takes its place.
  {
    std::unique_ptr<InternalPageController> old_page = std::move(internal_page_);
    std::unique_ptr<PageMessageRouter> old_router = std::move(message_router_);
    internal_page_ = std::move(pending_internal_page_);
    message_router_ = std::move(pending_router_);
    old_page.reset();
  }
  navigator_.DidCommit(result.final_url);
  url_ = result.final_url;
  DescribeAgent();
  if (pending_process_) MoveToPendingProcess();
  if (!site_process_group_ || !site_process_group_->IsSameSite(url_)) {
    site_process_group_ = SiteProcessGroup::ForUrl(url_, process_->child_id());
  }
  // What a save of the page writes: the document shown, when an internal page shows one.
  auto committed_bytes = std::make_shared<const std::string>(std::move(result.bytes));
  document_bytes_ = shown_bytes.empty()
                        ? committed_bytes
                        : std::make_shared<const std::string>(std::move(shown_bytes));
  loaded_resources_.clear();
  kept_resource_bytes_ = 0;
  // A data: document given a base URL takes that URL as its own in the page.
  const NavigationEntry* entry = navigator_.GetCurrentEntry();
  const bool rebased =
      url_.scheme() == "data" && entry != nullptr && entry->options.base_url.is_valid();
  document_url_ = page_url.is_valid() ? page_url : rebased ? entry->options.base_url : url_;
  fetch_refusal_logged_ = false;
  window_rect_refusal_logged_ = false;
  script_dialog_refusal_logged_ = false;
  new_window_refusal_logged_ = false;
  download_refusal_logged_ = false;
  ping_refusal_logged_ = false;
  main_frame_fetches_.clear();
  pending_commit_.emplace(document_url_.text(), std::move(committed_bytes), std::move(mime_type),
                          std::move(charset), std::move(request_fields),
                          std::move(response_fields));
  if (process_->joined()) CommitToPage();
  if (!ForEachLoadObserver([&](PageLoadObserver* o) { o->DidCommitNavigation(url_); })) return;
  if (internal_page_ == nullptr) return;
  // The internal page's frame is the main frame, made again for each document.
  const InternalPageFrame frame = MainFrame();
  base::WeakLink<HostedPageContents> alive = weak_links_.GetWeakLink();
  const std::vector<InternalPageContentsObserver*> observers = internal_observers_;
  for (InternalPageContentsObserver* observer : observers) {
    if (!alive) return;
    if (std::ranges::find(internal_observers_, observer) != internal_observers_.end()) {
      observer->OnFrameCreated(frame);
    }
  }
}

void HostedPageContents::FailLoad(const ParsedUrl& requested, int net_error) {
  DropPendingProcess();
  DropPendingInternalPage();
  loading_ = false;
  navigator_.DidFail();
  ForEachLoadObserver([&](PageLoadObserver* o) { o->DidFailLoad(requested, net_error); });
}

void HostedPageContents::OnCertificateDecision(uint64_t serial, ParsedUrl requested, int net_error,
                                               bool allow) {
  if (serial != load_serial_ || !awaiting_certificate_decision_) return;
  if (!allow) {
    awaiting_certificate_decision_ = false;
    return FailLoad(requested, net_error);
  }
  ApplyThenRestart(
      serial, base::BindOnce([](std::string key,
                                RequestContext* context) { context->AllowCertificateErrors(key); },
                             CertificateExceptionKey(requested)));
}

void HostedPageContents::OnClientCertificateChosen(uint64_t serial, ParsedUrl requested,
                                                   ClientCertificateChoice choice) {
  if (serial != load_serial_ || !awaiting_certificate_decision_) return;
  if (!choice.go_on) {
    awaiting_certificate_decision_ = false;
    return FailLoad(requested, kNetClientCertificateNeeded);
  }
  ApplyThenRestart(serial, base::BindOnce(
                               [](std::string key, base::RefPtr<ClientIdentity> identity,
                                  RequestContext* context) {
                                 context->ChooseClientIdentity(key, std::move(identity));
                               },
                               CertificateExceptionKey(requested), std::move(choice.identity)));
}

void HostedPageContents::ApplyThenRestart(uint64_t serial,
                                          base::Callback<void(RequestContext*)> apply) {
  // Note: the load still waits (a stop now fails it) until the change is in and it restarts.
  // The change goes in on the network thread first, so the load started afterwards sees it.
  base::RefPtr<RequestContextGetter> getter = getter_;
  base::RefPtr<base::TaskRunner> origin = base::GetCurrentTaskRunner();
  getter_->GetNetworkTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [serial](base::RefPtr<RequestContextGetter> getter, base::RefPtr<base::TaskRunner> origin,
                   base::Callback<void(RequestContext*)> apply,
                   base::WeakLink<HostedPageContents> contents) {
            if (RequestContext* context = getter->GetContext()) apply.RunOnce(context);
            origin->PostTask(KILN_FROM_HERE, base::BindOnce(&HostedPageContents::RestartPendingLoad,
                                                            std::move(contents), serial));
          },
          getter, origin, std::move(apply), weak_links_.GetWeakLink()));
}

void HostedPageContents::RestartPendingLoad(uint64_t serial) {
  const NavigationEntry* pending = navigator_.GetPendingEntry();
  if (serial != load_serial_ || !awaiting_certificate_decision_ || pending == nullptr) return;
  awaiting_certificate_decision_ = false;
  FetchMainDocument(*pending);
}

double HostedPageContents::ShownZoomFactor() const {
  if (zoom_.zoom_mode() == PageZoomController::kManual) return 1;
  return ZoomFactorFromLevel(zoom_.GetZoomLevel());
}

void HostedPageContents::OnZoomLevelChanged(const void* page, double level, bool temporary) {
  SendPageZoom();
}

void HostedPageContents::SendPageZoom() {
  if (being_destroyed_ || process_ == nullptr || !process_->joined() || process_->exited()) return;
  const double factor = ShownZoomFactor();
  if (factor == page_zoom_sent_) return;
  if (!IsUsablePageZoomFactor(factor)) {
    KILN_LOG(base::kLogError) << "the page's zoom factor " << factor << " is none; not sent";
    return;
  }
  if (Send(std::make_unique<PageZoomMessage>(routing_id_, factor))) page_zoom_sent_ = factor;
}

void HostedPageContents::SetPageHidden(bool hidden) {
  page_hidden_ = hidden;
  SendPageVisibility();
}

void HostedPageContents::SendPageVisibility() {
  if (being_destroyed_ || process_ == nullptr || !process_->joined() || process_->exited()) return;
  if (page_hidden_ == page_hidden_sent_) return;
  if (Send(std::make_unique<PageVisibilityMessage>(routing_id_, page_hidden_ ? 1 : 0))) {
    page_hidden_sent_ = page_hidden_;
  }
}

void HostedPageContents::SendPageScreen() {
  if (being_destroyed_ || process_ == nullptr || !process_->joined() || process_->exited()) return;
  ScreenInfo screen;
  if (!RequestsOf(this).GetHostScreen(this, &screen) || screen == screen_sent_) return;
  const HostRect bounds{screen.x, screen.y, screen.width, screen.height};
  const HostRect available{screen.available_x, screen.available_y, screen.available_width,
                           screen.available_height};
  if (!IsAcceptableScreenRecord(screen.device_scale_factor, bounds, available, screen.depth,
                                screen.orientation_angle)) {
    KILN_LOG(base::kLogError) << "the screen of the page's window is none a page takes; not sent";
    return;
  }
  if (Send(std::make_unique<PageScreenMessage>(routing_id_, screen.device_scale_factor, bounds,
                                               available, screen.depth,
                                               screen.orientation_angle))) {
    screen_sent_ = screen;
  }
}

void HostedPageContents::CommitToPage() {
  // The page's zoom and screen first: the document is laid out and runs its scripts at the level
  // its site has (a new site may have another one), on the screen it is shown on.
  SendPageZoom();
  SendPageScreen();
  SendPageVisibility();
  if (!pending_commit_) return;
  // The child frames of the document being replaced go with it once the page has replaced it
  // (they may still report their release until then).
  RevokeRetiringFrames();
  for (int32_t frame : frames_) {
    if (frame != routing_id_) retiring_frames_.insert(frame);
  }
  auto [url, bytes, mime_type, charset, request_fields, response_fields] =
      std::move(*pending_commit_);
  pending_commit_.reset();
  // The new document asked for nothing yet; a late answer for the old one is dropped.
  full_screen_frame_ = 0;
  full_screen_asked_ = false;
  // The page says again whether the new document's origin is opaque; the old frames keep theirs.
  opaque_origin_frames_.erase(routing_id_);
  // This process judges the new document's sandbox by its response itself.
  if (ResponseSandboxesOrigin(response_fields)) {
    sandboxed_frames_.insert(routing_id_);
  } else {
    sandboxed_frames_.erase(routing_id_);
  }
  // The page drops the bytes of a commit it has not taken whole when the next one comes.
  if (commit_body_id_ != 0) bodies_.Drop(commit_body_id_);
  commit_body_id_ = ++next_body_id_;
  if (!Send(std::make_unique<CommitDocumentMessage>(routing_id_, url, commit_body_id_,
                                                    uint64_t{bytes->size()}, mime_type, charset,
                                                    request_fields, response_fields)) ||
      !bodies_.Start(routing_id_, commit_body_id_, std::move(bytes))) {
    commit_body_id_ = 0;
  }
}

void HostedPageContents::RevokeRetiringFrames() {
  for (int32_t frame : retiring_frames_) {
    CancelFrameFetches(frame);
    process_->RevokeFrame(frame);
    frames_.erase(frame);
    frame_parents_.erase(frame);
    frame_documents_.erase(frame);
    opaque_origin_frames_.erase(frame);
    sandboxed_frames_.erase(frame);
    awaiting_document_frames_.erase(frame);
  }
  retiring_frames_.clear();
}

void HostedPageContents::OnChildJoined(ChildProcessHost* host) {
  // A process the navigation moves to gets the page now and the document once it commits.
  if (host != process_.get() && host != pending_process_.get()) return;
  host->Send(std::make_unique<CreatePageMessage>(kControlRoutingId, routing_id_));
  if (host == process_.get()) CommitToPage();
}

void HostedPageContents::OnChildMessage(ChildProcessHost* host, const HostMessage& message) {
  // Only the process of the committed document speaks for the page.
  if (host != process_.get()) {
    if (message.is_sync()) host->Send(MakeErrorReply(message));
    return;
  }
  // The host refused every message routed to a frame it was not granted; a routed message of
  // this page names one of this page's frames.
  switch (message.type()) {
    case CreateChildFrameMessage::kType:
      return OnCreateChildFrame(message);
    case ChildFrameReleasedMessage::kType:
      return OnChildFrameReleased(message);
    case FetchResourceMessage::kType:
      return OnFetchResource(message);
    case FetchRequestMessage::kType:
      return OnFetchRequest(message);
    case FetchFrameDocumentMessage::kType:
      return OnFetchFrameDocument(message);
    case BodyChunkTakenMessage::kType:
      return OnBodyChunkTaken(message);
    case DocumentCookiesMessage::kType:
      return OnDocumentCookies(message, false);
    case SetDocumentCookieMessage::kType:
      return OnDocumentCookies(message, true);
    case OpaqueOriginDocumentMessage::kType:
      return OnOpaqueOriginDocument(message);
    case TitleChangedMessage::kType:
      return OnTitleChanged(message);
    case DocumentLoadedMessage::kType:
      return OnDocumentLoaded(message);
    case ConsoleMessageReport::kType:
      return OnConsoleMessage(message);
    case PagePixelBufferMessage::kType:
    case PageFrameMessage::kType:
      return OnPageFrameMessage(message);
    case PageFrameWantedMessage::kType:
      return OnPageFrameWanted(message);
    case MouseInputHandledMessage::kType:
      return OnMouseInputHandled(message);
    case KeyInputHandledMessage::kType:
      return OnKeyInputHandled(message);
    case RequestFullScreenMessage::kType:
      return OnRequestFullScreen(message);
    case ExitFullScreenMessage::kType:
      return OnExitFullScreen(message);
    case HostWindowRectMessage::kType:
      return OnHostWindowRect(message);
    case SetHostWindowRectMessage::kType:
      return OnSetHostWindowRect(message);
    case ScriptDialogMessage::kType:
      return OnScriptDialog(message);
    case PageDocumentReplacedMessage::kType:
      return OnPageDocumentReplaced(message);
    case NewWindowRequestMessage::kType:
      return OnNewWindowRequest(message);
    case PageDownloadMessage::kType:
      return OnPageDownload(message);
    case HyperlinkPingMessage::kType:
      return OnHyperlinkPing(message);
    case PolicyViolationReportMessage::kType:
      return OnPolicyViolationReport(message);
  }
  if (message_router_ != nullptr && message.routing_id() == routing_id_) {
    // The internal page's own messages: its controller's, then the named messages its router
    // knows (a name it does not know goes on to the delegate, like any channel message).
    if (internal_page_ != nullptr && internal_page_->OnHostMessage(message, MainFrame())) return;
    InternalPageSupport* support = GetInternalPageSupport();
    std::string name;
    base::ValueList arguments;
    if (support != nullptr && support->ReadNamedMessage(message, &name, &arguments) &&
        message_router_->HasMessage(name)) {
      message_router_->DispatchMessage(name, arguments);
      return;
    }
  }
  if (delegate_ != nullptr && delegate_->OnPageMessage(this, message)) return;
  if (message.is_sync()) Send(MakeErrorReply(message));
}

void HostedPageContents::OnCreateChildFrame(const HostMessage& message) {
  if (!message.is_sync()) return;
  const int32_t child = NextRoutingId();
  frames_.insert(child);
  frame_parents_[child] = message.routing_id();
  process_->GrantFrame(child);
  auto reply = MakeReply(message);
  CreateChildFrameMessage::WriteReply(reply.get(), child);
  Send(std::move(reply));
}

void HostedPageContents::OnChildFrameReleased(const HostMessage& message) {
  const int32_t released = message.routing_id();
  if (message.is_sync() || released == routing_id_ || frame_parents_.count(released) == 0) {
    KILN_LOG(base::kLogError) << process_->Describe()
                              << " released a frame that is no child frame of the page; refused";
    if (message.is_sync()) Send(MakeErrorReply(message));
    return;
  }
  // The frame and every frame below it, found through their parents (children were granted
  // after their parents, so one pass over the ids in order finds a whole subtree).
  std::set<int32_t> gone{released};
  for (const auto& [frame, parent] : frame_parents_) {
    if (gone.count(parent) != 0) gone.insert(frame);
  }
  for (int32_t frame : gone) {
    // The frame's loads and the bodies still being sent to it end with it.
    CancelFrameFetches(frame);
    process_->RevokeFrame(frame);
    frames_.erase(frame);
    frame_parents_.erase(frame);
    frame_documents_.erase(frame);
    opaque_origin_frames_.erase(frame);
    sandboxed_frames_.erase(frame);
    awaiting_document_frames_.erase(frame);
    retiring_frames_.erase(frame);
  }
}

void HostedPageContents::OnFetchResource(const HostMessage& message) {
  FetchResourceMessage::Params fields;
  if (message.is_sync() || !FetchResourceMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable resource request";
    if (message.is_sync()) Send(MakeErrorReply(message));
    return;
  }
  const auto& [request_id, url, mode_value] = fields;
  FetchCorsMode mode = FetchCorsMode::kNoCors;
  if (!FetchCorsModeFromWire(mode_value, &mode)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " asked for an unknown CORS mode";
    FrameFetch refused;
    refused.frame = message.routing_id();
    refused.request_id = request_id;
    return SendFetchReply(std::move(refused), false, {}, FetchResponseType::kOpaque);
  }
  StartFrameFetch(message.routing_id(), request_id, ParsedUrl(url), false, mode);
}

void HostedPageContents::OnFetchRequest(const HostMessage& message) {
  FetchRequestMessage::Params fields;
  if (message.is_sync() || !FetchRequestMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable script request";
    if (message.is_sync()) Send(MakeErrorReply(message));
    return;
  }
  auto& [request_id, url, mode_value, method, header_fields, has_body, body] = fields;
  FetchCorsMode mode = FetchCorsMode::kNoCors;
  // What the page's own checks refuse never comes from a sound page: refused whole, logged.
  const char* refusal = nullptr;
  if (!FetchCorsModeFromWire(mode_value, &mode)) {
    refusal = "an unknown CORS mode";
  } else if (!ResponseHeaders::IsToken(method) || IsForbiddenFetchMethod(method)) {
    refusal = "a method no page may send";
  } else if (header_fields.size() % 2 != 0 || header_fields.size() / 2 > kMaxFetchRequestFields) {
    refusal = "a field list that does not read as one";
  } else if (body.size() > kMaxFetchRequestBodySize || (!has_body && !body.empty()) ||
             (has_body && (method == "GET" || method == "HEAD"))) {
    refusal = "a body it may not send";
  }
  auto parts = std::make_shared<ScriptRequestParts>();
  parts->method = method;
  parts->has_body = has_body;
  parts->body = std::move(body);
  for (size_t i = 0; refusal == nullptr && i + 1 < header_fields.size(); i += 2) {
    const std::string& name = header_fields[i];
    const std::string& value = header_fields[i + 1];
    if (!ResponseHeaders::IsToken(name) || !ResponseHeaders::IsSafeHeaderText(value) ||
        IsForbiddenFetchRequestField(name)) {
      refusal = "a header field no page may set";
      break;
    }
    // One field a name: the loader keeps one value a name, so repeated ones are joined.
    auto same = std::find_if(parts->fields.begin(), parts->fields.end(), [&name](const auto& f) {
      return base::EqualIgnoringAsciiCase(f.first, name);
    });
    if (same != parts->fields.end()) {
      same->second += ", " + value;
    } else {
      parts->fields.emplace_back(name, value);
    }
  }
  if (refusal != nullptr) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent a script request with " << refusal
                              << "; refused";
    FrameFetch refused;
    refused.frame = message.routing_id();
    refused.request_id = request_id;
    return SendFetchReply(std::move(refused), false, {}, FetchResponseType::kOpaque);
  }
  StartFrameFetch(message.routing_id(), request_id, ParsedUrl(url), false, mode, std::move(parts));
}

void HostedPageContents::OnFetchFrameDocument(const HostMessage& message) {
  FetchFrameDocumentMessage::Params fields;
  if (message.is_sync() || !FetchFrameDocumentMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable frame request";
    if (message.is_sync()) Send(MakeErrorReply(message));
    return;
  }
  StartFrameFetch(message.routing_id(), std::get<0>(fields), ParsedUrl(std::get<1>(fields)), true,
                  FetchCorsMode::kNoCors, nullptr, std::get<2>(fields));
}

void HostedPageContents::OnBodyChunkTaken(const HostMessage& message) {
  BodyChunkTakenMessage::Params fields;
  if (!BodyChunkTakenMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable body answer";
    return;
  }
  // A piece of a body dropped meanwhile (a newer commit's) may still be told of; it does nothing.
  if (!bodies_.OnTaken(message.routing_id(), std::get<0>(fields))) {
    KILN_LOG(base::kLogInfo) << process_->Describe() << " took a piece of body "
                             << std::get<0>(fields) << ", which is none it is sent; ignored";
  }
}

void HostedPageContents::CancelFrameFetches(int32_t routing_id) {
  for (auto it = resource_fetches_.begin(); it != resource_fetches_.end();) {
    if (routing_id != 0 && it->second.frame != routing_id) {
      ++it;
      continue;
    }
    it->second.fetch->Cancel();
    it = resource_fetches_.erase(it);
  }
  if (routing_id == 0) {
    asked_fetches_.clear();
    bodies_.Clear();
    return;
  }
  std::erase_if(asked_fetches_,
                [routing_id](const auto& asked) { return asked.first == routing_id; });
  bodies_.DropFrame(routing_id);
}

base::Duration HostedPageContents::ResourceLoadTimeout() {
  int64_t milliseconds = kDefaultResourceLoadTimeoutMs;
  const base::CommandLine* line = base::CommandLine::OfThisProcess();
  const std::string value =
      line != nullptr ? line->SwitchValueNarrow(kResourceLoadTimeoutSwitch) : std::string();
  // At most nine digits: a day and more is as good as no bound, and the number stays in range.
  if (!value.empty() && value.size() <= 9 &&
      value.find_first_not_of("0123456789") == std::string::npos && std::stoll(value) > 0) {
    milliseconds = std::stoll(value);
  }
  return base::Duration::FromMilliseconds(milliseconds);
}

void HostedPageContents::OnDocumentCookies(const HostMessage& message, bool write) {
  std::string line;
  bool readable = message.is_sync();
  if (readable && write) {
    SetDocumentCookieMessage::Params fields;
    readable = SetDocumentCookieMessage::Read(message, &fields);
    if (readable) line = std::move(std::get<0>(fields));
  } else if (readable) {
    DocumentCookiesMessage::Params fields;
    readable = DocumentCookiesMessage::Read(message, &fields);
  }
  if (!readable) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable cookie request";
    if (message.is_sync()) Send(MakeErrorReply(message));
    return;
  }
  // The URL is the one the frame's document committed with, whatever the page may claim.
  const int32_t frame = message.routing_id();
  const ParsedUrl url = DocumentUrlOfFrame(frame);
  const bool has_cookies = retiring_frames_.count(frame) == 0 && url.is_valid() &&
                           (url.SchemeIs("http") || url.SchemeIs("https")) &&
                           !FrameHasOpaqueOrigin(frame);
  auto reply = MakeReply(message);
  base::RefPtr<base::TaskRunner> network =
      has_cookies && getter_ ? getter_->GetNetworkTaskRunner() : base::RefPtr<base::TaskRunner>();
  if (!network) {
    if (write) {
      SetDocumentCookieMessage::WriteReply(reply.get(), false);
    } else {
      DocumentCookiesMessage::WriteReply(reply.get(), std::string());
    }
    Send(std::move(reply));
    return;
  }
  const bool posted = network->PostTask(
      KILN_FROM_HERE, base::BindOnce(&HostedPageContents::AccessCookiesOnNetworkThread, getter_,
                                     url, std::move(line), write, base::GetCurrentTaskRunner(),
                                     weak_links_.GetWeakLink(), std::move(reply)));
  // The page waits for its answer: a network thread that takes no tasks any more refuses it.
  if (!posted) Send(MakeErrorReply(message));
}

void HostedPageContents::AccessCookiesOnNetworkThread(base::RefPtr<RequestContextGetter> getter,
                                                      ParsedUrl url, std::string line, bool write,
                                                      base::RefPtr<base::TaskRunner> origin,
                                                      base::WeakLink<HostedPageContents> contents,
                                                      std::unique_ptr<HostMessage> reply) {
  RequestContext* context = getter->GetContext();
  CookieStore* store = context != nullptr ? context->cookie_store() : nullptr;
  if (write) {
    const bool stored =
        store != nullptr && store->SetCookieFromLine(url, line, /*from_http=*/false);
    SetDocumentCookieMessage::WriteReply(reply.get(), stored);
  } else {
    DocumentCookiesMessage::WriteReply(
        reply.get(), store != nullptr ? store->GetCookieLineForScript(url) : std::string());
  }
  origin->PostTask(KILN_FROM_HERE, base::BindOnce(&HostedPageContents::SendCookieReply, contents,
                                                  std::move(reply)));
}

void HostedPageContents::OnOpaqueOriginDocument(const HostMessage& message) {
  if (message.is_sync()) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable origin notice";
    Send(MakeErrorReply(message));
    return;
  }
  opaque_origin_frames_.insert(message.routing_id());
}

bool HostedPageContents::FrameHasOpaqueOrigin(int32_t routing_id) const {
  // A frame without a document of its own (about:blank, srcdoc) is its parent's; one with its
  // own document is judged by that document's notice alone.
  if (awaiting_document_frames_.count(routing_id) != 0) return true;
  for (int32_t frame = routing_id;;) {
    if (sandboxed_frames_.count(frame) != 0) return true;
    if (frame == routing_id_) break;
    auto parent = frame_parents_.find(frame);
    if (parent == frame_parents_.end()) break;
    frame = parent->second;
  }
  for (int32_t frame = routing_id;;) {
    if (opaque_origin_frames_.count(frame) != 0) return true;
    if (frame == routing_id_ || frame_documents_.count(frame) != 0) return false;
    auto parent = frame_parents_.find(frame);
    if (parent == frame_parents_.end()) return false;
    frame = parent->second;
  }
}

const ParsedUrl& HostedPageContents::DocumentUrlOfFrame(int32_t routing_id) const {
  // A child frame without a document of its own (about:blank, srcdoc, or one whose fetch was
  // refused) is its parent's; the chain ends at the main frame, which frames never name as a
  // child, and a parent is always made before its children.
  for (int32_t frame = routing_id; frame != routing_id_;) {
    auto own = frame_documents_.find(frame);
    if (own != frame_documents_.end()) return own->second;
    auto parent = frame_parents_.find(frame);
    if (parent == frame_parents_.end()) break;
    frame = parent->second;
  }
  return document_url_;
}

bool HostedPageContents::FrameSharesMainFrameOrigin(int32_t routing_id) const {
  if (!OwnsFrame(routing_id) || retiring_frames_.count(routing_id) != 0) return false;
  // The nearest document of the frame's own, walking up through the frames without one.
  for (int32_t frame = routing_id; frame != routing_id_;) {
    auto own = frame_documents_.find(frame);
    if (own != frame_documents_.end()) {
      base::RefPtr<SecurityOrigin> origin = SecurityOrigin::ForUrl(own->second);
      base::RefPtr<SecurityOrigin> main = SecurityOrigin::ForUrl(document_url_);
      return !origin->IsUnique() && origin->IsSameSchemeHostPort(*main);
    }
    auto parent = frame_parents_.find(frame);
    if (parent == frame_parents_.end()) return false;
    frame = parent->second;
  }
  return true;
}

bool HostedPageContents::MayFetchForFrame(int32_t routing_id, const ParsedUrl& url) const {
  if (!url.is_valid()) return false;
  if (MayFetchForDocument(DocumentUrlOfFrame(routing_id), url)) return true;
  // A file the owner granted this page's process, to that process only.
  InternalPageSupport* support = GetInternalPageSupport();
  return url.SchemeIs("file") && (support == nullptr || !support->IsInternalAddress(url)) &&
         ProcessGrants::Get()->CanReadFileUrl(process_->child_id(), url);
}

void HostedPageContents::StartFrameFetch(int32_t frame, uint32_t request_id, const ParsedUrl& url,
                                         bool frame_document, FetchCorsMode mode,
                                         std::shared_ptr<const ScriptRequestParts> script,
                                         const std::string& referrer) {
  // Each request is answered once: an id the frame has waiting already gets no second answer.
  if (asked_fetches_.contains({frame, request_id})) {
    KILN_LOG(base::kLogError) << process_->Describe() << " asked again with the id " << request_id
                              << " of a request of frame " << frame << " not answered yet; refused";
    return;
  }
  FrameFetch fetch;
  fetch.frame = frame;
  fetch.request_id = request_id;
  // A page keeps fewer loads under way than this (its frames queue theirs); one past it is
  // answered as not loaded.
  if (asked_fetches_.size() >= kMaxPendingFetches) {
    if (!std::exchange(fetch_flood_logged_, true)) {
      KILN_LOG(base::kLogError) << process_->Describe() << " asked for more than "
                                << kMaxPendingFetches << " loads at once; refused (and later ones)";
    }
    asked_fetches_.emplace(frame, request_id);
    return SendFetchReply(std::move(fetch), false, std::string(), FetchResponseType::kOpaque);
  }
  asked_fetches_.emplace(frame, request_id);
  // A frame's own document is asked for once, by a child frame this contents made, and judged
  // by its parent's document; a frame of a document being replaced asks for nothing more.
  bool may_fetch = retiring_frames_.count(frame) == 0;
  const ParsedUrl* judged_by = &DocumentUrlOfFrame(frame);
  if (frame_document) {
    auto parent = frame_parents_.find(frame);
    if (parent == frame_parents_.end()) {
      may_fetch = false;
    } else {
      judged_by = &DocumentUrlOfFrame(parent->second);
      may_fetch =
          may_fetch && frame_documents_.count(frame) == 0 && MayFetchForFrame(parent->second, url);
    }
  } else {
    may_fetch = may_fetch && MayFetchForFrame(frame, url);
    // A link of the main frame's document fetches its next document this way.
    if (may_fetch && frame == routing_id_ && main_frame_fetches_.size() < kMaxPageFetchesKept) {
      main_frame_fetches_.insert(url.text());
    }
  }
  InternalPageSupport* support = GetInternalPageSupport();
  if (may_fetch && frame_document) {
    frame_documents_[frame] = url;
    awaiting_document_frames_.insert(frame);
  }
  fetch.document_of_frame = frame_document ? frame : 0;
  fetch.mode = mode;
  fetch.document = *judged_by;
  fetch.script = frame_document ? nullptr : std::move(script);
  fetch.referrer = referrer;
  if (may_fetch && support != nullptr && support->IsInternalAddress(url)) {
    return ServeInternalResource(url, std::move(fetch));
  }
  if (!may_fetch) {
    // One line per document: a page that asks again and again does not flood the log.
    if (url.is_valid() && !std::exchange(fetch_refusal_logged_, true)) {
      KILN_LOG(base::kLogError) << process_->Describe() << " asked for a " << url.scheme()
                                << ": resource for a document of " << judged_by->scheme()
                                << ":, which it may not load; refused (and later ones too)";
    }
    SendFetchReply(std::move(fetch), false, std::string(), FetchResponseType::kOpaque);
    return;
  }
  // Another origin's script request that is not simple: a no-cors one may not be sent at all, a
  // CORS one asks the other origin first.
  if (fetch.script && !IsSameOriginFetch(fetch.document, url) &&
      FetchNeedsPreflight(fetch.script->method, fetch.script->fields)) {
    if (mode == FetchCorsMode::kNoCors) {
      KILN_LOG(base::kLogWarning) << process_->Describe() << " asked for a no-cors request to "
                                  << url.text() << " that another origin must allow; refused";
      return SendFetchReply(std::move(fetch), false, std::string(), FetchResponseType::kOpaque);
    }
    LoadOptions preflight;
    preflight.method = "OPTIONS";
    preflight.user_agent = user_agent_override_;
    preflight.extra_headers = "Origin: " + SerializedOriginOf(fetch.document);
    for (const auto& [name, value] :
         PreflightRequestFields(fetch.script->method, fetch.script->fields)) {
      preflight.extra_headers += "\r\n" + name + ": " + value;
    }
    // No cookies either way, and no redirect: the origin asked answers itself.
    preflight.load_flags |= kLoadDoNotSendCookies;
    preflight.redirect_origin = url;
    UrlRequest::ResourceRecord record;
    record.child_process_id = process_->process_id();
    record.frame_id = frame;
    record.resource_type = kSubresource;
    const uint64_t id = ++next_fetch_id_;
    base::RefPtr<DocumentFetch> started =
        DocumentFetch::Start(getter_, url, preflight, record,
                             base::BindOnce(&HostedPageContents::OnPreflightAnswered,
                                            weak_links_.GetWeakLink(), id, url, std::move(fetch)));
    started->SetTimeout(ResourceLoadTimeout());
    resource_fetches_[id] = {frame, std::move(started)};
    return;
  }
  SendFrameFetch(url, std::move(fetch));
}

void HostedPageContents::OnPreflightAnswered(uint64_t id, ParsedUrl url, FrameFetch fetch,
                                             DocumentFetchResult result) {
  resource_fetches_.erase(id);
  if (result.net_error != kNetOk ||
      !PreflightAllows(result.headers, SerializedOriginOf(fetch.document), fetch.mode,
                       fetch.script->method, fetch.script->fields)) {
    KILN_LOG(base::kLogWarning) << "a script request to another origin that did not allow it was "
                                   "refused: "
                                << url.text();
    return SendFetchReply(std::move(fetch), false, std::string(), FetchResponseType::kOpaque);
  }
  SendFrameFetch(url, std::move(fetch));
}

void HostedPageContents::SendFrameFetch(const ParsedUrl& url, FrameFetch fetch) {
  const int32_t frame = fetch.frame;
  const FetchCorsMode mode = fetch.mode;
  const bool frame_document = fetch.document_of_frame != 0;
  UrlRequest::ResourceRecord record;
  record.child_process_id = process_->process_id();
  record.frame_id = frame;
  record.resource_type = frame_document ? kSubframe : kSubresource;
  const uint64_t id = ++next_fetch_id_;
  LoadOptions options;
  options.user_agent = user_agent_override_;
  // The page names its referrer; one that is not an address of the asking document's origin (a
  // page claiming to come from elsewhere) is dropped.
  if (!fetch.referrer.empty()) {
    if (IsReferrerOfDocument(fetch.document, fetch.referrer)) {
      options.referrer = ParsedUrl(fetch.referrer).text();
    } else if (!std::exchange(referrer_refusal_logged_, true)) {
      KILN_LOG(base::kLogError) << process_->Describe()
                                << " named a referrer of another origin than its document's;"
                                << " sent none (and for later ones too)";
    }
  }
  // A CORS-mode request for another origin's resource says whose document asks; an anonymous
  // one carries no cookies there (and keeps none it is sent back), also when a redirect takes it
  // there from the document's origin.
  if (mode != FetchCorsMode::kNoCors && !IsSameOriginFetch(fetch.document, url)) {
    options.extra_headers = "Origin: " + SerializedOriginOf(fetch.document);
    if (mode == FetchCorsMode::kAnonymous) options.load_flags |= kLoadDoNotSendCookies;
  } else if (mode == FetchCorsMode::kAnonymous) {
    options.cookie_origin = fetch.document;
  }
  if (const ScriptRequestParts* script = fetch.script.get()) {
    options.method = script->method;
    for (const auto& [name, value] : script->fields) {
      if (!options.extra_headers.empty()) options.extra_headers += "\r\n";
      options.extra_headers += name + ": " + value;
    }
    if (script->has_body) {
      auto upload = std::make_shared<UploadData>();
      upload->AppendBytes(script->body);
      options.upload = std::move(upload);
    }
    // What another origin did not agree to (or was never asked) does not follow a redirect there.
    if (FetchNeedsPreflight(script->method, script->fields)) options.redirect_origin = url;
  }
  base::RefPtr<DocumentFetch> started =
      DocumentFetch::Start(getter_, url, options, record,
                           base::BindOnce(&HostedPageContents::OnResourceFetched,
                                          weak_links_.GetWeakLink(), id, std::move(fetch)));
  // A server that never answers costs the frame its load, not its page.
  started->SetTimeout(ResourceLoadTimeout());
  resource_fetches_[id] = {frame, std::move(started)};
}

void HostedPageContents::SendFetchReply(FrameFetch fetch, bool loaded, std::string bytes,
                                        FetchResponseType type, const FetchResponseFacts& facts) {
  asked_fetches_.erase({fetch.frame, fetch.request_id});
  if (!loaded) bytes.clear();
  // Answered: the frame's document is the one this process has seen (or none).
  if (fetch.document_of_frame != 0) awaiting_document_frames_.erase(fetch.document_of_frame);
  const uint64_t body_id = ++next_body_id_;
  const uint64_t size = bytes.size();
  // The page process learns of no cookie the response sets, and of a bounded list of fields.
  std::vector<std::string> fields;
  for (const auto& [name, value] : facts.headers) {
    if (fields.size() / 2 >= kMaxFetchedHeaderFields) break;
    if (base::EqualIgnoringAsciiCase(name, "set-cookie") ||
        base::EqualIgnoringAsciiCase(name, "set-cookie2")) {
      continue;
    }
    fields.push_back(name);
    fields.push_back(value);
  }
  if (!Send(std::make_unique<ResourceFetchedMessage>(
          fetch.frame, fetch.request_id, loaded, static_cast<int32_t>(type), body_id, size,
          facts.status_code, facts.status_text, facts.mime_type, facts.charset, fields))) {
    return;
  }
  (void)bodies_.Start(fetch.frame, body_id, std::move(bytes));
}

void HostedPageContents::OnResourceFetched(uint64_t id, FrameFetch fetch,
                                           DocumentFetchResult result) {
  resource_fetches_.erase(id);
  // A frame's document is of the address its fetch ended at (after redirects).
  auto own = frame_documents_.find(fetch.document_of_frame);
  if (own != frame_documents_.end() && result.final_url.is_valid()) own->second = result.final_url;
  if (own != frame_documents_.end() && result.net_error == kNetOk &&
      ResponseSandboxesOrigin(HeaderFieldList(result.headers.headers()))) {
    sandboxed_frames_.insert(fetch.document_of_frame);
  }
  bool loaded =
      result.net_error == kNetOk && (result.status_code == 0 || result.status_code / 100 == 2);
  // The response's type for the document; a CORS-mode response of another origin that does
  // not let the document read it fails like a network error.
  FetchResponseType type = FetchResponseType::kOpaque;
  if (loaded && fetch.document_of_frame == 0) {
    const bool http = result.final_url.SchemeIs("http") || result.final_url.SchemeIs("https");
    loaded = ClassifyFetchResponse(fetch.document, result.url_chain, fetch.mode,
                                   http ? &result.headers : nullptr, &type);
    if (!loaded) {
      KILN_LOG(base::kLogWarning) << "a resource of another origin that did not let the page "
                                     "read it was refused: "
                                  << result.final_url.text();
    }
  }
  // The kept copy is taken before the bytes go to the frame (as pieces, from the body itself).
  if (loaded && loaded_resources_.size() < kMaxKeptResources &&
      result.bytes.size() <= kMaxKeptResourceBytes - kept_resource_bytes_) {
    kept_resource_bytes_ += result.bytes.size();
    loaded_resources_.push_back({result.final_url, result.bytes});
  }
  // What the page's tools are told of the response: all of it, unless it is a CORS-mode
  // response of another origin the document could not read, of which the page learns no more
  // than that it failed.
  FetchResponseFacts facts;
  const bool hidden_for_origin = !loaded && fetch.mode != FetchCorsMode::kNoCors &&
                                 fetch.document_of_frame == 0 &&
                                 !IsSameOriginFetch(fetch.document, result.final_url);
  if (result.net_error == kNetOk && !hidden_for_origin) {
    facts.status_code = result.status_code;
    facts.status_text = result.headers.status_text();
    facts.mime_type = result.mime_type;
    facts.charset = result.charset;
    facts.headers = result.headers.headers();
  }
  SendFetchReply(std::move(fetch), loaded, loaded ? std::move(result.bytes) : std::string(), type,
                 facts);
}

void HostedPageContents::ServeInternalResource(const ParsedUrl& url, FrameFetch fetch) {
  // The sources take a copyable completion; the reply rides in a shared holder.
  auto held = std::make_shared<FrameFetch>(std::move(fetch));
  internal_sources_.StartRequest(
      url, [contents = weak_links_.GetWeakLink(), held](std::string mime_type, std::string bytes) {
        // Answered once; a request cancelled meanwhile (its frame went) is not answered.
        if (!contents || !contents->asked_fetches_.contains({held->frame, held->request_id})) {
          return;
        }
        const bool loaded = !bytes.empty();
        FrameFetch fetch = std::move(*held);
        held->frame = 0;
        held->request_id = 0;
        // Internal resources are for internal pages only, whose own they are; no status line
        // comes with them, only their type.
        FetchResponseFacts facts;
        if (loaded) facts.mime_type = std::move(mime_type);
        contents->SendFetchReply(std::move(fetch), loaded, std::move(bytes),
                                 FetchResponseType::kBasic, facts);
      });
}

bool ResponseSandboxesOrigin(const std::vector<std::string>& fields) {
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (!base::EqualIgnoringAsciiCase(fields[i], "content-security-policy")) continue;
    std::string_view value = fields[i + 1];
    size_t at = 0;
    while (at <= value.size()) {
      size_t end = value.find(',', at);
      if (end == std::string_view::npos) end = value.size();
      if (PolicySandboxesOrigin(value.substr(at, end - at))) return true;
      at = end + 1;
    }
  }
  return false;
}

bool IsReferrerOfDocument(const ParsedUrl& document, const std::string& referrer) {
  if (referrer.size() > kMaxPageRequestUrl) return false;
  const ParsedUrl named(referrer);
  return named.is_valid() && (named.SchemeIs("http") || named.SchemeIs("https")) &&
         IsSameOriginFetch(document, named);
}

bool MayFetchForDocument(const ParsedUrl& document, const ParsedUrl& resource) {
  // An internal page's files are for internal pages only: another document cannot read them
  // (nor learn what they hold).
  InternalPageSupport* support = GetInternalPageSupport();
  if (support != nullptr && support->IsInternalAddress(resource)) {
    return support->IsInternalAddress(document);
  }
  return !resource.SchemeIs("file") || document.SchemeIs("file");
}

void HostedPageContents::OnPageFrameMessage(const HostMessage& message) {
  // Frames are the main frame's: a child frame has no view of its own to show them in.
  if (message.routing_id() != routing_id_) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent a frame for a child frame";
    return;
  }
  if (frame_message_handler_ != nullptr) frame_message_handler_->OnPageFrameMessage(message);
}

void HostedPageContents::OnPageFrameWanted(const HostMessage& message) {
  if (message.routing_id() != routing_id_) {
    KILN_LOG(base::kLogError) << process_->Describe() << " asked for a frame of a child frame";
    return;
  }
  if (frame_message_handler_ != nullptr) frame_message_handler_->OnPageFrameWanted();
}

void HostedPageContents::OnTitleChanged(const HostMessage& message) {
  TitleChangedMessage::Params fields;
  if (message.routing_id() != routing_id_ || !TitleChangedMessage::Read(message, &fields)) return;
  title_ = std::get<0>(fields);
  DescribeAgent();
  navigator_.SetTitle(title_);
  ForEachLoadObserver([&](PageLoadObserver* o) { o->TitleChanged(title_); });
}

void HostedPageContents::DescribeAgent() {
  agent_entry()->SetDescription(base::ConvertWideToUtf8(title_), url_.text());
}

void HostedPageContents::NotifyFrameShown() {
  ++frames_shown_;
  const int64_t shown = frames_shown_;
  ForEachLoadObserver([&](PageLoadObserver* o) { o->OnFrameShown(shown); });
}

void HostedPageContents::OnMouseInputHandled(const HostMessage& message) {
  MouseInputHandledMessage::Params fields;
  if (message.routing_id() != routing_id_ || !MouseInputHandledMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "a mouse input answer of the page did not read; dropped";
    return;
  }
  if (mouse_input_results_.size() == kMaxKeptInputResults) {
    mouse_input_results_.erase(mouse_input_results_.begin());
  }
  mouse_input_results_.push_back({std::get<0>(fields), std::get<1>(fields)});
}

void HostedPageContents::OnKeyInputHandled(const HostMessage& message) {
  KeyInputHandledMessage::Params fields;
  if (message.routing_id() != routing_id_ || !KeyInputHandledMessage::Read(message, &fields)) {
    KILN_LOG(base::kLogError) << "a key input answer of the page did not read; dropped";
    return;
  }
  const auto& [kind, key_code, result] = fields;
  // The answer must be to the oldest key this side sent and the process has not answered: a page
  // process cannot make up keys for the window's accelerators, only leave the user's to them.
  if (keys_sent_to_ != process_.get() || keys_awaiting_answer_.empty() ||
      keys_awaiting_answer_.front().header.kind != kind ||
      keys_awaiting_answer_.front().key_code != key_code) {
    KILN_LOG(base::kLogError) << (process_ != nullptr ? process_->Describe()
                                                      : std::string("a page"))
                              << " answered a key it was not sent; dropped";
    return;
  }
  const KeyEventRecord record = keys_awaiting_answer_.front();
  keys_awaiting_answer_.pop_front();
  if (result != 0) return;
  (void)RequestsOf(this).HandleKeyboardEvent(this, record);
}

void HostedPageContents::OnRequestFullScreen(const HostMessage& message) {
  // One frame at a time: a second frame's request while another's stands is refused at once.
  const int32_t frame = message.routing_id();
  if (full_screen_frame_ != 0 && full_screen_frame_ != frame && OwnsFrame(full_screen_frame_)) {
    Send(std::make_unique<FullScreenAnswerMessage>(frame, kFullScreenRefused));
    return;
  }
  full_screen_frame_ = frame;
  full_screen_asked_ = true;
  RequestsOf(this).RequestFullScreen(this, frame);
}

void HostedPageContents::OnExitFullScreen(const HostMessage& message) {
  if (message.routing_id() != full_screen_frame_) return;
  base::WeakLink<HostedPageContents> self = weak_links_.GetWeakLink();
  RequestsOf(this).LeaveFullScreen(this);
  if (self) SendFullScreenAnswer(kFullScreenLeft);
}

void HostedPageContents::AnswerFullScreen(bool granted) {
  if (!full_screen_asked_) return;
  full_screen_asked_ = false;
  SendFullScreenAnswer(granted ? kFullScreenEntered : kFullScreenRefused);
}

void HostedPageContents::ExitFullScreen() { SendFullScreenAnswer(kFullScreenLeft); }

void HostedPageContents::SendFullScreenAnswer(int32_t answer) {
  const int32_t frame = full_screen_frame_;
  if (answer != kFullScreenEntered) {
    full_screen_frame_ = 0;
    full_screen_asked_ = false;
  }
  if (frame == 0 || !OwnsFrame(frame)) return;
  Send(std::make_unique<FullScreenAnswerMessage>(frame, answer));
}

void HostedPageContents::RefuseWindowRequest(const HostMessage& message, const char* what,
                                             bool* logged) {
  if (!std::exchange(*logged, true)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent " << what
                              << "; refused (and later ones of the document without a word)";
  }
  if (message.is_sync()) Send(MakeErrorReply(message));
}

void HostedPageContents::OnHostWindowRect(const HostMessage& message) {
  HostWindowRectMessage::Params fields;
  if (!message.is_sync() || !HostWindowRectMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable window rectangle request",
                               &window_rect_refusal_logged_);
  }
  if (message.routing_id() != routing_id_) {
    return RefuseWindowRequest(message, "a window rectangle request of a child frame",
                               &window_rect_refusal_logged_);
  }
  HostRect rect;
  const bool known = RequestsOf(this).GetHostWindowRect(this, &rect);
  auto reply = MakeReply(message);
  HostWindowRectMessage::WriteReply(reply.get(), known, known ? rect : HostRect());
  Send(std::move(reply));
}

void HostedPageContents::OnSetHostWindowRect(const HostMessage& message) {
  SetHostWindowRectMessage::Params fields;
  if (message.is_sync() || !SetHostWindowRectMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable window move", &window_rect_refusal_logged_);
  }
  if (message.routing_id() != routing_id_) {
    return RefuseWindowRequest(message, "a window move of a child frame",
                               &window_rect_refusal_logged_);
  }
  const HostRect& rect = std::get<0>(fields);
  if (!IsAcceptableHostWindowRect(rect)) {
    return RefuseWindowRequest(message,
                               "a window rectangle of a negative size or past the "
                               "coordinate range",
                               &window_rect_refusal_logged_);
  }
  RequestsOf(this).SetHostWindowRect(this, rect);
  // The window may have gone to another screen.
  SendPageScreen();
}

void HostedPageContents::OnScriptDialog(const HostMessage& message) {
  ScriptDialogMessage::Params fields;
  if (!message.is_sync() || !ScriptDialogMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable script dialog",
                               &script_dialog_refusal_logged_);
  }
  auto& [kind, text, default_text] = fields;
  if (message.routing_id() != routing_id_) {
    return RefuseWindowRequest(message, "a script dialog of a child frame",
                               &script_dialog_refusal_logged_);
  }
  if (kind != kScriptDialogAlert && kind != kScriptDialogConfirm && kind != kScriptDialogPrompt) {
    return RefuseWindowRequest(message, "a script dialog of an unknown kind",
                               &script_dialog_refusal_logged_);
  }
  if (text.size() > kMaxScriptDialogText || default_text.size() > kMaxScriptDialogText) {
    return RefuseWindowRequest(message, "a script dialog text longer than a dialog takes",
                               &script_dialog_refusal_logged_);
  }
  // The page waits for its dialog; a second one meanwhile is no script's.
  if (script_dialog_open_) {
    return RefuseWindowRequest(message, "a script dialog while another was open",
                               &script_dialog_refusal_logged_);
  }
  script_dialog_open_ = true;
  RequestsOf(this).RunScriptDialog(
      this, kind, text, kind == kScriptDialogPrompt ? default_text : std::u16string(),
      base::BindOnce(&HostedPageContents::OnScriptDialogAnswered, weak_links_.GetWeakLink(),
                     process_->child_id(), kind, MakeReply(message)));
}

void HostedPageContents::OnScriptDialogAnswered(int32_t child_id, int32_t kind,
                                                std::unique_ptr<HostMessage> reply, bool accepted,
                                                std::u16string text) {
  script_dialog_open_ = false;
  // A page that moved to another process meanwhile no longer waits for this answer.
  if (being_destroyed_ || process_ == nullptr || process_->child_id() != child_id) return;
  // An alert has no answer but its end; only a prompt's answer has a text.
  if (kind == kScriptDialogAlert) accepted = true;
  if (kind != kScriptDialogPrompt || !accepted) text.clear();
  ScriptDialogMessage::WriteReply(reply.get(), accepted, text);
  Send(std::move(reply));
}

class HostedPageContents::FrameHost final : public HostedFrame {
 public:
  FrameHost(HostedPageContents* contents, int32_t routing_id)
      : contents_(contents), routing_id_(routing_id) {}
  PageProcessHost* GetProcessHost() override { return contents_->GetProcessHost(); }
  HostedPage* GetPage() override { return contents_; }
  int32_t GetRoutingId() override { return routing_id_; }
  bool Send(std::unique_ptr<HostMessage> message) override {
    return contents_->Send(std::move(message));
  }

 private:
  HostedPageContents* const contents_;
  const int32_t routing_id_;
};

HostedFrame* HostedPageContents::GetFrameHost(int32_t routing_id) {
  std::erase_if(frame_hosts_, [this](const auto& entry) { return !OwnsFrame(entry.first); });
  if (!OwnsFrame(routing_id)) return nullptr;
  std::unique_ptr<FrameHost>& host = frame_hosts_[routing_id];
  if (host == nullptr) host = std::make_unique<FrameHost>(this, routing_id);
  return host.get();
}

void HostedPageContents::OnPageDocumentReplaced(const HostMessage& message) {
  PageDocumentReplacedMessage::Params fields;
  if (message.is_sync() || !PageDocumentReplacedMessage::Read(message, &fields) ||
      message.routing_id() != routing_id_) {
    KILN_LOG(base::kLogError) << process_->Describe()
                              << " sent an unreadable document replacement, or one of a child "
                                 "frame; refused";
    return;
  }
  const auto& [replaced, committed] = fields;
  // The main side's own navigation replaces the page's document anyway; a page that replaced
  // another document than the one sent last reports a commit the main side's overtook.
  if (fetch_ || pending_commit_ || replaced != document_url_.text()) return;
  const ParsedUrl url(committed);
  if (!MayPageCommitUrl(url, main_frame_fetches_.count(url.text()) != 0)) {
    KILN_LOG(base::kLogError) << process_->Describe() << " says its page shows a document of "
                              << (url.is_valid() ? url.scheme() + ":" : "an invalid URL")
                              << " it was never given; refused";
    return;
  }
  navigator_.DidCommitInPage(url);
  url_ = url;
  document_url_ = url;
  title_.clear();
  if (!site_process_group_ || !site_process_group_->IsSameSite(url_)) {
    site_process_group_ = SiteProcessGroup::ForUrl(url_, process_->child_id());
  }
  // What a save of the page writes: the bytes the page fetched for the document, when kept.
  document_bytes_.reset();
  for (const LoadedResource& resource : loaded_resources_) {
    if (resource.url.text() == url_.text()) {
      document_bytes_ = std::make_shared<const std::string>(resource.bytes);
    }
  }
  loaded_resources_.clear();
  kept_resource_bytes_ = 0;
  fetch_refusal_logged_ = false;
  window_rect_refusal_logged_ = false;
  script_dialog_refusal_logged_ = false;
  new_window_refusal_logged_ = false;
  download_refusal_logged_ = false;
  ping_refusal_logged_ = false;
  main_frame_fetches_.clear();
  // The old document's child frames went with it in the page.
  RevokeRetiringFrames();
  for (int32_t frame : frames_) {
    if (frame != routing_id_) retiring_frames_.insert(frame);
  }
  full_screen_frame_ = 0;
  full_screen_asked_ = false;
  DescribeAgent();
  loading_ = true;
  if (!ForEachLoadObserver([&](PageLoadObserver* o) { o->DidStartLoading(url_); })) return;
  ForEachLoadObserver([&](PageLoadObserver* o) { o->DidCommitNavigation(url_); });
}

void HostedPageContents::OnNewWindowRequest(const HostMessage& message) {
  NewWindowRequestMessage::Params fields;
  if (message.is_sync() || !NewWindowRequestMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable new window request",
                               &new_window_refusal_logged_);
  }
  const auto& [url, name, disposition] = fields;
  if (message.routing_id() != routing_id_) {
    return RefuseWindowRequest(message, "a new window request of a child frame",
                               &new_window_refusal_logged_);
  }
  if (!IsAcceptableNewWindowRequest(url, name, disposition)) {
    return RefuseWindowRequest(message,
                               "a new window request of an unknown disposition, a script URL or "
                               "a URL or name past its limit",
                               &new_window_refusal_logged_);
  }
  const ParsedUrl target = url.empty() ? ParsedUrl("about:blank") : ParsedUrl(url);
  const std::string name_text = base::ConvertWideToUtf8(name);
  // The main process's client decides first: it may take the request (and hand it to the page's
  // owner itself, or refuse it).
  bool forward = false;
  MainProcessClientInterface* client = GetMainProcessClient();
  if (client != nullptr && process_ != nullptr &&
      !client->DecideOpenRequest(process_->child_id(), message.routing_id(), target, name_text,
                                 disposition, {}, nullptr, &forward)) {
    return;
  }
  // FIXME: a page process cannot open a window of its own yet, so a request the client leaves to
  // the child goes to the page's owner as well.
  RequestsOf(this).OnNewWindowRequest(this, target, name_text, disposition, {}, nullptr);
}

namespace {

// The page's text on one line, cut to about `limit` bytes: a line break or another control
// character is written escaped, so no page writes lines of its own to the output.
void AppendConsoleText(std::string_view text, size_t limit, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Cut only where a character starts.
    if ((c & 0xC0) != 0x80 && out->size() >= limit) {
      out->append("...");
      return;
    }
    if (c == '\n') {
      out->append("\\n");
    } else if (c == '\r') {
      out->append("\\r");
    } else if (c == '\t') {
      out->append("\\t");
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out->append("\\x");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 0xF]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
}

}  // namespace

std::string ConsoleLineForStandardError(int32_t level, std::string_view page_url,
                                        std::u16string_view text, std::u16string_view source,
                                        int32_t line) {
  std::string url_part, text_part, source_part;
  AppendConsoleText(page_url, kMaxConsoleLineAddress, &url_part);
  AppendConsoleText(base::ConvertWideToUtf8(std::u16string(text)), kMaxConsoleLineText, &text_part);
  AppendConsoleText(base::ConvertWideToUtf8(std::u16string(source)), kMaxConsoleLineAddress,
                    &source_part);
  return std::string(level >= kConsoleError ? "console error of " : "console warning of ") +
         url_part + ": \"" + text_part + "\", source: " + source_part + " (" +
         std::to_string(line) + ")\n";
}

void HostedPageContents::WriteConsoleLineToStandardError(int32_t level, std::string_view page_url,
                                                         const std::u16string& text,
                                                         const std::u16string& source,
                                                         int32_t line) {
  const std::string out = ConsoleLineForStandardError(level, page_url, text, source, line);
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
}

void HostedPageContents::OnConsoleMessage(const HostMessage& message) {
  ConsoleMessageReport::Params fields;
  if (!ConsoleMessageReport::Read(message, &fields) || std::get<0>(fields) < kConsoleVerbose ||
      std::get<0>(fields) > kConsoleError) {
    KILN_LOG(base::kLogError) << process_->Describe() << " sent an unreadable console message";
    return;
  }
  const auto& [level, text, line, source, stack] = fields;
  // The log names the page and the place, as the page's console would show it.
  const int32_t severity = level == kConsoleError     ? base::kLogError
                           : level == kConsoleWarning ? base::kLogWarning
                                                      : base::kLogInfo;
  if (base::IsSeverityLogged(severity)) {
    base::LogMessage(kConsoleLogFile, line, severity).stream()
        << "console of " << url_.text() << ": \"" << base::ConvertWideToUtf8(text)
        << "\", source: " << base::ConvertWideToUtf8(source) << " (" << line << ")";
  } else if (level >= kConsoleWarning) {
    // Without the log the page's warnings and errors still reach standard error.
    WriteConsoleLineToStandardError(level, url_.text(), text, source, line);
  }
  RequestsOf(this).OnPageMessageReport(this, level, text, line, source,
                                       stack.empty() ? nullptr : &stack);
}

void HostedPageContents::OnDocumentLoaded(const HostMessage& message) {
  DocumentLoadedMessage::Params fields;
  const bool main_frame = message.routing_id() == routing_id_;
  if (!main_frame && !OwnsFrame(message.routing_id())) return;
  if (!DocumentLoadedMessage::Read(message, &fields)) return;
  if (fetch_ || pending_commit_) return;  // a newer navigation is under way
  // The stand-in knows a frame only as main or held by another: a child frame's parent is named
  // as the main frame, which is all its observers read of it.
  const ContentsFrame main;
  const ContentsFrame child(&main, std::u16string());
  const ParsedUrl frame_url(std::get<0>(fields));
  const bool alive = ForEachLoadObserver([&](PageLoadObserver* o) {
    o->OnFrameDone(main_frame ? &main : &child, main_frame ? url_ : frame_url);
  });
  if (!alive || !main_frame) return;
  RevokeRetiringFrames();
  loading_ = false;
  ForEachLoadObserver([&](PageLoadObserver* o) { o->DidFinishLoad(url_); });
}

void HostedPageContents::OnChildExited(ChildProcessHost* host, int exit_code) {
  if (host == process_.get()) {
    // Nobody waits for the loads of a process that ended.
    CancelFrameFetches(0);
    ForEachLoadObserver([&](PageLoadObserver* o) { o->PageProcessGone(exit_code); });
    return;
  }
  if (host == pending_process_.get()) {
    // The load goes on in the current process.
    pending_instance_ = nullptr;
    retired_processes_.push_back(std::move(pending_process_));
  }
  // Not from inside the host's own report.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&HostedPageContents::DeleteRetiredProcess, weak_links_.GetWeakLink(), host));
}

}  // namespace runtime_base

namespace runtime_base {

void HostedPageContents::OnPageDownload(const HostMessage& message) {
  PageDownloadMessage::Params fields;
  if (message.is_sync() || !PageDownloadMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable download request",
                               &download_refusal_logged_);
  }
  const auto& [url_text, name] = fields;
  const int32_t frame = message.routing_id();
  const ParsedUrl url(url_text);
  // Note: a blob's bytes live in the page process's blob registry, out of this process's reach, so
  // a download of one here could only end interrupted; it is refused and said so instead.
  if (url.SchemeIs("blob")) {
    return RefuseWindowRequest(message,
                               "a download of a blob: URL, whose bytes only the page process "
                               "holds (the application may save them itself)",
                               &blob_download_refusal_logged_);
  }
  if (!IsAcceptablePageDownload(url, name)) {
    return RefuseWindowRequest(message,
                               "a download of a scheme it may not save, or of a URL or name past "
                               "its limit",
                               &download_refusal_logged_);
  }
  // A data: URL is the page's own; any other its document must be allowed to ask for.
  const bool own = url.SchemeIs("data");
  if (retiring_frames_.count(frame) != 0 || (!own && !MayFetchForFrame(frame, url))) {
    return RefuseWindowRequest(message, "a download its document may not ask for",
                               &download_refusal_logged_);
  }
  RequestsOf(this).OnPageDownloadRequest(this, url, base::ConvertWideToUtf8(name));
}

void HostedPageContents::OnHyperlinkPing(const HostMessage& message) {
  HyperlinkPingMessage::Params fields;
  if (message.is_sync() || !HyperlinkPingMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable hyperlink ping", &ping_refusal_logged_);
  }
  const int32_t frame = message.routing_id();
  const ParsedUrl ping_url(std::get<0>(fields));
  const ParsedUrl destination(std::get<1>(fields));
  if (!IsAcceptableHyperlinkPing(ping_url, destination)) {
    return RefuseWindowRequest(message, "a hyperlink ping that is not to http or https",
                               &ping_refusal_logged_);
  }
  if (retiring_frames_.count(frame) != 0 || !MayFetchForFrame(frame, ping_url)) {
    return RefuseWindowRequest(message, "a hyperlink ping its document may not send",
                               &ping_refusal_logged_);
  }
  if (ping_fetches_.size() >= kMaxPingsInFlight) {
    return RefuseWindowRequest(message, "more hyperlink pings than go out at once",
                               &ping_refusal_logged_);
  }
  // The fields say where the click came from by how far the ping goes, judged by the document
  // the frame committed (never by what the page claims).
  LoadOptions options;
  options.user_agent = user_agent_override_;
  options.load_flags = kLoadDoNotSendCookies;
  options.extra_headers =
      HyperlinkPingFields(DocumentUrlOfFrame(frame), ping_url, destination, &options.referrer);
  SendUnansweredPost(frame, ping_url, "PING", &options);
}

void HostedPageContents::OnPolicyViolationReport(const HostMessage& message) {
  PolicyViolationReportMessage::Params fields;
  if (message.is_sync() || !PolicyViolationReportMessage::Read(message, &fields)) {
    return RefuseWindowRequest(message, "an unreadable policy violation report",
                               &policy_report_refusal_logged_);
  }
  const int32_t frame = message.routing_id();
  const ParsedUrl report_url(std::get<0>(fields));
  if (!IsAcceptablePolicyReport(report_url, std::get<1>(fields))) {
    return RefuseWindowRequest(message, "a policy violation report that is not to http or https",
                               &policy_report_refusal_logged_);
  }
  if (retiring_frames_.count(frame) != 0 || !MayFetchForFrame(frame, report_url)) {
    return RefuseWindowRequest(message, "a policy violation report its document may not send",
                               &policy_report_refusal_logged_);
  }
  if (ping_fetches_.size() >= kMaxPingsInFlight) {
    return RefuseWindowRequest(message, "more policy violation reports than go out at once",
                               &policy_report_refusal_logged_);
  }
  LoadOptions options;
  options.user_agent = user_agent_override_;
  options.load_flags = kLoadDoNotSendCookies;
  options.extra_headers = "Content-Type: application/csp-report";
  SendUnansweredPost(frame, report_url, std::get<1>(fields), &options);
}

void HostedPageContents::SendUnansweredPost(int32_t frame, const ParsedUrl& url,
                                            const std::string& body_bytes, LoadOptions* options) {
  auto body = std::make_shared<UploadData>();
  body->AppendBytes(body_bytes);
  options->upload = std::move(body);
  UrlRequest::ResourceRecord record;
  record.child_process_id = process_->process_id();
  record.frame_id = frame;
  record.resource_type = kSubresource;
  const uint64_t id = ++next_ping_id_;
  ping_fetches_[id] = DocumentFetch::Start(
      getter_, url, *options, record,
      base::BindOnce(&HostedPageContents::OnPingSent, weak_links_.GetWeakLink(), id));
}

void HostedPageContents::OnPingSent(uint64_t id, DocumentFetchResult result) {
  // Nobody reads a ping's answer.
  ping_fetches_.erase(id);
}

}  // namespace runtime_base
