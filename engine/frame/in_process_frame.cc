#include "engine/frame/in_process_frame.h"

#include <cmath>
#include <vector>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/text/ascii_case.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/css/rules/style_sheet_resource.h"
#include "engine/dom/documents/document_class_choice.h"
#include "engine/dom/documents/xml_document_builder.h"
#include "engine/dom/documents/xml_document_parser.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_handler_class_registry.h"
#include "engine/dom/nodes/frame_owner_collection.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/subframe_disconnection.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/frame/frame_editor_source.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_text_input_source.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/frame/page_popup_controller.h"
#include "engine/frame/standalone_document_support.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/violation_monitor.h"
#include "engine/html/documents/plain_text_document.h"
#include "engine/html/documents/raw_data_document_parser.h"
#include "engine/html/documents/standalone_media_document.h"
#include "engine/html/elements/streamed_image_content.h"
#include "engine/html/events/hash_change_event.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/html_media_support.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

uint64_t g_next_frame_id = 1;

// Made on first use and never destroyed, so that a frame made late in the process's end still
// finds it.
std::vector<InProcessFrame::CreationHook>& FrameCreationHooks() {
  static auto* hooks = new std::vector<InProcessFrame::CreationHook>();
  return *hooks;
}

}  // namespace

InProcessFrame::InProcessFrame(v8::Isolate* isolate, Frame* parent, Page* page, FrameOwner* owner)
    : Frame(TreeParent{parent},
            page != nullptr ? page : (parent != nullptr ? parent->page() : nullptr), owner),
      isolate_(isolate) {
  if (this->page() == nullptr && parent == nullptr) {
    own_page_ = std::make_unique<Page>();
    set_page(own_page_.get());
    if (owner == nullptr) own_page_->set_main_frame(this);
  }
  InitMembers();
}

InProcessFrame::InProcessFrame(v8::Isolate* isolate, FrameClient* client, Page* page,
                               FrameOwner* owner)
    : Frame(client, page, owner), isolate_(isolate) {
  InitMembers();
}

void InProcessFrame::InitMembers() {
  id_ = g_next_frame_id++;
  // Zoom starts from an in-process parent's; a frame hosted elsewhere passes none down.
  if (InProcessFrame* local_parent = parent()) {
    page_zoom_factor_ = local_parent->page_zoom_factor_;
    text_zoom_factor_ = local_parent->text_zoom_factor_;
  }
  script_ = std::make_unique<FrameScriptController>(this);
  event_handler_ = MakeFrameInput(*this);
  // One monitor watches a local frame tree's thread for slow work.
  if (IsLocalRoot()) {
    own_violation_monitor_ = MakeGarbageCollected<ViolationMonitor>(this);
    HeapWriteBarrier(this, own_violation_monitor_);
  }
  selection_ = FrameSelectionSource::Current().CreateSelection(*this);
  HeapWriteBarrier(this, selection_);
  if (FrameTextInputSource* source = FrameTextInputSource::Current()) {
    text_input_ = source->CreateTextInput(*this);
    HeapWriteBarrier(this, text_input_);
  }
  if (FrameEditorSource* editors = FrameEditorSource::Current()) {
    editing_ = editors->CreateEditor(*this);
    HeapWriteBarrier(this, editing_);
  }
}

ViolationMonitor* InProcessFrame::violation_monitor() const {
  const InProcessFrame* root =
      static_cast<const InProcessFrame*>(Frame::LocalRoot(const_cast<InProcessFrame*>(this)));
  return root->own_violation_monitor_;
}

InProcessFrame::~InProcessFrame() = default;

void InProcessFrame::AddCreationHook(CreationHook hook) { FrameCreationHooks().push_back(hook); }

void InProcessFrame::Init() {
  // A hook may add another; that one is for the frames made after.
  const size_t count = FrameCreationHooks().size();
  for (size_t i = 0; i < count; ++i) FrameCreationHooks()[i](this);
}

InProcessFrame* InProcessFrame::first_child() const {
  Frame* child = FirstChild();
  while (child != nullptr && !child->IsInProcess()) child = child->NextSibling();
  return InProcessOrNull(child);
}

InProcessFrame* InProcessFrame::next_sibling() const {
  Frame* sibling = NextSibling();
  while (sibling != nullptr && !sibling->IsInProcess()) sibling = sibling->NextSibling();
  return InProcessOrNull(sibling);
}

float InProcessFrame::PageDeviceScaleFactor() const {
  const InProcessFrame* root = this;
  while (root->parent() != nullptr) root = root->parent();
  return root->device_scale_factor_;
}

void InProcessFrame::set_opener(InProcessFrame* opener) {
  if (frame_client() != nullptr) frame_client()->SetOpener(opener);
}

void InProcessFrame::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(window_);
  tracer->TraceMember(page_popup_controller_);
  tracer->TraceMember(own_violation_monitor_);
  tracer->TraceMember(selection_);
  tracer->TraceMember(text_input_);
  tracer->TraceMember(editing_);
  if (event_handler_ != nullptr) event_handler_->Trace(tracer);
  for (const auto& [key, resource] : sheet_resources_) tracer->TraceMember(resource);
  tracer->TraceWeakMember(&sheet_resources_document_);
  TraceBase(tracer);
}

InProcessFrame::SharedSheetResources& InProcessFrame::sheet_resources_for(Document* document) {
  if (sheet_resources_document_ != document) {
    sheet_resources_.clear();
    sheet_resources_document_ = document;
    HeapWriteBarrier(this, document);
  }
  return sheet_resources_;
}

void InProcessFrame::ShareSheetResource(Document* document, const std::string& key,
                                        StyleSheetResource* resource) {
  sheet_resources_for(document)[key] = resource;
  HeapWriteBarrier(this, resource);
}

WindowProxy* InProcessFrame::WindowProxyForWorld(ScriptWorld& world) {
  WindowProxy* proxy = script_->window_proxies().ForWorld(world);
  (void)proxy->InitializeIfNeeded();
  return proxy;
}

const SecurityState* InProcessFrame::GetSecurityContext() const {
  return document_ != nullptr ? &document_->security_state() : nullptr;
}

namespace {

// The origin a new document of a frame sandboxed by `flags` takes in place of `origin`: without
// allow-same-origin an opaque origin of its own, even when `origin` is opaque itself (an owner's
// opaque origin, which the document would otherwise share and so reach its owner's document
// through). It keeps what `origin` was trusted with.
base::RefPtr<runtime_base::SecurityOrigin> SandboxedOrigin(
    base::RefPtr<runtime_base::SecurityOrigin> origin, uint32_t flags) {
  if ((flags & kSandboxOrigin) == 0) return origin;
  base::RefPtr<runtime_base::SecurityOrigin> own = runtime_base::SecurityOrigin::CreateUnique();
  if (origin != nullptr && origin->IsPotentiallyTrustworthy()) {
    own->MarkUniqueAsPotentiallyTrustworthy();
  }
  if (origin != nullptr && origin->can_load_local_resources()) own->GrantLoadLocalResources();
  return own;
}

}  // namespace

uint32_t InProcessFrame::CreationSandboxFlags() const {
  uint32_t flags = 0;
  if (FrameOwner* owner = this->owner()) flags |= owner->SandboxFlags();
  // A sandboxed document's frames are held to its sandbox too, however their owners read.
  if (Frame* parent = Parent()) flags |= parent->sandbox_flags();
  return flags;
}

bool InProcessFrame::NavigateWithinDocument(const std::string& url, bool replace) {
  if (document_ == nullptr || window_ == nullptr) return false;
  runtime_base::ParsedUrl current(document_->url());
  runtime_base::ParsedUrl target(url);
  // Only a URL that differs from the document's in its fragment alone stays in the document.
  if (!current.is_valid() || !target.is_valid() || !target.has_fragment() ||
      current.SpecWithoutFragment() != target.SpecWithoutFragment()) {
    return false;
  }
  // The view scrolls to the element the fragment names and makes it the document's target, also
  // when the address does not change (a second click on the same link).
  auto show_fragment = [this, &target] {
    if (view_ != nullptr && view_->document() == document_) view_->HandleUrlFragment(target.text());
  };
  if (current.text() == target.text()) {
    show_fragment();
    return true;
  }
  document_->SetUrl(target.text());
  SessionHistoryEntry entry;
  entry.url = target.text();
  if (replace) {
    session_history_.Replace(std::move(entry));
  } else {
    session_history_.Push(std::move(entry));
  }
  show_fragment();
  if (window_ == nullptr) return true;
  // The window hears of it on a task of its own, as a trusted hashchange that neither bubbles nor
  // can be cancelled.
  GcRootHandle<WindowObject> window(window_);
  window_->PostTask(
      kDomManipulationTaskType,
      base::BindOnce(
          [](GcRootHandle<WindowObject> window, std::string old_url, std::string new_url) {
            if (window->frame() == nullptr) return;
            (void)window->DispatchTrustedEvent(HashChangeEvent::Create(old_url, new_url));
          },
          std::move(window), current.text(), target.text()));
  return true;
}

void InProcessFrame::NavigateTo(Document* initiator, const std::string& url, bool replace) {
  if (NavigateWithinDocument(url, replace)) return;
  replace_next_commit_ = replace;
  // A frame shown by a page's owner loads the URL through it.
  if (client_.navigate) {
    HyperlinkLoadRequest request;
    request.request.url = url;
    if (client_.navigate(request)) return;
  }
  // FIXME: navigation goes through the loader once it exists; until then the new document is
  // shown at once, with an origin of its own.
  (void)initiator;
  (void)replace;
  Navigate(url, runtime_base::SecurityOrigin::CreateUnique());
}

void InProcessFrame::TraverseToOtherDocument(int32_t index) {
  const SessionHistoryEntry* entry = session_history_.EntryAt(index);
  if (entry == nullptr) return;
  const std::string url = entry->url;
  session_history_.set_pending_traversal(index);
  replace_next_commit_ = false;
  if (client_.navigate) {
    HyperlinkLoadRequest request;
    request.request.url = url;
    if (client_.navigate(request)) return;
  }
  // FIXME: the document comes from the loader (and its cache) once it exists; until then the
  // entry's URL is shown again as a new document, with an origin of its own.
  Navigate(url, runtime_base::SecurityOrigin::CreateUnique());
}

void InProcessFrame::Reload() {
  if (document_ == nullptr) return;
  const std::string url = document_->url();
  // The current entry takes the new document and keeps its state.
  replace_next_commit_ = false;
  session_history_.set_pending_traversal(session_history_.current_index());
  if (client_.navigate) {
    HyperlinkLoadRequest request;
    request.request.url = url;
    if (client_.navigate(request)) return;
  }
  Navigate(url, document_->origin_ref());
}

void InProcessFrame::NavigateForHyperlink(Document* initiator,
                                          const HyperlinkLoadRequest& request) {
  // A link to a fragment of the shown document stays in it, whoever loads the frame's documents.
  if (NavigateWithinDocument(request.request.url)) return;
  if (client_.navigate && client_.navigate(request)) return;
  NavigateTo(initiator, request.request.url, false);
}

void InProcessFrame::DidCommitDocumentForPage() {
  // A document of the main frame starts a new page load for the page's feature counting.
  if (IsMainFrame() && page() != nullptr) {
    page()->feature_use_recorder().DidCommitLoad(document_->url());
  }
}

void InProcessFrame::ResetForNewDocument() {
  session_history_.CommitDocument(document_->url(), replace_next_commit_);
  replace_next_commit_ = false;
  ++documents_committed_;
  // A document made again for an entry (a traversal, a reload) restores its form controls from
  // the states the entry kept when the frame left it, as its parser inserts them.
  std::vector<RefString> form_state = session_history_.TakeFormStateOfCurrent();
  if (!form_state.empty()) EnsureFormController(*document_)->SetStateToRestore(form_state);
  if (selection_ != nullptr) selection_->DidAttachDocument(document_);
  if (text_input_ != nullptr) text_input_->DidAttachDocument(document_);
  if (editing_ != nullptr) editing_->DidAttachDocument(document_);
  // FIXME: the idle spell checker attaches to the new document here once the frame has one.
  if (Parent() == nullptr) clear_user_activation();
  // Whether a user scrolled belongs to the document scrolled.
  loader_.was_scrolled_by_user = false;
}

bool InProcessFrame::IsCrossOriginToParent() const {
  InProcessFrame* local_parent = parent();
  if (local_parent == nullptr || document_ == nullptr || local_parent->document() == nullptr) {
    return false;
  }
  return !document_->origin().CanAccess(local_parent->document()->origin());
}

void InProcessFrame::SetWindowObject(WindowObject* window) {
  // Idempotent: contexts disposed when the old window went are not disposed again.
  if (window != nullptr) script_->ClearForNavigation();
  if (window_ != nullptr) {
    window_->ResetForDetach();
    window_->ClearFrameLink();
  }
  window_ = window;
  if (window != nullptr) HeapWriteBarrier(this, window);
}

void InProcessFrame::LeaveDocument() {
  if (document_ == nullptr) return;
  // The frames of the document's frame owners go with the document the frame stops showing, so
  // the new document starts without them and no old child frame reaches it through its parent.
  // No script runs while they go: the frame is between two documents.
  {
    ScriptForbiddenSection forbid;
    SubframeDisconnectScope disconnecting(document_);
    DisconnectDocumentSubframes();
  }
  // The per-site usage reports keep what features the document used.
  if (Page* page = this->page()) page->origin_feature_reporter().DocumentDetached(document_);
  // The entries of the document keep the states of its form controls, for a document made again
  // for one of them.
  if (const FormStateController* forms = FormControllerOf(*document_)) {
    session_history_.SaveFormState(forms->FormElementsState());
  }
  // The document is torn down at once: its layout tree goes before the collector can find its
  // nodes unreachable.
  document_->TearDown();
  document_->set_frame(nullptr);
}

void InProcessFrame::Navigate(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin) {
  // Nothing of the old document's input state reaches the new one.
  if (event_handler_ != nullptr) event_handler_->Clear();
  bool first = document_ == nullptr;
  if (!first) script_->ClearForNavigation();
  // The old window lets go of the frame before its document goes.
  SetWindowObject(nullptr);
  LeaveDocument();
  const uint32_t sandbox_flags = CreationSandboxFlags();
  document_ = MakeNode<Document>(std::move(url), SandboxedOrigin(std::move(origin), sandbox_flags));
  document_->EnforceSandboxFlags(sandbox_flags);
  document_->set_frame(this);
  document_->set_cookie_url(runtime_base::ParsedUrl(document_->url()));
  SetWindowObject(MakeGarbageCollected<WindowObject>(this, document_));
  // The new document takes the place of the initial empty one in the session; a frame that began
  // with a document of its own adds an entry for its second one.
  if (!first && loader_.showing_initial_empty_document) replace_next_commit_ = true;
  if (!first) loader_.showing_initial_empty_document = false;
  window_->set_embedder(window_embedder_);
  script_->UpdateDocument();
  ResetForNewDocument();
  DidCommitDocumentForPage();
  DomServices::Current().probes->DidCommitDocument(document_);
}

MarkupDocumentParser* InProcessFrame::BeginHtmlDocument(
    std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
    base::RefPtr<base::TaskRunner> runner) {
  BeginDocument(std::move(url), std::move(origin), std::move(runner), /*xml=*/false);
  return document_->ImplicitOpen();
}

void InProcessFrame::BeginDocument(std::string url,
                                   base::RefPtr<runtime_base::SecurityOrigin> origin,
                                   base::RefPtr<base::TaskRunner> runner, bool xml,
                                   const std::string& standalone_type) {
  bool first = document_ == nullptr;
  if (!first) script_->ClearForNavigation();
  // The old window lets go of the frame before its document goes.
  SetWindowObject(nullptr);
  LeaveDocument();
  // Before any of its scripts could run or its context takes its origin's token: the sandbox
  // the frame's owner and parent put on it (an opaque origin without allow-same-origin).
  const uint32_t sandbox_flags = CreationSandboxFlags();
  DocumentInit init = DocumentInit::Create(std::move(url), nullptr);
  init.origin = SandboxedOrigin(std::move(origin), sandbox_flags);
  if (xml) {
    document_ = XmlDocument::Create(init);
  } else if (!standalone_type.empty()) {
    DocumentTypeSupport support;
    support.media_can_play = [](const RefString& type) {
      return MediaTypeSupport(base::LowerAsciiLetters(RefStringToUtf8(type)), std::string()) != 0;
    };
    support.image_supported = [](const RefString& type) {
      return IsStreamableImageType(base::LowerAsciiLetters(RefStringToUtf8(type)));
    };
    // Plug-ins are asked only where the frame is on a page whose loader allows them.
    const FramePluginSupport* plugins = GetFramePluginSupport();
    support.plugins_allowed = page() != nullptr && plugins != nullptr &&
                              plugins->allowed != nullptr && plugins->allowed();
    support.plugin_supports = [plugins](const RefString& type) {
      return plugins != nullptr && plugins->supports != nullptr &&
             plugins->supports(base::LowerAsciiLetters(RefStringToUtf8(type)));
    };
    RefString type;
    MakeRefStringFromUtf8(&type, standalone_type.data(), standalone_type.size());
    document_ = CreateDocumentForType(type, init, support, /*source_view=*/false);
    // A plug-in document where the sandbox forbids plug-ins shows nothing of its bytes.
    if ((document_->class_flags() & kDocumentClassPlugin) != 0 &&
        (sandbox_flags & kSandboxPluginsFlag) != 0) {
      document_ = DiscardingDocument::Create(init);
    }
    document_->set_explicit_mime_type(type);
  } else {
    document_ = HtmlDocument::Create(init);
  }
  document_->EnforceSandboxFlags(sandbox_flags);
  document_->set_frame(this);
  // The document is made before it joins the frame: its cookies are those of its own URL.
  document_->set_cookie_url(runtime_base::ParsedUrl(document_->url()));
  SetWindowObject(MakeGarbageCollected<WindowObject>(this, document_));
  window_->set_embedder(window_embedder_);
  if (runner != nullptr) window_->SetTaskRunner(std::move(runner));
  scheduler_->SetTarget(window_->task_runner());
  // The new document takes the place of the initial empty one in the session; a frame that began
  // with a document of its own adds an entry for its second one.
  if (!first && loader_.showing_initial_empty_document) replace_next_commit_ = true;
  if (!first) loader_.showing_initial_empty_document = false;
  script_->UpdateDocument();
  ResetForNewDocument();
  DidCommitDocumentForPage();
  DomServices::Current().probes->DidCommitDocument(document_);
}

void InProcessFrame::LoadXmlText(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                                 const std::u16string& text,
                                 const std::function<void(Document*)>& document_made) {
  BeginDocument(std::move(url), std::move(origin), nullptr, /*xml=*/true);
  Document* document = document_;
  GcRootHandle<Document> keep(document);
  if (document_made) document_made(document);
  (void)script_->window_proxies().ForWorld(MainScriptWorld())->InitializeIfNeeded();
  BuildXmlText(document, text);
}

void InProcessFrame::BuildXmlText(Document* document, const std::u16string& text) {
  // The document opens with the parser of its class, which builds it from the whole text.
  DocumentParser* opened = document->ImplicitOpen(/*policy=*/0);
  std::string error;
  bool well_formed = false;
  if (opened != nullptr && opened->IsXmlDocumentParser()) {
    GcRootHandle<XmlDocumentParser> parser(static_cast<XmlDocumentParser*>(opened));
    parser->Append(text);
    well_formed = parser->Finish();
    error = parser->error();
  } else {
    // A class that parses markup although its type is XML is still built as XML.
    well_formed = BuildXmlDocument(document, text, &error);
  }
  if (!well_formed) {
    KILN_LOG(base::kLogWarning) << "the XML document " << document->url()
                                << " is not well-formed: " << error;
  }
  // A script of the document may have replaced it.
  if (document_ != document) return;
  document->SetReadyState(kReadyStateInteractive);
  document->FinishedParsing();
}

void InProcessFrame::LoadHtml(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                              const std::string& markup, base::RefPtr<base::TaskRunner> runner) {
  // The parser pauses at external scripts; Finish waits for them.
  MarkupDocumentParser* parser = BeginHtmlDocument(std::move(url), std::move(origin), runner);
  RefString text;
  MakeRefStringFromUtf8(&text, markup.data(), markup.size());
  parser->Append(text);
  parser->Finish();
}

void InProcessFrame::LoadHtmlBytes(std::string url,
                                   base::RefPtr<runtime_base::SecurityOrigin> origin,
                                   std::unique_ptr<ByteStreamTextDecoder> decoder,
                                   const std::string& bytes, base::RefPtr<base::TaskRunner> runner,
                                   const std::function<void(Document*)>& document_made) {
  MarkupDocumentParser* parser = BeginHtmlDocument(std::move(url), std::move(origin), runner);
  if (document_made) document_made(document_);
  (void)script_->window_proxies().ForWorld(MainScriptWorld())->InitializeIfNeeded();
  parser->SetDecoder(std::move(decoder));
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  parser->Finish();
}

void InProcessFrame::LoadStandaloneDocument(std::string url,
                                            base::RefPtr<runtime_base::SecurityOrigin> origin,
                                            const std::string& mime_type, const std::string& bytes,
                                            const std::u16string& text,
                                            const std::function<void(Document*)>& document_made) {
  BeginDocument(std::move(url), std::move(origin), nullptr, /*xml=*/false, mime_type);
  Document* document = document_;
  GcRootHandle<Document> keep(document);
  if (document_made) document_made(document);
  (void)script_->window_proxies().ForWorld(MainScriptWorld())->InitializeIfNeeded();
  if (auto* media = dynamic_cast<StandaloneMediaDocument*>(document)) {
    document->SetReadyState(kReadyStateLoading);
    GcRootHandle<StandaloneMediaDocumentParser> parser(media->CreateParser());
    parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return;
  }
  if (auto* raw = dynamic_cast<RawDataDocument*>(document)) {
    document->SetReadyState(kReadyStateLoading);
    GcRootHandle<RawDataDocumentParser> parser(raw->CreateRawDataParser());
    parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    parser->Finish();
    return;
  }
  if (dynamic_cast<DiscardingDocument*>(document) != nullptr) {
    document->SetReadyState(kReadyStateInteractive);
    document->FinishedParsing();
    return;
  }
  // The XML classes the type chose (XHTML, SVG and other XML types) are built from the markup.
  if ((document->class_flags() & kDocumentClassXml) != 0) {
    BuildXmlText(document, text);
    return;
  }
  if (auto* plain = dynamic_cast<PlainTextDocument*>(document)) {
    std::unique_ptr<PlainTextDocumentParser> parser = plain->CreateParser();
    parser->AppendText(text);
    parser->Finish();
    return;
  }
  // A type with no class of its own: its text in a pre element of an HTML document.
  MarkupDocumentParser* parser = document->ImplicitOpen();
  const std::string markup = "<!doctype html>" + PreformattedTextMarkup(text, /*first=*/true);
  RefString piece;
  MakeRefStringFromUtf8(&piece, markup.data(), markup.size());
  parser->Append(piece);
  parser->Finish();
}

void InProcessFrame::set_window_embedder(WindowEmbedder* embedder) {
  window_embedder_ = embedder;
  if (window_ != nullptr) window_->set_embedder(embedder);
}

void InProcessFrame::ReplaceDocumentWhileRunningScriptUrl(const std::string& text,
                                                          Document* ran_script) {
  loader_.replaced_documents.push_back(text);
  Navigate(ran_script->url(), ran_script->origin_ref());
  document_->set_text(text);
}

void InProcessFrame::Detach(FrameDetachType type) { DetachWithUnload(type, false); }

void InProcessFrame::DetachForOwnerRemoval() { DetachWithUnload(FrameDetachType::kRemoval, true); }

void InProcessFrame::DetachWithUnload(FrameDetachType type, bool unload) {
  // Note: a detach that the children's detaching started runs again from the top while the first
  // is still at its children; the first then finds the client gone and stops.
  if (detach_state() == FrameDetachState::kDetached) return;
  // The first detach of a frame inside another is told while the frame is still in the tree.
  if (detach_state() == FrameDetachState::kAttached && Parent() != nullptr) {
    DomServices::Current().probes->WillDetachFrame(this);
  }
  set_detach_state(FrameDetachState::kDetaching);
  DetachChildFrames();
  // The children's detaching may have detached this frame already.
  if (frame_client() == nullptr) return;
  if (unload) {
    DispatchUnloadEvent();
    // An unload handler may have detached the frame (removing its owner from another place).
    if (frame_client() == nullptr) return;
  }
  DetachScriptSide(type);
}

void InProcessFrame::DisconnectDocumentSubframes() {
  if (document_ == nullptr) return;
  // The document's frame owners give up their frames in tree order, each nested document
  // unloading after its own children's.
  FrameOwnerCollection owners(document_);
  CollectFrameOwnerElements(owners, document_);
  DisconnectCollectedSubframes(owners);
}

void InProcessFrame::DetachChildFrames() {
  // No child frame is made under the document while its frames go.
  SubframeDisconnectScope disconnecting(document_);
  DisconnectDocumentSubframes();
  // Then the children left (frames whose owners are out of the document, frames hosted
  // elsewhere); collected first, since each leaves the list.
  std::vector<Frame*> children;
  for (Frame* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    children.push_back(child);
  }
  for (Frame* child : children) child->Detach(FrameDetachType::kRemoval);
}

void InProcessFrame::DispatchUnloadEvent() {
  if (window_ == nullptr || document_ == nullptr || document_->frame() != this) return;
  // Note: only where script may run; a detach inside a forbidding section unloads silently.
  if (ScriptForbiddenCounter::IsScriptForbidden()) return;
  // The page hides, the document becomes hidden, then it unloads: the window's events name the
  // document as their target.
  WindowObject* window = window_;
  Document* document = document_;
  GcRootHandle<Document> keep(document);
  document->DispatchUnloadEvents(
      [window, document](Event* event) { (void)window->DispatchEventWithTarget(event, document); });
}

void InProcessFrame::DetachScriptSide(FrameDetachType type) {
  if (FrameClient* client = frame_client()) client->WillDetach();
  // The monitor stops watching the thread: nothing of the tree is measured from here on.
  if (own_violation_monitor_ != nullptr) own_violation_monitor_->Shutdown();
  // Timer actions hold script values: they go before the contexts do.
  if (window_ != nullptr) window_->StopTimers();
  script_->ClearForClose();
  ScriptForbiddenSection forbid;
  if (event_handler_ != nullptr) event_handler_->Clear();
  view_ = nullptr;
  // The page stops counting the frame's listening targets.
  if (EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForFrame(this)) {
    if (document_ != nullptr) registry->DocumentDetached(document_);
    if (window_ != nullptr) registry->RemoveTarget(window_);
  }
  script_->window_proxies().DestroyAll();
  // A frame that leaves its page no longer has the page's focus; the page's per-site usage
  // reports keep what features its document used.
  if (Page* page = this->page()) {
    page->focus_controller().FrameDetached(this);
    page->origin_feature_reporter().DocumentDetached(document_);
  }
  detached_ = true;
  // The frame leaves its parent's children.
  DetachBase(type);
  FrameIdRegistry::Instance().RemoveFrame(this);
  // The window may outlive the frame (a script or a waiting message holds it): it must not keep
  // pointing at a frame that can be collected.
  if (window_ != nullptr) {
    window_->ResetForDetach();
    window_->ClearFrameLink();
  }
  set_detach_state(FrameDetachState::kDetached);
  if (client_.detached) {
    std::function<void()> detached = std::move(client_.detached);
    detached();
  }
}

bool InProcessFrame::SetZoomFactors(float page_zoom, float text_zoom) {
  // Note: later steps divide by the factors (the scroll position, viewport units), so only
  // positive finite ones are taken.
  auto usable = [](float factor) { return std::isfinite(factor) && factor > 0; };
  if (!usable(page_zoom) || !usable(text_zoom)) {
    KILN_LOG(base::kLogWarning) << "zoom factors refused: page " << page_zoom << ", text "
                                << text_zoom;
    return false;
  }
  if (page_zoom == page_zoom_factor_ && text_zoom == text_zoom_factor_) return true;
  if (!has_page() || window_ == nullptr || document_ == nullptr) return false;
  // The scroll position keeps its place in the zoomed content.
  if (page_zoom != page_zoom_factor_ && view_ != nullptr) {
    float ratio = page_zoom / page_zoom_factor_;
    view_->SetScrollOffset(view_->scroll_offset_x() * ratio, view_->scroll_offset_y() * ratio);
  }
  page_zoom_factor_ = page_zoom;
  text_zoom_factor_ = text_zoom;
  for (InProcessFrame* child = first_child(); child != nullptr; child = child->next_sibling()) {
    (void)child->SetZoomFactors(page_zoom, text_zoom);
  }
  MarkDocumentForZoom();
  document_->RunStyleUpdateForPendingSheets();
  document_->RunStyleAndLayoutUpdate();
  return true;
}

void InProcessFrame::MarkDocumentForZoom() {
  if (document_ == nullptr) return;
  document_->MediaQueryAffectingValueChanged();
  document_->MarkForStyleRecalc(kNodeSubtreeStyleChange, "zoom");
}

void InProcessFrame::InvalidateStyleForZoomTree() {
  MarkDocumentForZoom();
  for (InProcessFrame* child = first_child(); child != nullptr; child = child->next_sibling()) {
    child->InvalidateStyleForZoomTree();
  }
}

void InProcessFrame::SetPrinting(bool printing, PrintPageSize page_size,
                                 PrintPageSize unscaled_page_size, float maximum_shrink_ratio) {
  printing_state_ = printing ? 1 : 2;
  // Style resolution sees the print media type while printing.
  if (view_ != nullptr) view_->AdjustMediaTypeForPrinting(printing);
  if (view_ != nullptr && UsesPrintLayout()) {
    // The frame lays its document out in pages itself.
    view_->LayoutForPrinting(page_size.width, page_size.height, unscaled_page_size.width,
                             unscaled_page_size.height, maximum_shrink_ratio);
  } else if (view_ != nullptr) {
    // Laid out again at the view's own size: the print media type came or went, and a page
    // layout of before ends.
    view_->EndLayoutForPrinting();
    view_->SetNeedsLayoutOnLayoutRoot();
    view_->UpdateLayoutIfNeeded();
    view_->AdjustViewSize();
  }
  for (InProcessFrame* child = first_child(); child != nullptr; child = child->next_sibling()) {
    child->SetPrinting(printing, {}, {}, 0);
  }
  if (!printing) printing_state_ = 0;
}

bool InProcessFrame::UsesPrintLayout() const {
  if (printing_state_ != 1) return false;
  InProcessFrame* local_parent = parent();
  return local_parent == nullptr || local_parent->printing_state_ != 1;
}

std::unique_ptr<FrameView> InProcessFrame::CreateView(int32_t width, int32_t height,
                                                      uint32_t background_color,
                                                      int32_t horizontal_mode, bool horizontal_lock,
                                                      int32_t vertical_mode, bool vertical_lock) {
  bool local_root = IsLocalRoot();
  if (local_root && view_ != nullptr) view_->Hide();
  if (event_handler_ != nullptr) event_handler_->Clear();
  view_ = nullptr;
  std::unique_ptr<FrameView> view;
  if (local_root) {
    view = FrameView::Create(this, ViewSize{width, height});
    view->set_layout_size_follows_frame_size(false);
  } else {
    view = FrameView::Create(this);
    view->Hide();
  }
  view->SetScrollbarModes(horizontal_mode, vertical_mode, horizontal_lock, vertical_lock);
  view_ = view.get();
  if (event_handler_ != nullptr) event_handler_->Clear();
  view->set_base_background_color(background_color);
  if (local_root) view->Show();
  if (FrameOwner* frame_owner = owner()) {
    if (frame_owner->IsElement() && frame_owner->ContentFrame() == this) {
      frame_owner->SetEmbeddedContentView(view.get());
    }
    // An owner that turns scrolling off leaves the view without scrollbars whatever modes were
    // asked for; otherwise the modes stand.
    if (frame_owner->ScrollingMode() == 1) {
      view->SetCanHaveScrollbars(false);
    } else {
      view->set_can_have_scrollbars(true);
    }
  }
  return view;
}

void InProcessFrame::NotifyDocumentStateChange() {
  if (document_ != nullptr) document_->DidChangeVisibilityState();
  ForEachChildFrame();
}

}  // namespace engine
