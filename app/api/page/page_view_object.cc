#include "app/api/page/page_view_object.h"

#include <v8-container.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/live_page_views.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/page/download_target_chooser.h"
#include "app/api/page/main_process_hooks.h"
#include "app/api/page/page_load_timing_recorder.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/page/upload_body_conversion.h"
#include "app/api/page/windowed_frame_subscription.h"
#include "app/api/partition/partition_context.h"
#include "app/api/session/page_preferences.h"
#include "base/callback/bind.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

const ScriptClassTag PageViewObject::kScriptClass = {"PageViewObject", nullptr};

namespace {

// The mode of the view a page was made for, kept on the page itself.
const char kViewModeRecordKey = 0;
class ViewModeRecord final : public runtime_base::UserDataRecord {
 public:
  explicit ViewModeRecord(int32_t mode) : mode(mode) {}
  const int32_t mode;
};

void RecordViewMode(runtime_base::HostedPage* page, int32_t mode) {
  page->SetUserData(&kViewModeRecordKey, std::make_unique<ViewModeRecord>(mode));
}

const char kPageViewClassKey = 0;
const char kContentsIdKey = 0;

const BuiltinModuleRecord kPageViewModule = {PageViewObject::kModuleName,
                                             &PageViewObject::InstallPageViewModule};

// The longest URL a page loads; longer ones fail as invalid.
constexpr size_t kMaxUrlLength = 2 * 1024 * 1024;

// The registry id of the view made for a contents, kept with the contents.
class ContentsIdAttachment final : public runtime_base::PageAttachment {
 public:
  explicit ContentsIdAttachment(int32_t id) : id_(id) {}
  int32_t id() const { return id_; }

 private:
  int32_t id_;
};

int32_t FindContentsId(const runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return 0;
  auto* attachment = static_cast<ContentsIdAttachment*>(contents->GetAttachment(&kContentsIdKey));
  return attachment == nullptr ? 0 : attachment->id();
}

// A view made by script with the class itself has no native object: its members throw the
// holder error instead of reading a field that was never set.
bool OptionIsTrue(const ScriptDictionary& options, std::string_view key) {
  bool value = false;
  return options.GetBoolean(key, &value) && value;
}

// The creation options as the page's preference record keeps them: without the keys that name
// script objects and without the subview flag. Options that do not convert give an empty record.
base::ValueDictionary ReadPreferenceOptions(v8::Isolate* isolate, const ScriptDictionary& options) {
  base::ValueDictionary record;
  if (options.IsEmpty() || !ToValueDictionary(isolate, options.GetHandle(), &record)) return {};
  for (const char* key : {PageViewObject::kEmbedderOption, PageViewObject::kPartitionObjectOption,
                          PageViewObject::kSubviewOption}) {
    record.RemoveForKey(key, nullptr);
  }
  return record;
}

}  // namespace

std::string_view PageViewModeToText(int32_t mode) {
  switch (mode) {
    case kPageViewBackground:
      return "backgroundPage";
    case kPageViewWindow:
      return "window";
    case kPageViewService:
      return "servicePage";
    case kPageViewRemote:
      return "remote";
    case kPageViewSubview:
      return "subview";
    case kPageViewOffscreen:
      return "offscreen";
  }
  return "";
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, PageViewModeResult value) {
  slot.Set(MakeScriptString(isolate, PageViewModeToText(value.mode)));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, PageContentsResult value) {
  if (value.contents == nullptr) {
    slot.SetNull();
    return;
  }
  v8::Local<v8::Object> wrapper =
      PageViewObject::GetOrCreatePageViewObject(isolate, value.contents).first;
  if (!wrapper.IsEmpty()) slot.Set(wrapper);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        PageContentsArgument* out) {
  auto* view = UnwrapScriptObject<PageViewObject>(isolate, value);
  if (view == nullptr || view->contents() == nullptr) return false;
  *out = PageContentsArgument{view, view->contents()};
  return true;
}

bool GrantablePathFromUrl(const runtime_base::ParsedUrl& url, base::FilePath* out) {
  return runtime_base::ConfinedPathOfFileUrl(url, out);
}

int32_t PageViewObject::ReadMode(const ScriptDictionary& options) {
  if (OptionIsTrue(options, kSubviewOption)) return kPageViewSubview;
  if (OptionIsTrue(options, kBackgroundOption)) return kPageViewBackground;
  if (OptionIsTrue(options, kServiceOption)) return kPageViewService;
  if (OptionIsTrue(options, kOffscreenOption)) return kPageViewOffscreen;
  return kPageViewWindow;
}

PageViewObject::PageViewObject(int32_t mode, runtime_base::HostedPageContents* observed)
    : RegisteredScriptObject(&kScriptClass), mode_(mode) {
  LivePageViewSet::Get().Insert(this);
  if (observed != nullptr) Observe(observed);
}

void PageViewObject::DeleteForOwner() {
  deleted_at_shutdown_ = true;
  delete this;
}

PageViewObject::~PageViewObject() {
  LivePageViewSet::Get().Erase(this);
  DetachEmbedded();
  if (host_ != nullptr && host_->holder() != nullptr) {
    // A view shown in another one leaves it first, and hears nothing of its page from here on.
    if (sizer_ != nullptr) {
      sizer_->Detach();
      sizer_->Observe(nullptr);
    }
    // The page goes with its view: the script hears it first, then the holder goes in a later
    // task, after this object has stopped observing it.
    if (process_gone_ || contents_ != nullptr) {
      EmitEvent(this, kProcessGoneEvent, contents_ ? contents_->process()->child_id() : 0);
    }
    EmitEvent(this, kClosingEvent);
    StopObserving();
    host_->ReleaseContentsHolder(/*later=*/!deleted_at_shutdown_);
  }
  sizer_.reset();
  StopObserving();
  weak_links_.Invalidate();
  strong_wrapper_.Reset();
  partition_.Reset();
  inspection_contents_.Reset();
  contents_record_object_.Reset();
}

void PageViewObject::Observe(runtime_base::HostedPageContents* contents) {
  StopObserving();
  contents_ = contents;
  reply_target_.set_contents(contents);
  contents_->AddLoadObserver(this);
  PageLoadTimingRecorder::AttachTo(contents);
}

void PageViewObject::StopObserving() {
  windowed_frames_.reset();
  if (contents_ == nullptr) return;
  contents_->RemoveLoadObserver(this);
  contents_ = nullptr;
  reply_target_.set_contents(nullptr);
}

std::pair<v8::Local<v8::Object>, PageViewObject*> PageViewObject::CreatePageViewObject(
    v8::Isolate* isolate, const ScriptDictionary& options) {
  auto* object = new PageViewObject(ReadMode(options), nullptr);
  object->set_delete_in_first_pass(true);
  options.GetBoolean(kKeptOption, &object->kept_option_);
  PageViewObject* embedder = nullptr;
  if (options.GetWrappedObject(kEmbedderOption, &embedder) && embedder != nullptr) {
    object->embedder_ = embedder->weak_links_.GetWeakLink();
  }
  options.GetBoolean(kInspectionOption, &object->inspection_enabled_);
  if (object->mode_ == kPageViewSubview) object->sizer_ = std::make_unique<EmbeddedViewSizer>();

  // The partition: an object given beats a name; neither gives the default partition.
  PartitionContext* partition = nullptr;
  v8::Local<v8::Object> partition_wrapper;
  if (options.GetWrappedObject(kPartitionObjectOption, &partition)) {
    partition_wrapper = partition->GetWrapper();
  }
  if (partition == nullptr) {
    std::string name;
    options.GetString(kPartitionNameOption, &name);
    std::tie(partition_wrapper, partition) =
        PartitionContext::GetPartitionContext(isolate, name, base::ValueDictionary());
  }
  if (partition == nullptr) {
    delete object;
    return {};
  }
  object->partition_.Reset(isolate, partition_wrapper);
  // The page's preferences are attached before its process starts: its switches and the flags
  // the main process's client keeps for it come from them.
  base::ValueDictionary preferences = ReadPreferenceOptions(isolate, options);
  auto contents = std::make_unique<runtime_base::HostedPageContents>(
      partition->backend()->request_context_getter(),
      base::BindOnce(
          [](const base::ValueDictionary* preferences, int32_t mode,
             runtime_base::HostedPageContents* page) {
            PagePreferences::CreateFromValues(page, std::move(*preferences->Clone()));
            // What the page's first process must get before its scripts run depends on it.
            RecordViewMode(page, mode);
          },
          &preferences, object->mode_));
  AttachPagePreferenceRecord(contents.get(), std::move(preferences));
  auto made = Init(isolate, object, std::move(contents), partition->backend());
  double factor = 0;
  if (made.second != nullptr && options.GetDouble(kZoomFactorOption, &factor) && factor > 0 &&
      std::isfinite(factor)) {
    made.second->zoom_record()->set_default_factor(factor);
  }
  return made;
}

std::pair<v8::Local<v8::Object>, PageViewObject*> PageViewObject::CreatePageViewObjectForContents(
    v8::Isolate* isolate, std::unique_ptr<runtime_base::HostedPageContents> contents,
    SessionContext* backend) {
  auto* object = new PageViewObject(kPageViewWindow, nullptr);
  if (contents != nullptr) RecordViewMode(contents.get(), kPageViewWindow);
  auto [partition_wrapper, partition] = PartitionContext::WrapPartitionBackend(isolate, backend);
  if (partition != nullptr) object->partition_.Reset(isolate, partition_wrapper);
  return Init(isolate, object, std::move(contents), backend);
}

std::pair<v8::Local<v8::Object>, PageViewObject*> PageViewObject::GetOrCreatePageViewObject(
    v8::Isolate* isolate, runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return {};
  const int32_t id = FindContentsId(contents);
  if (id != 0) {
    if (PageViewObject* found = FindPageViewObject(isolate, id)) {
      return {found->GetWrapper(), found};
    }
  }
  return Wrap(isolate, new PageViewObject(kPageViewRemote, contents));
}

std::pair<v8::Local<v8::Object>, PageViewObject*> PageViewObject::Init(
    v8::Isolate* isolate, PageViewObject* object,
    std::unique_ptr<runtime_base::HostedPageContents> contents, SessionContext* backend) {
  object->Observe(contents.get());
  PageHost::Client* client = object;
  object->host_ = std::make_unique<PageHost>(BrowsingContextUse<SessionContext>(backend), client);
  object->host_->Attach(std::move(contents));
  object->InstallContentsNotices();
  PageZoomRecord* zoom = EnsurePageZoomRecord(object->contents_, backend);
  object->override_text_ = backend->GetUserAgent();
  if (object->sizer_ != nullptr) {
    object->sizer_->Bind(object, zoom);
    object->sizer_->Observe(object->contents_);
    // The view is shown in its embedder's window while that window lives.
    PageViewObject* embedder = object->embedder_.get();
    HostWindowAttachment* window = embedder == nullptr || embedder->contents_ == nullptr
                                       ? nullptr
                                       : HostWindowAttachment::Find(embedder->contents_);
    if (window != nullptr && window->window() != nullptr) {
      object->host_->SetHostWindow(window->window());
    }
    const ViewSize preferred = object->sizer_->PreferredSize();
    object->ResizeView({preferred.width, preferred.height});
  }
  return Wrap(isolate, object);
}

std::pair<v8::Local<v8::Object>, PageViewObject*> PageViewObject::Wrap(v8::Isolate* isolate,
                                                                       PageViewObject* object) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> wrapper;
  if (!GetPageViewClassTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(
          &wrapper)) {
    delete object;
    return {};
  }
  object->AttachWrapper(isolate, wrapper);
  object->strong_wrapper_.Reset(isolate, wrapper);
  if (object->contents_ != nullptr) {
    object->contents_->SetAttachment(&kContentsIdKey,
                                     std::make_unique<ContentsIdAttachment>(object->id()));
  }
  return {wrapper, object};
}

PageViewObject* PageViewObject::FindPageViewObject(v8::Isolate* isolate, int32_t id) {
  return FindRegisteredObject<PageViewObject>(isolate, id);
}

void PageViewObject::OnContentsDestroyed() {
  // The zoom record that the views shown in this one follow goes with the contents.
  DetachEmbedded();
  windowed_frames_.reset();
  contents_ = nullptr;
  reply_target_.set_contents(nullptr);
  Registry().Remove(id());
  v8::Isolate* isolate = this->isolate();
  if (isolate != nullptr && HasWrapper()) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Object> wrapper = GetWrapper();
    EmitEvent(this, kDestroyedEvent);
    // From here on the wrapper no longer reaches this object: members throw the holder error.
    if (!wrapper.IsEmpty() && wrapper->InternalFieldCount() > 0) {
      wrapper->SetAlignedPointerInInternalField(0, nullptr);
    }
  }
  strong_wrapper_.Reset();
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce([](base::WeakLink<PageViewObject> view) { delete view.get(); },
                     weak_links_.GetWeakLink()));
}

void PageViewObject::EmitLoadFailure(const std::string& url, int net_error) {
  EmitEvent(this, kLoadFailEvent, static_cast<int32_t>(net_error),
            runtime_base::NetErrorText(net_error), url, true);
}

void PageViewObject::DidStartLoading(const runtime_base::ParsedUrl& url) {
  EmitEvent(this, kLoadStartEvent, url.text());
}

void PageViewObject::DidCommitNavigation(const runtime_base::ParsedUrl& url) {
  process_gone_ = false;
  EmitEvent(this, kLoadCommitEvent, url.text());
}

void PageViewObject::DidFinishLoad(const runtime_base::ParsedUrl& url) {
  // The page's own view re-applies its zoom for the new document.
  if (host_ != nullptr && zoom_record() != nullptr) {
    zoom_record()->OnNavigationFinished({url, /*committed=*/true, /*main_frame=*/true, false});
  }
  EmitEvent(this, kLoadFinishEvent, url.text());
}

void PageViewObject::DidFailLoad(const runtime_base::ParsedUrl& url, int net_error) {
  EmitLoadFailure(url.text(), net_error);
}

void PageViewObject::TitleChanged(const std::u16string& title) {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  EmitEvent(this, kTitleEvent, v8::Local<v8::Value>(MakeScriptWideString(isolate, title)));
}

void PageViewObject::PageProcessGone(int exit_code) {
  process_gone_ = true;
  EmitEvent(this, kProcessGoneEvent, static_cast<int32_t>(exit_code));
}

void PageViewObject::OnFrameShown(int64_t frames_shown) {
  // A count beyond 32 bits stays at the largest.
  EmitEvent(
      this, kFrameShownEvent,
      static_cast<int32_t>(std::min<int64_t>(frames_shown, std::numeric_limits<int32_t>::max())));
}

int64_t PageViewObject::GetIdentity() {
  if (contents_ == nullptr) return 0;
  // The process id in the upper half, the routing id sign-extended below it.
  const auto process =
      static_cast<uint64_t>(static_cast<int64_t>(contents_->process()->child_id()));
  return static_cast<int64_t>((process << 32) +
                              static_cast<uint64_t>(int64_t{contents_->routing_id()}));
}

int32_t PageViewObject::GetProcessId() {
  return contents_ == nullptr ? 0 : contents_->process()->child_id();
}

int32_t PageViewObject::GetOsProcessId() {
  return contents_ == nullptr ? 0 : contents_->process()->process_id();
}

bool PageViewObject::Equals(PageViewObject* other) { return GetIdentity() == other->GetIdentity(); }

void PageViewObject::LoadUrl(const runtime_base::ParsedUrl& url, ArgumentCursor* cursor) {
  // A URL that cannot be loaded is reported as a failed load, never thrown.
  if (!url.is_valid() || url.text().size() > kMaxUrlLength) {
    EmitLoadFailure(url.text(), runtime_base::kNetInvalidUrl);
    return;
  }
  if (contents_ == nullptr) return;
  runtime_base::LoadOptions load;
  ScriptDictionary options;
  if (cursor->HasNext())
    ObjectArgumentToDictionary(cursor->isolate(), cursor->PeekNext(), &options);
  if (!options.IsEmpty()) {
    runtime_base::ParsedUrl referrer;
    if (options.GetUrl(kReferrerOption, &referrer) && referrer.is_valid()) {
      load.referrer = referrer.text();
    }
    std::string text;
    if (options.GetString(kOverrideTextOption, &text)) SetOverrideText(text, cursor);
    options.GetString(kExtraHeadersOption, &load.extra_headers);
    if (!ReadContentOptions(cursor, options, &load)) return;
  }
  contents_->navigator()->LoadUrl(url, load);
}

void PageViewObject::StartItem(const runtime_base::ParsedUrl& url) {
  StartSessionItem(url, std::string(), host_ != nullptr ? host_->host_window() : nullptr);
}

void PageViewObject::StartSessionItem(const runtime_base::ParsedUrl& url,
                                      const std::string& suggested_name, WindowBase* window) {
  if (host_ == nullptr || host_->backend() == nullptr) return;
  // The session's chooser decides where the item goes, once its response started.
  EnsureDownloadTargetChooser(host_->backend(), isolate());
  runtime_base::ItemStartOptions options;
  if (window != nullptr) options.owner_window = window->GetNativeHandle();
  options.suggested_name = suggested_name;
  host_->backend()->GetItemManager()->StartItem(url, options);
}

runtime_base::ParsedUrl PageViewObject::GetUrl() {
  return contents_ == nullptr ? runtime_base::ParsedUrl() : contents_->url();
}

std::u16string PageViewObject::GetPageText() {
  return contents_ == nullptr ? u"" : contents_->title();
}

bool PageViewObject::IsBusy() { return contents_ != nullptr && contents_->is_loading(); }

bool PageViewObject::IsMainFrameBusy() {
  // The stand-in page loads only its main frame's document, so both tests agree.
  return IsBusy();
}

bool PageViewObject::IsWaiting() {
  return contents_ != nullptr && contents_->navigator()->has_pending() && !contents_->is_loading();
}

void PageViewObject::Halt() {
  if (contents_ != nullptr) contents_->navigator()->Stop();
}

// A history move keeps the page in its process: the flag is set for the navigation the move starts
// (which asks for its process at once) and dropped after it, so that a move with nowhere to go
// does not leave it for a later load.
void PageViewObject::GoBack() {
  if (contents_ == nullptr) return;
  SetKeepProcessOnce();
  contents_->navigator()->GoBack();
  ClearKeepProcessOnce();
}

void PageViewObject::GoForward() {
  if (contents_ == nullptr) return;
  SetKeepProcessOnce();
  contents_->navigator()->GoForward();
  ClearKeepProcessOnce();
}

void PageViewObject::GoToOffset(int32_t offset) {
  if (contents_ == nullptr) return;
  SetKeepProcessOnce();
  contents_->navigator()->GoToOffset(offset);
  ClearKeepProcessOnce();
}

bool PageViewObject::IsProcessGone() { return process_gone_; }

void PageViewObject::SetOverrideText(const std::string& text, ArgumentCursor*) {
  override_text_ = text;
  if (contents_ != nullptr) contents_->set_user_agent_override(text);
}

std::string PageViewObject::GetOverrideText() { return override_text_; }

void PageViewObject::GrantPathToProcess(const runtime_base::ParsedUrl& url) {
  base::FilePath path;
  if (!GrantablePathFromUrl(url, &path)) {
    if (v8::Isolate* isolate = this->isolate()) {
      isolate->ThrowException(MakeErrorKindA(isolate, kUngrantablePathMessage));
    }
    return;
  }
  if (contents_ == nullptr) return;
  runtime_base::ProcessGrants::Get()->GrantReadFile(contents_->process()->child_id(), path);
}

v8::Local<v8::Value> PageViewObject::GetPartition(v8::Isolate* isolate) {
  if (partition_.IsEmpty()) return v8::Null(isolate);
  return partition_.Get(isolate);
}

void PageViewObject::PageViewModule(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> tmpl) {
  tmpl->SetClassName(MakeScriptString(isolate, kClassName));
  v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
  // The prototype's own members, in the class's fixed order: the two every script-exposed class
  // has, the methods, then the accessors.
  InstallCommonTemplateMembers(isolate, prototype);
  InstallBoundMethod(isolate, prototype, "getId", &PageViewObject::GetIdentity);
  InstallBoundMethod(isolate, prototype, "getProcessId", &PageViewObject::GetProcessId);
  InstallBoundMethod(isolate, prototype, "getOSProcessId", &PageViewObject::GetOsProcessId);
  InstallBoundMethod(isolate, prototype, "equal", &PageViewObject::Equals);
  InstallBoundMethod(isolate, prototype, "navigate", &PageViewObject::LoadUrl);
  InstallBoundMethod(isolate, prototype, "downloadURL", &PageViewObject::StartItem);
  InstallBoundMethod(isolate, prototype, "address", &PageViewObject::GetUrl);
  InstallBoundMethod(isolate, prototype, "getTitle", &PageViewObject::GetPageText);
  InstallBoundMethod(isolate, prototype, "isLoading", &PageViewObject::IsBusy);
  InstallBoundMethod(isolate, prototype, "isLoadingMainFrame", &PageViewObject::IsMainFrameBusy);
  InstallBoundMethod(isolate, prototype, "isWaitingForResponse", &PageViewObject::IsWaiting);
  InstallBoundMethod(isolate, prototype, "abort", &PageViewObject::Halt);
  InstallBoundMethod(isolate, prototype, "retreat", &PageViewObject::GoBack);
  InstallBoundMethod(isolate, prototype, "goForwards", &PageViewObject::GoForward);
  InstallBoundMethod(isolate, prototype, "historyJump", &PageViewObject::GoToOffset);
  InstallBoundMethod(isolate, prototype, "isCrashed", &PageViewObject::IsProcessGone);
  InstallBoundMethod(isolate, prototype, "setUserAgent", &PageViewObject::SetOverrideText);
  InstallBoundMethod(isolate, prototype, "getUserAgent", &PageViewObject::GetOverrideText);
  InstallBoundMethod(isolate, prototype, "savePage", &PageViewObject::SavePage);
  InstallBoundMethod(isolate, prototype, "openExaminer", &PageViewObject::OpenInspectionWindow);
  InstallBoundMethod(isolate, prototype, "closeExaminer", &PageViewObject::CloseInspectionWindow);
  InstallBoundMethod(isolate, prototype, "isExaminerOpened",
                     &PageViewObject::IsInspectionWindowOpen);
  InstallBoundMethod(isolate, prototype, "isExaminerFocused",
                     &PageViewObject::IsInspectionWindowActive);
  InstallBoundMethod(isolate, prototype, "dispatchDebuggerInput",
                     &PageViewObject::DispatchInspectorInput);
  InstallBoundMethod(isolate, prototype, "sendDebuggerStopSignal",
                     &PageViewObject::SendInspectorStop);
  InstallBoundMethod(isolate, prototype, "toggleExaminer", &PageViewObject::ToggleInspectionWindow);
  InstallBoundMethod(isolate, prototype, "examineAtPoint", &PageViewObject::InspectAt);
  InstallBoundMethod(isolate, prototype, "setBlockKeysForwarding",
                     &PageViewObject::SetBlockKeysForwarding);
  InstallBoundMethod(isolate, prototype, "setSoundMuted", &PageViewObject::SetFlagD);
  InstallBoundMethod(isolate, prototype, "isSoundMuted", &PageViewObject::GetFlagE);
  InstallBoundMethod(isolate, prototype, "undo",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kUndo>);
  InstallBoundMethod(isolate, prototype, "redo",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kRedo>);
  InstallBoundMethod(isolate, prototype, "cut",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kCut>);
  InstallBoundMethod(isolate, prototype, "copy",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kCopy>);
  InstallBoundMethod(isolate, prototype, "paste",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kPaste>);
  InstallBoundMethod(
      isolate, prototype, "pasteWithoutFormat",
      &PageViewObject::EditCommand<runtime_base::PageEditCommand::kPasteWithoutFormat>);
  InstallBoundMethod(isolate, prototype, "remove",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kRemove>);
  InstallBoundMethod(isolate, prototype, "selectAll",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kSelectAll>);
  InstallBoundMethod(isolate, prototype, "deselect",
                     &PageViewObject::EditCommand<runtime_base::PageEditCommand::kDeselect>);
  InstallBoundMethod(isolate, prototype, "putText", &PageViewObject::TextCommandA);
  InstallBoundMethod(isolate, prototype, "replaceCurrentWord", &PageViewObject::TextCommandB);
  InstallBoundMethod(isolate, prototype, "searchText", &PageViewObject::StartTextQuery);
  InstallBoundMethod(isolate, prototype, "stopSearchText", &PageViewObject::StopTextQuery);
  InstallBoundMethod(isolate, prototype, "focus", &PageViewObject::CommandF);
  InstallBoundMethod(isolate, prototype, "isFocused", &PageViewObject::CheckViewCapability);
  InstallBoundMethod(isolate, prototype, "setInactive", &PageViewObject::SetFlagG);
  InstallBoundMethod(isolate, prototype, "relay", &PageViewObject::SendToPage);
  InstallBoundMethod(isolate, prototype, "pushInputEvent", &PageViewObject::SendInputEvent);
  InstallBoundMethod(isolate, prototype, "startFrameSubscription",
                     &PageViewObject::SubscribeFrames);
  InstallBoundMethod(isolate, prototype, "endFrameSubscription",
                     &PageViewObject::EndFrameSubscription);
  InstallBoundMethod(isolate, prototype, "dragFiles", &PageViewObject::StartDrag);
  InstallBoundMethod(isolate, prototype, "setSize", &PageViewObject::ApplySizeOptions);
  InstallBoundMethod(isolate, prototype, "isInner", &PageViewObject::IsSubview);
  InstallBoundMethod(isolate, prototype, "isOffscreen", &PageViewObject::IsOffscreen);
  InstallBoundMethod(isolate, prototype, "beginPainting", &PageViewObject::StartPainting);
  InstallBoundMethod(isolate, prototype, "haltPainting", &PageViewObject::StopPainting);
  InstallBoundMethod(isolate, prototype, "isPainting", &PageViewObject::IsPainting);
  InstallBoundMethod(isolate, prototype, "setFrameRate", &PageViewObject::SetFrameRate);
  InstallBoundMethod(isolate, prototype, "getFrameRate", &PageViewObject::GetFrameRate);
  InstallBoundMethod(isolate, prototype, "invalidate", &PageViewObject::Repaint);
  InstallBoundMethod(isolate, prototype, "setZoomLevel", &PageViewObject::SetZoomLevel);
  InstallBoundMethod(isolate, prototype, "readZoomLevel", &PageViewObject::GetZoomLevel);
  InstallBoundMethod(isolate, prototype, "setZoomFactor", &PageViewObject::SetZoomFactor);
  InstallBoundMethod(isolate, prototype, "readZoomFactor", &PageViewObject::GetZoomFactor);
  InstallBoundMethod(isolate, prototype, "getMode", &PageViewObject::GetModeText);
  InstallBoundMethod(isolate, prototype, "getPagePreference",
                     &PageViewObject::GetPreferenceOptions);
  InstallBoundMethod(isolate, prototype, "getLastPagePreference",
                     &PageViewObject::GetDerivedPreferences);
  InstallBoundMethod(isolate, prototype, "getEnclosingTopWindow",
                     &PageViewObject::GetHostingWindowObject);
  InstallBoundMethod(isolate, prototype, "checkStoredState", &PageViewObject::QueryStorage);
  InstallBoundMethod(isolate, prototype, "clearStoredStateForPage", &PageViewObject::CallStorage);
  InstallBoundMethod(isolate, prototype, "attachToServiceAgent",
                     &PageViewObject::InspectFixedKindAgent);
  InstallBoundMethod(isolate, prototype, "print", &PageViewObject::OutputPage);
  InstallBoundMethod(isolate, prototype, "listOutputs", &PageViewObject::ListOutputTargets);
  InstallBoundMethod(isolate, prototype, "pageRequest", &PageViewObject::SendPageRequest);
  InstallBoundMethod(isolate, prototype, "addWorkspace", &PageViewObject::ForwardHolderTextA);
  InstallBoundMethod(isolate, prototype, "removeWorkspace", &PageViewObject::ForwardHolderTextB);
  InstallBoundMethod(isolate, prototype, "noOperationKeptForOldUsers", &PageViewObject::DoNothing);
  InstallBoundMethod(isolate, prototype, "frameAction", &PageViewObject::FrameCommand);
  InstallBoundMethod(isolate, prototype, "captureView", &PageViewObject::CapturePage);
  InstallBoundMethod(isolate, prototype, "linkWindows", &PageViewObject::LinkToWindowOf);
  InstallBoundMethod(isolate, prototype, "getNativeView", &PageViewObject::GetNativeWindowHandle);
  InstallBoundMethod(isolate, prototype, "setContentsPreferenceText",
                     &PageViewObject::SetPreferenceText);
  InstallBoundMethod(isolate, prototype, "getContentsPreferenceText",
                     &PageViewObject::GetPreferenceText);
  InstallBoundMethod(isolate, prototype, "grantPathToProcess", &PageViewObject::GrantPathToProcess);
  InstallBoundGetter(isolate, prototype, "id", &PageViewObject::GetRegistryId);
  InstallBoundGetter(isolate, prototype, "session", &PageViewObject::GetPartition);
  InstallBoundGetter(isolate, prototype, "hostingPageView", &PageViewObject::GetEmbedderView);
  InstallBoundGetter(isolate, prototype, "debuggerPageContent",
                     &PageViewObject::GetInspectionContents);
  InstallBoundGetter(isolate, prototype, "userData", &PageViewObject::GetContentsRecordObject);
  InstallBoundGetter(isolate, prototype, "inspector", &PageViewObject::GetInspectorConnection);
}

bool PageViewObject::ReadContentOptions(ArgumentCursor* cursor, const ScriptDictionary& options,
                                        runtime_base::LoadOptions* load) {
  runtime_base::ParsedUrl base_url;
  if (options.GetUrl(kContentBaseOption, &base_url) && base_url.is_valid()) {
    load->base_url = base_url;
    return true;
  }
  v8::Local<v8::Value> records;
  if (!options.GetValue(kBodyOption, &records) || records->IsNullOrUndefined()) return true;
  std::shared_ptr<PageUploadBody> body;
  std::shared_ptr<runtime_base::UploadData> upload;
  if (!ScriptToUploadBody(cursor->isolate(), records, &body) || !ToUploadData(*body, &upload)) {
    cursor->ThrowMessage("the load's body is not a list of readable upload records");
    return false;
  }
  load->upload = std::move(upload);
  return true;
}

PageViewObject* PageViewObject::FindForPageProcess(v8::Isolate* isolate, int32_t process_id) {
  if (process_id <= 0) return nullptr;
  for (v8::Local<v8::Object> wrapper : ListRegisteredWrappers<PageViewObject>(isolate)) {
    PageViewObject* view = UnwrapScriptObject<PageViewObject>(isolate, wrapper);
    if (view != nullptr && view->contents_ != nullptr &&
        view->contents_->process()->process_id() == process_id) {
      return view;
    }
  }
  return nullptr;
}

v8::Local<v8::FunctionTemplate> PageViewObject::GetPageViewClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kPageViewClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    PageViewModule(isolate, tmpl);
    return tmpl;
  });
}

v8::Local<v8::Object> PageViewObject::FindPageViewObjectByProcess(v8::Isolate* isolate,
                                                                  int32_t child_process_id) {
  if (child_process_id == 0) return {};
  for (v8::Local<v8::Object> wrapper : ListRegisteredWrappers<PageViewObject>(isolate)) {
    PageViewObject* view = UnwrapScriptObject<PageViewObject>(isolate, wrapper);
    if (view != nullptr && view->GetProcessId() == child_process_id) return wrapper;
  }
  return {};
}

int32_t PageViewObject::RecordedViewMode(const runtime_base::HostedPage* page) {
  if (page == nullptr) return -1;
  const auto* record = static_cast<const ViewModeRecord*>(page->GetUserData(&kViewModeRecordKey));
  return record == nullptr ? -1 : record->mode;
}

void PageViewObject::RegisterPageViewModule() {
  RegisterBuiltinModule(&kPageViewModule);
  // A partition's permission handler names the page view that asks.
  PartitionContext::SetPageViewObjectFinder(&FindPageViewObjectByProcess);
}

void PageViewObject::InstallPageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                           v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  if (GetPageViewClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), function).Check();
  }
  // A maker's pair gives its wrapper; a found object its wrapper (null for none); the list an
  // array of wrappers.
  SetModuleFunction(context, exports, kCreateExport, &CreatePageViewObject);
  SetModuleFunction(context, exports, kFindExport, &FindPageViewObject);
  SetModuleFunction(context, exports, kListExport, &ListRegisteredWrappers<PageViewObject>);
}

}  // namespace app
