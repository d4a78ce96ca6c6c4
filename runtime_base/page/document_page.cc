/*
 * Runs the page process's side of documents: pages made on request, their trees of frames, and the
 * document each frame shows. Messages from the main process reach a frame through its first
 * observer, which checks them and hands them on; a document's body arrives in pieces and is
 * committed to the engine frame once complete. The engine reports back through the frame's client
 * methods, which tell the registered observers and send messages in turn. Fetches leave through a
 * bounded queue, and their answers find their callbacks by request id. Teardown runs from the
 * children upwards, with observers told while contexts and frames can still be used.
 */
#include "runtime_base/page/document_page.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/page/page_console.h"
#include "runtime_base/page/page_input_router.h"
#include "runtime_base/page/page_messages.h"

namespace runtime_base {

namespace {

// The type a frame's own document is shown as when its fetch says none: a media file or plain
// text named by the address's extension gets a document of its own; anything else (empty) is
// read as markup.
std::string StandaloneTypeOfAddress(const ParsedUrl& url) {
  const std::string& path = url.path();
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  std::string type;
  // A dot before the last slash belongs to a directory, so "/v1.2/clip" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      !GetMimeTypeFromExtension(std::string_view(path).substr(dot + 1), &type)) {
    return std::string();
  }
  // Types that are known but not shown on their own give the empty string as well, so the caller
  // does not have to tell them from unknown ones.
  const bool standalone =
      type.starts_with("video/") || type.starts_with("audio/") || type == "text/plain";
  return standalone ? type : std::string();
}

// The context's embedder slot that points back at its frame (above the runtime's own slots).
constexpr int kFrameSlot = 48;

// Set by the constructor of DocumentPages and cleared by its destructor; null while no set of
// pages exists.
DocumentPages* g_pages = nullptr;

// The first observer of every frame: the main process's commits, full-screen answers and, for the
// main frame, the page's zoom.
class DocumentCommitter final : public FrameObserver {
 public:
  // Holds the document by plain pointer: the DocumentFrame owns this observer and destroys it in
  // its own destructor.
  DocumentCommitter(PageFrame* frame, DocumentFrame* document)
      : FrameObserver(frame), document_(document) {}

  // True means that the message was of a type handled here, even if its handler then refuses the
  // contents. False leaves it for others.
  bool OnMessageReceived(const HostMessage& message) override {
    if (message.type() == FullScreenAnswerMessage::kType) {
      KILN_DISPATCH_HOST_MESSAGE(FullScreenAnswerMessage, message, this,
                                 &DocumentCommitter::OnFullScreenAnswer);
      return true;
    }
    if (message.type() == PageZoomMessage::kType) {
      KILN_DISPATCH_HOST_MESSAGE(PageZoomMessage, message, this, &DocumentCommitter::OnPageZoom);
      return true;
    }
    if (message.type() == PageVisibilityMessage::kType) {
      KILN_DISPATCH_HOST_MESSAGE(PageVisibilityMessage, message, this,
                                 &DocumentCommitter::OnPageVisibility);
      return true;
    }
    if (message.type() == PageScreenMessage::kType) {
      KILN_DISPATCH_HOST_MESSAGE(PageScreenMessage, message, this,
                                 &DocumentCommitter::OnPageScreen);
      return true;
    }
    if (message.type() == ResourceFetchedMessage::kType) {
      // Answers and body pieces go straight to the document, which keeps the tables of waiting
      // requests and bodies.
      KILN_DISPATCH_HOST_MESSAGE(ResourceFetchedMessage, message, document_,
                                 &DocumentFrame::OnResourceFetched);
      return true;
    }
    if (message.type() == BodyChunkMessage::kType) {
      KILN_DISPATCH_HOST_MESSAGE(BodyChunkMessage, message, document_, &DocumentFrame::OnBodyChunk);
      return true;
    }
    if (message.type() != CommitDocumentMessage::kType) return false;
    KILN_DISPATCH_HOST_MESSAGE(CommitDocumentMessage, message, this, &DocumentCommitter::OnCommit);
    return true;
  }

 private:
  void OnFullScreenAnswer(int32_t answer) {
    // False means a value that is none of the known answers; a known answer is accepted even when
    // there is no engine frame to tell.
    if (!document_->OnFullScreenAnswer(answer)) {
      KILN_LOG(base::kLogError) << "a full-screen answer of " << answer << " is none; ignored";
    }
  }
  void OnPageZoom(double factor) {
    // The zoom belongs to the whole page's view, so a child frame has no say in it.
    if (!document_->is_main_frame()) {
      KILN_LOG(base::kLogError) << "a page zoom was sent to child frame " << routing_id()
                                << "; refused";
      return;
    }
    EngineView* view = document_->page()->engine_view();
    // A missing view and a factor that the view turns down end in the same refusal.
    if (view == nullptr || !view->SetPageZoomFactor(factor)) {
      KILN_LOG(base::kLogError) << "a page zoom factor of " << factor << " is none; refused";
    }
  }
  void OnPageVisibility(int32_t hidden) {
    if (!document_->is_main_frame()) {
      KILN_LOG(base::kLogError) << "a page visibility was sent to child frame " << routing_id()
                                << "; refused";
      return;
    }
    // The flag travels as an integer. Values other than 0 and 1 are refused instead of being read
    // as true.
    if (hidden != 0 && hidden != 1) {
      KILN_LOG(base::kLogError) << "a page visibility of " << hidden << " is none; refused";
      return;
    }
    if (EngineView* view = document_->page()->engine_view()) view->SetPageHidden(hidden == 1);
  }
  void OnPageScreen(double scale, const HostRect& bounds, const HostRect& available, int32_t depth,
                    int32_t angle) {
    if (!document_->is_main_frame()) {
      KILN_LOG(base::kLogError) << "a screen was sent to child frame " << routing_id()
                                << "; refused";
      return;
    }
    // Has to run before the conversions below, which narrow the scale to a float and the angle to
    // 16 bits.
    if (!IsAcceptableScreenRecord(scale, bounds, available, depth, angle)) {
      KILN_LOG(base::kLogError) << "a screen of scale " << scale << ", depth " << depth
                                << " and angle " << angle
                                << " (or of sizes out of range) is none; refused";
      return;
    }
    ScreenInfo screen;
    screen.device_scale_factor = static_cast<float>(scale);
    screen.x = bounds.x;
    screen.y = bounds.y;
    screen.width = bounds.width;
    screen.height = bounds.height;
    screen.available_x = available.x;
    screen.available_y = available.y;
    screen.available_width = available.width;
    screen.available_height = available.height;
    screen.depth = depth;
    screen.orientation_angle = static_cast<uint16_t>(angle);
    document_->page()->SetScreen(screen);
  }
  void OnCommit(const std::string& url, uint64_t body_id, uint64_t body_size,
                const std::string& mime_type, const std::string& charset,
                const std::vector<std::string>& request_fields,
                const std::vector<std::string>& response_fields) {
    ParsedUrl parsed(url);
    // The address and the header lists are checked before any body is expected, so a refused
    // commit leaves the current document and a waiting commit alone.
    if (!parsed.is_valid()) {
      KILN_LOG(base::kLogError) << "a document was committed with an invalid URL; refused";
      return;
    }
    // Names and values alternate in one list, so an odd count means a name without a value.
    if (request_fields.size() % 2 != 0 || response_fields.size() % 2 != 0) {
      KILN_LOG(base::kLogError) << "a document was committed with a header field without a value;"
                                << " refused";
      return;
    }
    // The parameters are references that end with this call, while the body may come later. The
    // callback therefore keeps copies of the address, the types and the header pairs.
    document_->CommitWhenBodyCame(
        body_id, body_size,
        [document = document_, parsed, mime_type, charset, request = FieldPairs(request_fields),
         response = FieldPairs(response_fields)](std::string bytes) {
          document->CommitDocument(parsed, bytes, mime_type, charset, request, response);
        });
  }
  // Names and values in turn as pairs (the count is even).
  static EngineHeaderFields FieldPairs(const std::vector<std::string>& list) {
    EngineHeaderFields fields;
    fields.reserve(list.size() / 2);
    // The list A, 1, B, 2 becomes the pairs (A, 1) and (B, 2).
    for (size_t i = 0; i + 1 < list.size(); i += 2) fields.emplace_back(list[i], list[i + 1]);
    return fields;
  }

  DocumentFrame* const document_;
};

}  // namespace

// --- DocumentFrame ---

DocumentFrame::DocumentFrame(DocumentPage* page, DocumentFrame* parent, int32_t routing_id,
                             TextFrame* text_frame)
    : page_(page),
      parent_(parent),
      text_frame_(text_frame),
      page_frame_(routing_id, text_frame),
      calls_(parent != nullptr ? parent->calls()->main_frame() : nullptr, &page_frame_,
             routing_id) {
  // Attached first and so destroyed last, since the destructor takes observers off from the back.
  observers_.push_back(std::make_unique<DocumentCommitter>(&page_frame_, this));
  // A main frame's engine frame comes from the page's view, a child's from its parent's engine
  // frame. Where that source is missing the pointer is not set here, and a child of such a frame
  // gets none either.
  if (parent_ == nullptr) {
    if (EngineView* view = page_->engine_view()) engine_frame_ = view->CreateMainFrame(this);
  } else if (parent_->engine_frame_ != nullptr) {
    engine_frame_ = parent_->engine_frame_->AppendChild(this);
  }
  // Has to follow the creation above, as the calls and the printing need the engine frame that was
  // just made.
  calls_.set_engine_frame(engine_frame_);
  // The document engine's frame prints the document, as it shows it.
  page_frame_.set_printed_frame(engine_frame_);
  // The page's input arrives at its main frame and goes to the page's view.
  if (parent_ == nullptr) {
    observers_.push_back(std::make_unique<PageInputRouter>(&page_frame_, page_->engine_view()));
  }
}

DocumentFrame::~DocumentFrame() {
  // The document and the child frames go first, while this frame's observers are still attached
  // and can hear of the contexts' release.
  ReleaseDocument();
  // The loop walks a copy, so an observer that unregisters itself during the call does not disturb
  // it.
  std::vector<DocumentObserver*> observers = page_->pages()->observers();
  for (DocumentObserver* observer : observers) observer->WillDestroyFrame(this);
  // Newest first: an observer may refer to one attached before it.
  while (!observers_.empty()) observers_.pop_back();
}

DocumentFrame* DocumentFrame::FromContext(v8::Local<v8::Context> context) {
  // Slot 48 exists once a context has at least 49 embedder fields. A context with fewer was not
  // marked by a frame, and reading the slot would go past its data.
  if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <= kFrameSlot) return nullptr;
  return static_cast<DocumentFrame*>(context->GetAlignedPointerFromEmbedderData(kFrameSlot));
}

DocumentFrame* DocumentFrame::Current(v8::Isolate* isolate) {
  // Without an entered context there is no frame to name.
  if (isolate == nullptr || !isolate->InContext()) return nullptr;
  // Covers the local handle made for the lookup; a plain pointer is returned, so no handle
  // outlives the scope.
  v8::HandleScope scope(isolate);
  return FromContext(isolate->GetEnteredOrMicrotaskContext());
}

void DocumentFrame::AttachObserver(std::unique_ptr<FrameObserver> observer) {
  // Ownership passes to this frame, which destroys the observer with itself, so one that watches
  // another frame is a programming error.
  KILN_CHECK(observer != nullptr && observer->frame() == &page_frame_,
             "a frame owns only its own observers");
  observers_.push_back(std::move(observer));
}

int DocumentFrame::depth() const {
  // The main frame has depth 0, its children 1, and so on.
  int depth = 0;
  for (const DocumentFrame* frame = parent_; frame != nullptr; frame = frame->parent_) ++depth;
  return depth;
}

v8::Local<v8::Context> DocumentFrame::GetScriptContext() const {
  // With no document there is no stored isolate; the engine's serves instead, and the result is an
  // empty handle.
  return context_.Get(context_isolate_ != nullptr ? context_isolate_
                                                  : page_->pages()->engine()->isolate());
}

void DocumentFrame::DestroyChild(std::unique_ptr<DocumentFrame> child) {
  // Both pointers are read before the child is destroyed. The child goes first because its
  // destructor still releases its document, and its places in the text tree and the engine tree
  // are taken away afterwards.
  TextFrame* text = child->text_frame();
  EngineFrame* engine = child->engine_frame();
  child.reset();
  text_frame_->RemoveChild(text);
  if (engine != nullptr && engine_frame_ != nullptr) engine_frame_->RemoveChild(engine);
}

// Takes down what the current document brought: the child frames, then the isolated worlds'
// contexts, then the main context. A second call finds nothing left to do.
void DocumentFrame::ReleaseDocument() {
  while (!children_.empty()) {
    // The child leaves the list before it is destroyed, so code that walks the children meanwhile
    // does not meet a frame halfway gone.
    std::unique_ptr<DocumentFrame> child = std::move(children_.back());
    children_.pop_back();
    DestroyChild(std::move(child));
  }
  // Children are released even when no context was ever made; the rest needs one.
  if (context_.IsEmpty()) return;
  v8::Isolate* isolate = context_isolate_;
  v8::HandleScope scope(isolate);
  // A copy: an observer may remove itself.
  std::vector<DocumentObserver*> observers = page_->pages()->observers();
  // The isolated worlds' contexts of the document go first.
  std::vector<std::pair<int32_t, v8::Global<v8::Context>>> isolated = std::move(isolated_contexts_);
  isolated_contexts_.clear();
  for (auto& [world_id, held] : isolated) {
    v8::Local<v8::Context> world_context = held.Get(isolate);
    for (DocumentObserver* observer : observers) {
      observer->WillReleaseIsolatedWorldContext(this, world_context, world_id);
    }
    // Cleared after the observers ran, so FromContext still leads here during their calls. Script
    // that keeps the context afterwards gets null.
    world_context->SetAlignedPointerInEmbedderData(kFrameSlot, nullptr);
  }
  v8::Local<v8::Context> context = context_.Get(isolate);
  // The main context is still held and still marked here, so observers can use it one last time.
  for (DocumentObserver* observer : observers) observer->WillReleaseScriptContext(this, context);
  context->SetAlignedPointerInEmbedderData(kFrameSlot, nullptr);
  context_.Reset();
  context_isolate_ = nullptr;
  // Kept until now so that observers see the same flags at release as at set-up.
  sandbox_flags_ = 0;
}

void DocumentFrame::CommitDocument(const ParsedUrl& url, std::string_view bytes,
                                   std::string_view mime_type, std::string_view charset,
                                   EngineHeaderFields request_headers,
                                   EngineHeaderFields response_headers) {
  // Comes before the detached test, so a detached frame loses its old document even though it
  // takes no new one.
  ReleaseDocument();
  // A detached frame waits for its release: its engine frame shows no document any more.
  if (detached_) {
    KILN_LOG(base::kLogError) << "a document was committed to the detached frame " << routing_id()
                              << "; refused";
    return;
  }
  // Set before the engine commits, because adopting the new context computes the script calls'
  // origin from this address.
  url_ = url;
  text_frame_->SetSecurityOrigin(SecurityOrigin::ForUrl(url));
  // Without an engine frame, the address and the origin are all that change.
  if (engine_frame_ == nullptr) return;
  // The engine reports back through the frame client operations below.
  text_frame_->SetText({});
  // Header fields are moved in, while the bytes are copied from the caller's view, which need not
  // outlive this call.
  EngineDocumentCommit commit;
  commit.url = url.text();
  commit.bytes = std::string(bytes);
  // An unknown type is read as markup.
  if (!mime_type.empty()) commit.mime_type = std::string(mime_type);
  commit.charset = std::string(charset);
  commit.request_headers = std::move(request_headers);
  commit.response_headers = std::move(response_headers);
  engine_frame_->CommitDocument(commit);
}

bool DocumentFrame::CommitFollowedLink(const EngineDocumentCommit& commit) {
  // The main process hears of the main frame's new document before its title and its load, so
  // the page's history and address follow the link.
  if (is_main_frame()) {
    // Has to precede the commit for another reason too: url_ still holds the old address here, and
    // CommitDocument overwrites it.
    Send(std::make_unique<PageDocumentReplacedMessage>(routing_id(), url_.text(), commit.url));
  }
  CommitDocument(ParsedUrl(commit.url), commit.bytes, commit.mime_type, commit.charset);
  return true;
}

// Passes on the stored request and response headers, and sends no replacement message, unlike a
// followed link.
bool DocumentFrame::CommitDocumentAgain(const EngineDocumentCommit& commit) {
  CommitDocument(ParsedUrl(commit.url), commit.bytes, commit.mime_type, commit.charset,
                 commit.request_headers, commit.response_headers);
  return true;
}

bool DocumentFrame::RequestNewWindow(const std::string& url, const std::u16string& name,
                                     int32_t disposition) {
  // A name past the main process's limit is cut to it here, so the window still opens.
  std::u16string kept = name.substr(0, kMaxNewWindowName);
  // The request names the main frame of this tree, so a child frame's window is asked for in the
  // page's name.
  return Send(std::make_unique<NewWindowRequestMessage>(MainFrameRoutingId(), url, std::move(kept),
                                                        disposition));
}

// Ties a fresh main context to this frame. The order matters: the slot and the members are filled
// first, so observers can get from the context to the frame and back; then the observers set the
// context up; the console and the start notification follow.
void DocumentFrame::AdoptScriptContext(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  context->SetAlignedPointerInEmbedderData(kFrameSlot, this);
  context_.Reset(isolate, context);
  context_isolate_ = isolate;
  // Read once for the context's life, so that its set-up and release agree.
  sandbox_flags_ = engine_frame_ != nullptr ? engine_frame_->DocumentSandboxFlags() : 0;
  // Before the document's scripts run: the main process then refuses its cookies as well.
  if (engine_frame_ != nullptr && engine_frame_->DocumentOriginIsOpaque()) {
    Send(std::make_unique<OpaqueOriginDocumentMessage>(routing_id()));
  }
  calls_.SetScriptContext(isolate, context);
  // Uses the address stored by CommitDocument, so it fits the document that this context belongs
  // to.
  calls_.set_security_origin(SecurityOrigin::ForUrl(url_)->ToString());
  // The engine's own console, before a client (the script runtime) puts one of its own in its
  // place.
  v8::Local<v8::Value> engine_console = EngineConsoleOf(context);
  std::vector<DocumentObserver*> observers = page_->pages()->observers();
  for (DocumentObserver* observer : observers) observer->DidCreateScriptContext(this, context);
  // After the clients set the context up: the console reports to this frame, whichever console
  // object they left in it.
  InstallPageConsole(context, engine_console);
  // World 0 stands for the main context; isolated worlds pass their own id to the same call.
  page_frame_.NotifyScriptContextCreated(0);
  NotifyObservers(&DocumentObserver::DidStartDocument);
}

void DocumentFrame::DidCreateDocumentContext(v8::Local<v8::Context> context) {
  // The engine may call without a handle scope of its own, and adopting the context makes local
  // handles.
  v8::HandleScope scope(context->GetIsolate());
  AdoptScriptContext(context);
}

void DocumentFrame::DidCreateIsolatedWorldContext(v8::Local<v8::Context> context,
                                                  int32_t world_id) {
  // Only a document's worlds: the context goes with the document that has a main context.
  if (context_.IsEmpty()) return;
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  // The same slot as in the main context, so FromContext gives this frame for code in either kind
  // of world.
  context->SetAlignedPointerInEmbedderData(kFrameSlot, this);
  // Stored before the observers are told, so GetIsolatedWorldContext already finds the world
  // during their calls.
  isolated_contexts_.emplace_back(world_id, v8::Global<v8::Context>(isolate, context));
  std::vector<DocumentObserver*> observers = page_->pages()->observers();
  for (DocumentObserver* observer : observers) {
    observer->DidCreateIsolatedWorldContext(this, context, world_id);
  }
  page_frame_.NotifyScriptContextCreated(world_id);
}

v8::Local<v8::Context> DocumentFrame::GetIsolatedWorldContext(int32_t world_id) const {
  for (const auto& [id, held] : isolated_contexts_) {
    // A world in this list implies a main context, so the stored isolate is set whenever there is
    // something to return.
    if (id == world_id) return held.Get(context_isolate_);
  }
  return v8::Local<v8::Context>();
}

void DocumentFrame::DidStopLoading() {
  // The text is refreshed before the observers run, so they read the finished document. The main
  // process hears after them.
  text_frame_->SetText(engine_frame_->DocumentText());
  NotifyObservers(&DocumentObserver::DidFinishDocument);
  Send(std::make_unique<DocumentLoadedMessage>(routing_id(), url_.text()));
}

void DocumentFrame::FetchResource(const std::string& url, FetchCorsMode mode, FetchDone done) {
  // Wraps the fuller form and drops the response facts, so both kinds of caller share one path.
  FetchResourceWithFacts(
      url, mode,
      [done = std::move(done)](bool loaded, std::string bytes, FetchResponseType type,
                               FetchResponseFacts) { done(loaded, std::move(bytes), type); });
}

void DocumentFrame::FetchResourceWithFacts(const std::string& url, FetchCorsMode mode,
                                           FetchFactsDone done) {
  // A request with just an address and a mode; the remaining fields keep their defaults.
  EngineFetchRequest request;
  request.url = url;
  request.mode = mode;
  FetchRequestWithFacts(request, std::move(done));
}

void DocumentFrame::FetchRequestWithFacts(const EngineFetchRequest& request, FetchFactsDone done) {
  ParsedUrl source(request.url);
  if (!source.is_valid()) {
    KILN_LOG(base::kLogError) << "the resource " << request.url << " of " << url_.text()
                              << " did not load";
    // An invalid address fails inside this call, before anything is queued, so the callback may
    // run before the caller gets control back.
    return done(false, {}, FetchResponseType::kOpaque, FetchResponseFacts());
  }
  FetchThroughMainProcess(
      source, request,
      [this, url = request.url, done = std::move(done)](
          bool loaded, std::string bytes, FetchResponseType type, FetchResponseFacts facts) {
        if (!loaded) {
          KILN_LOG(base::kLogError)
              << "the resource " << url << " of " << url_.text() << " did not load";
        }
        done(loaded, std::move(bytes), type, std::move(facts));
      });
}

void DocumentFrame::DidReachFrameElement(const EngineFrameElement& element) {
  if (detached_) return;
  // Tests the depth that the child would have. With a limit of N the deepest frame made has depth
  // N - 1, so a document that frames itself stops there.
  if (depth() + 1 >= kMaxFrameDepth) {
    KILN_LOG(base::kLogWarning) << "a frame of " << url_.text() << " nests too deep; not made";
    return;
  }
  // Filled in by the time Send returns. A zero that is still there means that the main process
  // gave no id, which counts as a refusal just as a failed send does.
  int32_t child_id = 0;
  if (!Send(std::make_unique<CreateChildFrameMessage>(routing_id(), &child_id)) || child_id == 0) {
    KILN_LOG(base::kLogError) << "the main process refused a child frame of " << url_.text();
    return;
  }
  // Made before the DocumentFrame, whose constructor takes it.
  TextFrame* text = text_frame_->AppendTextChild(this);
  children_.push_back(std::make_unique<DocumentFrame>(page_, this, child_id, text));
  DocumentFrame* child = children_.back().get();
  // The observers hear of the frame before its first document is committed, so DidCreateFrame
  // comes ahead of the notifications about its contexts.
  std::vector<DocumentObserver*> observers = page_->pages()->observers();
  for (DocumentObserver* observer : observers) observer->DidCreateFrame(child);

  // The srcdoc wins when an element has both attributes, and its markup is at hand, so nothing is
  // fetched.
  if (element.has_srcdoc) return child->CommitDocument(ParsedUrl("about:srcdoc"), element.srcdoc);
  // A relative src resolves against this document's address. An address that is not valid ends as
  // a blank document.
  ParsedUrl source = element.has_src ? url_.Resolve(element.src) : ParsedUrl();
  if (!source.is_valid()) return child->CommitDocument(ParsedUrl("about:blank"), {});
  // The child loads while its document is on its way, so this document's load waits for it; one
  // that did not load leaves it blank.
  if (child->engine_frame_ != nullptr) child->engine_frame_->AwaitDocument();
  // The callback waits in the child's own table of fetches, which is why it can hold the child by
  // plain pointer. If the request cannot be sent it runs at once, and the child becomes blank
  // before this call returns.
  child->FetchOwnDocument(
      source, element.referrer,
      [child, source](bool loaded, std::string bytes, FetchResponseType, FetchResponseFacts) {
        if (!loaded) return child->CommitDocument(ParsedUrl("about:blank"), "");
        child->CommitDocument(source, bytes, StandaloneTypeOfAddress(source));
      });
}

void DocumentFrame::DidDetachFromParent() {
  // A main frame has no parent to leave, and a second report changes nothing, so a single release
  // is posted.
  if (parent_ == nullptr || detached_) return;
  // Takes effect at once, ahead of the posted release: from here on the frame refuses commits and
  // makes no child frames.
  detached_ = true;
  // Without a task loop (a frame driven by hand) the frame stays until its parent goes.
  if (!base::HasCurrentTaskRunner()) return;
  // Note: the frame is not destroyed here: the script that removed its element (the parent's,
  // or the frame's own, still on the stack) and the engine's detach are running in it now.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](base::WeakLink<DocumentFrame> parent, int32_t routing_id) {
                            // A parent that went first took the child with it.
                            if (parent) parent->ReleaseDetachedChild(routing_id);
                          },
                          parent_->weak_links_.GetWeakLink(), routing_id()));
}

void DocumentFrame::ReleaseDetachedChild(int32_t routing_id) {
  auto found = std::find_if(children_.begin(), children_.end(), [routing_id](const auto& child) {
    // Asks for the detached mark as well as the id, so a frame that is still in the document is
    // never released here.
    return child->routing_id() == routing_id && child->is_detached();
  });
  // The child may have gone already, when its parent's document was replaced before the task ran.
  if (found == children_.end()) return;
  // Taken out of the list first, so searches through the frame tree do not reach the child while
  // it is being destroyed.
  std::unique_ptr<DocumentFrame> child = std::move(*found);
  children_.erase(found);
  DestroyChild(std::move(child));
  // The main process hears last, so what the frame sent as it went (its contexts' releases)
  // still reached it under the frame's id.
  if (PageProcessThread* thread = PageProcessThread::Get()) {
    (void)thread->Send(std::make_unique<ChildFrameReleasedMessage>(routing_id));
  }
}

void DocumentFrame::DidChangeTitle(const std::u16string& title) {
  // Kept for child frames too, though the main process is told of the main frame's title alone.
  title_ = title;
  if (is_main_frame()) Send(std::make_unique<TitleChangedMessage>(routing_id(), title_));
}

void DocumentFrame::DidChangeIndicator(std::string_view kind) {
  // Indicators concern the page as a whole, so those of child frames are dropped.
  if (!is_main_frame()) return;
  for (const std::unique_ptr<FrameObserver>& observer : observers_) {
    observer->OnIndicatorChanged(kind);
  }
}

void DocumentFrame::DidAddConsoleMessage(int32_t level, const std::u16string& text, int32_t line,
                                         const std::u16string& source,
                                         const std::u16string& stack) {
  // Errors are also written to this process's log, with the document's address; the other levels
  // go just to the console message.
  if (level == kConsoleError) {
    KILN_LOG(base::kLogError) << "in " << url_.text() << ": " << base::ConvertWideToUtf8(text);
  }
  SendConsoleMessage(this, level, text, line, source, stack);
}

void DocumentFrame::RequestFullScreen() {
  Send(std::make_unique<RequestFullScreenMessage>(routing_id()));
}

void DocumentFrame::ExitFullScreen() {
  // Set while an answer from the main process is being carried out. Leaving at that point is that
  // answer's effect, and sending a request back would ask for what has just happened.
  if (taking_full_screen_leave_) return;
  Send(std::make_unique<ExitFullScreenMessage>(routing_id()));
}

void DocumentFrame::DidChangeDocumentRegions() {
  if (text_frame_ != nullptr && engine_frame_ != nullptr) {
    // The text frame's copy is renewed before the observers are notified, so they read the new
    // regions.
    text_frame_->SetDocumentRegions(engine_frame_->DocumentRegions());
  }
  page_frame_.NotifyDocumentRegionsChanged();
}

std::string DocumentFrame::DocumentCookies() {
  std::string line;
  // The reply is written into the line before Send returns. A failed send reads as no cookies.
  if (!Send(std::make_unique<DocumentCookiesMessage>(routing_id(), &line))) return std::string();
  return line;
}

void DocumentFrame::SetDocumentCookie(const std::string& line) {
  // Receives the main process's verdict, which is not passed on: setting a cookie reports nothing
  // to the caller.
  bool stored = false;
  (void)Send(std::make_unique<SetDocumentCookieMessage>(routing_id(), line, &stored));
}

int32_t DocumentFrame::MainFrameRoutingId() const {
  // Starts at this frame, so a main frame gives its own id.
  const DocumentFrame* frame = this;
  while (frame->parent_ != nullptr) frame = frame->parent_;
  return frame->routing_id();
}

bool DocumentFrame::GetWindowRect(HostWindowRect* rect) {
  bool known = false;
  HostRect answer;
  // Two things can fail: the send itself, or the main process not knowing the rectangle. In both
  // cases the caller's value is untouched.
  if (!Send(std::make_unique<HostWindowRectMessage>(MainFrameRoutingId(), &known, &answer)) ||
      !known) {
    return false;
  }
  *rect = {answer.x, answer.y, answer.width, answer.height};
  return true;
}

void DocumentFrame::SetWindowRect(const HostWindowRect& rect) {
  // Addressed to the main frame because the window belongs to the page, whichever frame asked.
  Send(std::make_unique<SetHostWindowRectMessage>(
      MainFrameRoutingId(), HostRect{rect.x, rect.y, rect.width, rect.height}));
}

// Shared by the three dialogs below. Send returns with the answer in place, so the calling script
// waits meanwhile; a failed send counts as a dismissed dialog.
bool DocumentFrame::RunScriptDialog(int32_t kind, const std::u16string& message,
                                    const std::u16string& default_value, std::u16string* text) {
  bool accepted = false;
  std::u16string answer;
  if (!Send(std::make_unique<ScriptDialogMessage>(MainFrameRoutingId(), kind, message,
                                                  default_value, &accepted, &answer))) {
    return false;
  }
  // The caller's text is written on acceptance and at no other time, so a dismissed prompt leaves
  // it as it was.
  if (accepted && text != nullptr) *text = std::move(answer);
  return accepted;
}

void DocumentFrame::RunAlertDialog(const std::u16string& message) {
  (void)RunScriptDialog(kScriptDialogAlert, message, std::u16string(), nullptr);
}

bool DocumentFrame::RunConfirmDialog(const std::u16string& message) {
  // Passes no place for a text, since the answer is just yes or no.
  return RunScriptDialog(kScriptDialogConfirm, message, std::u16string(), nullptr);
}

bool DocumentFrame::RunPromptDialog(const std::u16string& message,
                                    const std::u16string& default_value, std::u16string* result) {
  return RunScriptDialog(kScriptDialogPrompt, message, default_value, result);
}

// False until the page has received its first screen.
bool DocumentFrame::GetScreenInfo(ScreenInfo* info) { return page_->GetScreen(info); }

void DocumentFrame::DownloadFromLink(const std::string& url, const std::u16string& suggested_name) {
  // The main process judges the URL by this frame's document and bounds the name; a name past
  // its limit is left to the response.
  const std::u16string name =
      suggested_name.size() <= kMaxDownloadName ? suggested_name : std::u16string();
  (void)Send(std::make_unique<PageDownloadMessage>(routing_id(), url, name));
}

void DocumentFrame::SendHyperlinkPing(const std::string& ping_url,
                                      const std::string& destination_url) {
  // Only http and https are pinged; the main process checks again.
  const ParsedUrl ping(ping_url);
  if (!ping.SchemeIs("http") && !ping.SchemeIs("https")) return;
  (void)Send(std::make_unique<HyperlinkPingMessage>(routing_id(), ping_url, destination_url));
}

void DocumentFrame::SendPolicyViolationReport(const std::string& report_url,
                                              const std::string& body) {
  // The main process checks the URL and the size again.
  if (!IsAcceptablePolicyReport(ParsedUrl(report_url), body)) return;
  (void)Send(std::make_unique<PolicyViolationReportMessage>(routing_id(), report_url, body));
}

bool DocumentFrame::OnFullScreenAnswer(int32_t answer) {
  // Values outside the three known answers are reported back, so the caller can log them.
  if (answer != kFullScreenEntered && answer != kFullScreenRefused && answer != kFullScreenLeft) {
    return false;
  }
  // The answer itself was valid, so this counts as handled although there is nothing to tell.
  if (engine_frame_ == nullptr) return true;
  if (answer == kFullScreenEntered) {
    engine_frame_->DidEnterFullScreen();
    return true;
  }
  // While the engine is told, it may call ExitFullScreen, which checks this flag and then sends
  // nothing. The former value is kept so that a nested answer does not end the outer one's guard
  // early.
  const bool was_taking = std::exchange(taking_full_screen_leave_, true);
  if (answer == kFullScreenRefused) {
    engine_frame_->DidRefuseFullScreen();
  } else {
    engine_frame_->DidLeaveFullScreen();
  }
  // Restores the former value instead of writing false, for the nested case above.
  taking_full_screen_leave_ = was_taking;
  return true;
}

// Takes the notification as a member pointer, so those that pass nothing but the frame share one
// loop.
void DocumentFrame::NotifyObservers(void (DocumentObserver::*notification)(DocumentFrame*)) {
  // A copy: an observer may remove itself.
  std::vector<DocumentObserver*> observers = page_->pages()->observers();
  for (DocumentObserver* observer : observers) (observer->*notification)(this);
}

void DocumentFrame::FetchThroughMainProcess(const ParsedUrl& url, const EngineFetchRequest& request,
                                            FetchFactsDone done) {
  // Requests go through the queue even when a place is free, which keeps them in the order in
  // which they were made.
  queued_fetches_.push_back({url, request, std::move(done)});
  SendQueuedFetches();
}

void DocumentFrame::SendQueuedFetches() {
  // The limit counts requests that wait for an answer, including a frame's own document, which
  // skips this queue but sits in the same table.
  while (!queued_fetches_.empty() && fetches_.size() < kMaxFetchesInFlight) {
    QueuedFetch next = std::move(queued_fetches_.front());
    queued_fetches_.pop_front();
    // Ids are the frame's own; one still waiting is never reused.
    do {
      // Zero is passed over, so it never names a request.
      ++last_fetch_id_;
    } while (last_fetch_id_ == 0 || fetches_.contains(last_fetch_id_));
    const uint32_t id = last_fetch_id_;
    const EngineFetchRequest& request = next.request;
    std::unique_ptr<HostMessage> message;
    // A plain request has a shorter message of its own; one with a method, headers or a body needs
    // the full one.
    if (request.IsPlain()) {
      message = std::make_unique<FetchResourceMessage>(routing_id(), id, next.url.text(),
                                                       static_cast<int32_t>(request.mode));
    } else {
      std::vector<std::string> fields;
      fields.reserve(request.headers.size() * 2);
      // Names and values are laid out in turn, the same layout that ReadResponseFacts takes apart
      // for an answer.
      for (const auto& [name, value] : request.headers) {
        fields.push_back(name);
        fields.push_back(value);
      }
      message = std::make_unique<FetchRequestMessage>(
          routing_id(), id, next.url.text(), static_cast<int32_t>(request.mode), request.method,
          fields, request.has_body, request.body);
    }
    // A failed request is not entered in the table, so it uses up no place and the loop goes on
    // with the next.
    if (!Send(std::move(message))) {
      // The engine hands every answer on on a task of its own, so failing inside its call is safe.
      next.done(false, {}, FetchResponseType::kOpaque, FetchResponseFacts());
      continue;
    }
    // Moved in after the send succeeded; the failure branch above still needs the callback.
    fetches_.emplace(id, std::move(next.done));
  }
}

// Sends at once, however many fetches are in flight, but draws its id from the same sequence and
// waits in the same table, so OnResourceFetched handles its answer like the others.
void DocumentFrame::FetchOwnDocument(const ParsedUrl& url, const std::string& referrer,
                                     FetchFactsDone done) {
  do {
    ++last_fetch_id_;
  } while (last_fetch_id_ == 0 || fetches_.contains(last_fetch_id_));
  const uint32_t id = last_fetch_id_;
  if (!Send(std::make_unique<FetchFrameDocumentMessage>(routing_id(), id, url.text(), referrer))) {
    // Nothing was entered in the table, so this is the callback's one run.
    return done(false, {}, FetchResponseType::kOpaque, FetchResponseFacts());
  }
  fetches_.emplace(id, std::move(done));
}

void DocumentFrame::OnResourceFetched(uint32_t request_id, bool loaded, int32_t type_value,
                                      uint64_t body_id, uint64_t body_size, int32_t status_code,
                                      const std::string& status_text, const std::string& mime_type,
                                      const std::string& charset,
                                      const std::vector<std::string>& header_fields) {
  auto found = fetches_.find(request_id);
  // Catches answers to unknown ids as well as a second answer to the same request, since the first
  // one removes the entry.
  if (found == fetches_.end()) {
    KILN_LOG(base::kLogError) << "an answer to request " << request_id << " of frame "
                              << routing_id() << ", which has none waiting; refused";
    return;
  }
  // Taken out of the table before it runs, so the callback may start new fetches and its place
  // counts as free.
  FetchFactsDone done = std::move(found->second);
  fetches_.erase(found);
  // A type outside the enumeration is taken as the least the page may do with the bytes.
  FetchResponseType type = FetchResponseType::kOpaque;
  if (!FetchResponseTypeFromWire(type_value, &type)) type = FetchResponseType::kOpaque;
  FetchResponseFacts facts;
  // A false return leaves the facts at their defaults, and the answer goes on without them; the
  // bytes are not refused.
  if (!ReadResponseFacts(status_code, status_text, mime_type, charset, header_fields, &facts)) {
    KILN_LOG(base::kLogError) << "an answer to request " << request_id << " of frame "
                              << routing_id() << " told of a response that does not read as one;"
                              << " its facts are dropped";
  }
  if (!loaded) {
    // The callback gets a copy of done, so the original is still there for the refusal below. A
    // body that ends incomplete counts as not loaded, with no bytes, an opaque type and empty
    // facts.
    done(false, {}, FetchResponseType::kOpaque, std::move(facts));
  } else if (!bodies_.Expect(body_id, body_size,
                             [done, type, facts](bool complete, std::string bytes) {
                               done(complete, complete ? std::move(bytes) : std::string(),
                                    complete ? type : FetchResponseType::kOpaque,
                                    complete ? facts : FetchResponseFacts());
                             })) {
    KILN_LOG(base::kLogError) << "an answer to request " << request_id << " of frame "
                              << routing_id() << " announced a body it cannot take; refused";
    done(false, {}, FetchResponseType::kOpaque, FetchResponseFacts());
  }
  // The answer freed a place, so requests held back by the limit can go out now.
  SendQueuedFetches();
}

bool DocumentFrame::ReadResponseFacts(int32_t status_code, const std::string& status_text,
                                      const std::string& mime_type, const std::string& charset,
                                      const std::vector<std::string>& header_fields,
                                      FetchResponseFacts* facts) {
  *facts = FetchResponseFacts();
  // Texts as a status line or a content type could carry them: bounded, one line each.
  constexpr size_t kMaxFactText = 1024;
  // The length is bounded, and the check for safe header text follows for the status text, the
  // type and the charset.
  auto line_text = [](const std::string& text) {
    return text.size() <= kMaxFactText && ResponseHeaders::IsSafeHeaderText(text);
  };
  // The field limit counts pairs, so the list may hold twice that many strings. The odd count is
  // ruled out first.
  if (status_code < 0 || status_code > 999 || !line_text(status_text) || !line_text(mime_type) ||
      !line_text(charset) || header_fields.size() % 2 != 0 ||
      header_fields.size() / 2 > kMaxFetchedHeaderFields) {
    return false;
  }
  // Collected apart and moved into the result at the end, so one bad field leaves the facts empty
  // instead of half filled.
  EngineHeaderFields headers;
  headers.reserve(header_fields.size() / 2);
  for (size_t i = 0; i + 1 < header_fields.size(); i += 2) {
    const std::string& name = header_fields[i];
    const std::string& value = header_fields[i + 1];
    // Names have to be header tokens, while values follow the looser rule for header text.
    if (!ResponseHeaders::IsToken(name) || !ResponseHeaders::IsSafeHeaderText(value)) return false;
    headers.emplace_back(name, value);
  }
  facts->status_code = status_code;
  facts->status_text = status_text;
  facts->mime_type = mime_type;
  facts->charset = charset;
  facts->headers = std::move(headers);
  return true;
}

void DocumentFrame::OnBodyChunk(uint64_t body_id, uint64_t offset, const std::string& bytes) {
  BodyAssembler::Finished finished;
  // A refused piece is logged and not acknowledged; an accepted one is answered with a message
  // that names its body.
  if (bodies_.Take(body_id, offset, bytes, &finished) == BodyAssembler::kRefused) {
    KILN_LOG(base::kLogError) << "a piece of body " << body_id << " at " << offset << " of "
                              << bytes.size() << " bytes for frame " << routing_id()
                              << " is none it expects; refused";
  } else {
    Send(std::make_unique<BodyChunkTakenMessage>(routing_id(), body_id));
  }
  // Cleared before the callback runs, so no later commit tries to forget a body that is already
  // finished.
  if (finished.done && has_commit_body_ && body_id == commit_body_id_) has_commit_body_ = false;
  // Runs last, after the acknowledgement and the bookkeeping, because the callback may replace
  // this frame's whole document.
  finished.Run();
}

void DocumentFrame::CommitWhenBodyCame(uint64_t body_id, uint64_t body_size,
                                       std::function<void(std::string bytes)> commit) {
  // A newer commit replaces one whose body is still on its way, so a late body cannot overwrite
  // the newer document.
  if (std::exchange(has_commit_body_, false)) bodies_.Forget(commit_body_id_);
  const bool expected = bodies_.Expect(
      body_id, body_size, [commit = std::move(commit)](bool complete, std::string bytes) {
        // An incomplete body commits nothing, and the frame keeps the document it has.
        if (complete) commit(std::move(bytes));
      });
  if (!expected) {
    KILN_LOG(base::kLogError) << "a document was committed to frame " << routing_id()
                              << " with a body it cannot take; refused";
    return;
  }
  // An empty body committed at once.
  if (body_size == 0) return;
  has_commit_body_ = true;
  commit_body_id_ = body_id;
}

// --- DocumentPage ---

DocumentPage::DocumentPage(DocumentPages* pages, int32_t main_routing_id)
    : pages_(pages), view_(TextView::CreateText(nullptr)) {
  KILN_CHECK(HasEngineViewFactory(), "the document engine is started before the pages are made");
  // Made before the main frame, whose constructor asks the page for this view to get its engine
  // frame and its input router.
  engine_view_ = EngineView::Create(nullptr);
  TextFrame* text = view_->CreateTextMainFrame(nullptr);
  main_frame_ = std::make_unique<DocumentFrame>(this, nullptr, main_routing_id, text);
}

void DocumentPage::SetScreen(const ScreenInfo& screen) {
  // Both comparisons need the old record, so they come before it is overwritten. A first screen at
  // 90 degrees reports a scale but no turn; a second one at 0 degrees reports a turn.
  const bool scale_changed =
      !has_screen_ || screen.device_scale_factor != screen_.device_scale_factor;
  // The first screen is no turn: the page had none before.
  const bool turned = has_screen_ && screen.orientation_angle != screen_.orientation_angle;
  // Stored before the engine hears of it, so a question about the screen from inside the calls
  // below gets the new values.
  screen_ = screen;
  has_screen_ = true;
  if (engine_view_ == nullptr) return;
  if (scale_changed) engine_view_->ScreenChanged(screen.device_scale_factor);
  if (turned) engine_view_->ScreenOrientationChanged();
}

bool DocumentPage::GetScreen(ScreenInfo* screen) const {
  if (!has_screen_) return false;
  *screen = screen_;
  return true;
}

DocumentPage::~DocumentPage() {
  // The frame goes before the views close, since its teardown still works on the text frames and
  // engine frames that belong to them.
  main_frame_.reset();
  if (engine_view_ != nullptr) engine_view_->Close();
  view_->Close();
}

// --- DocumentPages ---

DocumentPages::DocumentPages(PageProcessThread* thread) : thread_(thread) {
  // Get hands out one pointer for the whole process, so a second set would take the first one's
  // place.
  KILN_CHECK(g_pages == nullptr, "one set of pages per process");
  g_pages = this;
  if (thread_ != nullptr) thread_->AddObserver(this);
}

DocumentPages::~DocumentPages() {
  // Stops control messages first, so no page can be asked for during the teardown.
  if (thread_ != nullptr) thread_->RemoveObserver(this);
  // Cleared here by hand, while the observer list and the global pointer still exist: frames read
  // the observers as they are destroyed.
  pages_.clear();
  g_pages = nullptr;
}

DocumentPages* DocumentPages::Get() { return g_pages; }

bool DocumentPages::OnControlMessageReceived(const HostMessage& message) {
  // Other control messages are left to the thread's other observers.
  if (message.type() != CreatePageMessage::kType) return false;
  KILN_DISPATCH_HOST_MESSAGE(CreatePageMessage, message, this, &DocumentPages::OnCreatePage);
  return true;
}

// Observers are not owned. One has to be removed before it is destroyed, as frames keep calling
// the listed pointers.
void DocumentPages::AddObserver(DocumentObserver* observer) { observers_.push_back(observer); }

void DocumentPages::RemoveObserver(DocumentObserver* observer) {
  // Takes out all entries for this observer, and does nothing if there is none.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

DocumentPage* DocumentPages::FindPage(int32_t routing_id) const {
  // Pages are keyed by their main frame's id, so a child frame's id finds nothing here; FindFrame
  // covers those.
  auto found = pages_.find(routing_id);
  return found == pages_.end() ? nullptr : found->second.get();
}

namespace {

// Looks at the frame itself and then goes depth first through its children, returning null when
// the id is not in this tree.
DocumentFrame* FindInFrameTree(DocumentFrame* frame, int32_t routing_id) {
  if (frame->routing_id() == routing_id) return frame;
  for (const std::unique_ptr<DocumentFrame>& child : frame->children()) {
    if (DocumentFrame* found = FindInFrameTree(child.get(), routing_id)) return found;
  }
  return nullptr;
}

}  // namespace

DocumentFrame* DocumentPages::FindFrame(int32_t routing_id) const {
  // Child frames are not in the map, so the tree of each page is searched until one holds the id.
  for (const auto& [id, page] : pages_) {
    if (DocumentFrame* found = FindInFrameTree(page->main_frame(), routing_id)) return found;
  }
  return nullptr;
}

void DocumentPages::OnCreatePage(int32_t main_routing_id) {
  // The control id is reserved for messages that belong to no frame, and an id already in use
  // would clash with an existing page.
  if (main_routing_id == kControlRoutingId || pages_.count(main_routing_id) != 0) {
    KILN_LOG(base::kLogError) << "a page for frame " << main_routing_id
                              << " cannot be made; refused";
    return;
  }
  auto page = std::make_unique<DocumentPage>(this, main_routing_id);
  // Moving the owner into the map does not move the page, so this pointer stays valid.
  DocumentFrame* frame = page->main_frame();
  pages_.emplace(main_routing_id, std::move(page));
  // Told after the page is in the map, so observers can already find it and its frame by id.
  std::vector<DocumentObserver*> observers = observers_;
  for (DocumentObserver* observer : observers) observer->DidCreateFrame(frame);
}

}  // namespace runtime_base
