/*
 * Connects DOM, frame, script-call and fetch events to the inspection agents of the page they
 * happen in. A ScopedPageInstrumentation enters a page's root frame and its agent record in a
 * per-thread list; the first entry installs the probes and observers, and removing the last one
 * puts back what was there before. Each event then climbs from its node or frame to the topmost
 * frame, finds that frame's record in the list, and visits the agents registered there under one
 * kind. An event from a page that is not listed finds no record and goes no further.
 */
#include "engine/inspector/inspection_probes.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_fetch_observer.h"
#include "engine/inspector/animation_inspection_agent.h"
#include "engine/inspector/breakpoint_agent.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/console_feed_agent.h"
#include "engine/inspector/frame_tree_agent.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/resource_traffic_agent.h"
#include "engine/inspector/timeline_trace_hooks.h"
#include "engine/inspector/worker_session_agent.h"

namespace engine {
namespace {

// One inspected page. Both pointers are borrowed: they have to stay valid until the
// ScopedPageInstrumentation that added the entry is destroyed.
struct PageEntry {
  InProcessFrame* root;
  InstrumentingAgents* agents;
};

class InspectionProbes;

struct ProbeState {
  std::vector<PageEntry> pages;
  // What DomServices held before the first page was entered, put back after the last one leaves.
  DomProbes* previous = nullptr;
  // This thread's own probes, kept so that teardown can tell whether they are still the installed
  // ones.
  InspectionProbes* probes = nullptr;
  FrameFetchObserver* previous_fetch_observer = nullptr;
};

ProbeState& State() {
  // Each thread has its own list, so a page entered on one thread is not found by events on
  // another, and the list needs no lock.
  thread_local ProbeState state;
  return state;
}

// Calls `visit` on each enabled node-tree agent of the page of `node`. The set is copied first:
// an agent's report may make the client disable it.
template <typename Visit>
void ForEachNodeTreeAgent(const Node* node, Visit&& visit) {
  InstrumentingAgents* agents = InstrumentingAgentsForNode(node);
  // The HasAgents test comes first so that a page without enabled agents does not pay for copying
  // the list on each DOM change.
  if (agents == nullptr || !agents->HasAgents(AgentKind::kNodeTree)) return;
  for (void* agent : agents->AgentList(AgentKind::kNodeTree)) {
    // The cast goes straight from the untyped pointer, so this kind has to be registered as a
    // NodeTreeAgent pointer. Registering it through a base class could yield a wrong address.
    visit(static_cast<NodeTreeAgent*>(agent));
  }
}

// Calls `visit` on each enabled frame-tree agent of the page `agents` records (may be null).
template <typename Visit>
void ForEachFrameTreeAgent(InstrumentingAgents* agents, Visit&& visit) {
  if (agents == nullptr || !agents->HasAgents(AgentKind::kFrameTree)) return;
  for (void* agent : agents->AgentList(AgentKind::kFrameTree)) {
    // A cast from an untyped pointer does not adjust the address, so it must first return to the
    // type that was stored, here ProtocolAgent. The second cast then applies the offset between
    // base and agent. Skipping the middle step can give a wrong pointer when an agent has several
    // bases.
    visit(static_cast<FrameTreeAgent*>(static_cast<ProtocolAgent*>(agent)));
  }
}

// Calls `visit` on each enabled animation agent of the page `agents` records (may be null).
template <typename Visit>
void ForEachAnimationAgent(InstrumentingAgents* agents, Visit&& visit) {
  if (agents == nullptr || !agents->HasAgents(AgentKind::kAnimation)) return;
  for (void* agent : agents->AgentList(AgentKind::kAnimation)) {
    visit(static_cast<AnimationInspectionAgent*>(static_cast<ProtocolAgent*>(agent)));
  }
}

// The worker session agents of a page's record (those of the hook set have auto-connect on).
template <typename Visit>
void ForEachWorkerSessionAgent(InstrumentingAgents* agents, Visit&& visit) {
  if (agents == nullptr || !agents->HasAgents(AgentKind::kWorkerSession)) return;
  for (void* agent : agents->AgentList(AgentKind::kWorkerSession)) {
    visit(static_cast<WorkerSessionAgent*>(static_cast<ProtocolAgent*>(agent)));
  }
}

// The timeline hooks of the page `agents` records (may be null).
template <typename Visit>
void ForEachTimelineHooks(InstrumentingAgents* agents, Visit&& visit) {
  if (agents == nullptr || !agents->HasAgents(AgentKind::kTimelineHooks)) return;
  for (void* hooks : agents->AgentList(AgentKind::kTimelineHooks)) {
    // Hooks are registered under their own type, not as a ProtocolAgent, so one cast is enough.
    visit(static_cast<TimelineTraceHooks*>(hooks));
  }
}

// Guarded function calls of an inspected page's documents reach the page's timeline hooks.
InstrumentingAgents* AgentsOfContext(const ExecutionContext* context) {
  // Only a document leads to a frame and so to a page. Calls made in another kind of context, such
  // as a worker's, get null and are not reported.
  if (context == nullptr || !context->IsDocument()) return nullptr;
  return InstrumentingAgentsForNode(static_cast<const Document*>(context));
}

void WillCallScriptFunction(const ExecutionContext* context, v8::Local<v8::Function> function,
                            int depth) {
  // Built once on the stack and shared by the hooks visited; it is gone when this function
  // returns.
  const FunctionCallRecord call{context, function, depth};
  ForEachTimelineHooks(AgentsOfContext(context),
                       [&call](TimelineTraceHooks* hooks) { hooks->WillCallFunction(call); });
}

void DidCallScriptFunction(const ExecutionContext* context, v8::Local<v8::Function> function,
                           int depth) {
  const FunctionCallRecord call{context, function, depth};
  ForEachTimelineHooks(AgentsOfContext(context),
                       [&call](TimelineTraceHooks* hooks) { hooks->DidCallFunction(call); });
}

// The observer is installed by address, so the table has static storage and outlives every
// installation.
const ScriptFunctionCallObserver kFunctionCallObserver = {.will_call = &WillCallScriptFunction,
                                                          .did_call = &DidCallScriptFunction};

// A frame of an inspected page was made below its parent: the page's frame-tree agents hear of it,
// and its timeline follows the rate the animation agents gave the page.
void DidCreateFrame(InProcessFrame* frame) {
  // The creation hook stays registered after the last page leaves, so this also runs when nothing
  // is inspected. A frame without a parent is a root, not an addition below one.
  if (State().pages.empty() || frame == nullptr || frame->Parent() == nullptr) return;
  // The record is found by climbing the parent links, so the frame must already be linked to its
  // parent when the hook runs.
  ForEachFrameTreeAgent(InstrumentingAgentsForFrame(frame),
                        [frame](FrameTreeAgent* agent) { agent->OnFrameAdded(frame); });
  ForEachAnimationAgent(
      InstrumentingAgentsForFrame(frame),
      [frame](AnimationInspectionAgent* agent) { agent->ApplyRateToFrame(frame); });
}

// The style agents of the page `document` belongs to (those of the hook set are enabled).
template <typename Visit>
void ForEachEnabledCascadeAgent(Document* document, Visit visit) {
  // Null for a document without a frame or outside an inspected page, in which case `visit` is not
  // called.
  InstrumentingAgents* agents = InstrumentingAgentsForNode(document);
  if (agents == nullptr || !agents->HasAgents(AgentKind::kCascade)) return;
  std::vector<void*> cascade = agents->AgentList(AgentKind::kCascade);
  for (void* agent : cascade) visit(static_cast<CascadeAgent*>(agent));
}

// Holds no data of its own: each call works out the page afresh from its argument, so one instance
// serves all the inspected pages of a thread.
class InspectionProbes final : public DomProbes {
 public:
  void DidCommitDocument(Document* document) override {
    // Node-tree agents go first, so they have dealt with the new document before the stored
    // scripts below can change it and cause further node reports.
    ForEachNodeTreeAgent(
        document, [document](NodeTreeAgent* agent) { agent->OnDocumentCommitted(document); });
    // The commit is the document's loader committing; the stored scripts then run in the new
    // document before any of its own.
    InProcessFrame* frame = document->frame();
    // A document without a frame belongs to no page, so the visit above found no agents for it
    // either.
    if (frame == nullptr) return;
    // The nodes watched by breakpoints left with the root frame's last document.
    if (frame->Parent() == nullptr) BreakpointAgentsForgetDocument(document);
    ForEachFrameTreeAgent(InstrumentingAgentsForNode(document), [&](FrameTreeAgent* agent) {
      // The commit is reported before the stored scripts run, so whatever those scripts trigger
      // reaches this agent after the commit.
      agent->OnLoaderCommitted(frame, document);
      agent->RunStoredScripts(frame);
    });
    // The animations of the root frame's last document are forgotten; the new document's timeline
    // takes the page's rate.
    ForEachAnimationAgent(
        InstrumentingAgentsForNode(document),
        [frame](AnimationInspectionAgent* agent) { agent->ForgetAnimationsForFrame(frame); });
    // The workers the root frame's last document started are reported gone with it.
    ForEachWorkerSessionAgent(
        InstrumentingAgentsForNode(document),
        [frame](WorkerSessionAgent* agent) { agent->FrameCommittedLoad(frame); });
  }
  // The agents visited share one flag. When the page has no worker session agent, `hold` keeps the
  // value the caller gave it.
  void ShouldHoldWorkerAtStart(Document* document, bool* hold) override {
    ForEachWorkerSessionAgent(
        InstrumentingAgentsForNode(document),
        [hold](WorkerSessionAgent* agent) { agent->ShouldHoldWorkerAtStart(hold); });
  }
  void DidStartWorker(WorkerDebugProxy* proxy, bool held) override {
    ForEachWorkerSessionAgent(InstrumentingAgentsForNode(proxy->document()),
                              [&](WorkerSessionAgent* agent) {
                                // The agent connects to the worker first. The timeline message
                                // follows only if the agent has a trace session id, and it carries
                                // that id.
                                agent->ConnectToWorker(proxy, held);
                                if (!agent->trace_session_id().IsEmpty()) {
                                  proxy->WriteTimelineStarted(agent->trace_session_id());
                                }
                              });
  }
  void WorkerEnded(WorkerDebugProxy* proxy) override {
    ForEachWorkerSessionAgent(InstrumentingAgentsForNode(proxy->document()),
                              [proxy](WorkerSessionAgent* agent) { agent->WorkerEnded(proxy); });
  }
  // Breakpoint agents hear of a tree change first: script breaks while the node-tree agents
  // still know the nodes.
  void WillInsertChildren(Node* parent, Node* const*, uint32_t, Node*) override {
    BreakpointAgentsWillInsertChildren(parent);
  }
  void DidInsertNode(Node* node) override {
    BreakpointAgentsDidInsertNode(node);
    ForEachNodeTreeAgent(node, [node](NodeTreeAgent* agent) { agent->OnNodeInserted(node); });
  }
  void WillRemoveNode(Node* node) override {
    BreakpointAgentsWillRemoveNode(node);
    ForEachNodeTreeAgent(node, [node](NodeTreeAgent* agent) { agent->OnNodeRemoving(node); });
  }
  // Runs before the change and passes on just the element; the name and value reach the node-tree
  // agents afterwards, through DidModifyAttribute or DidRemoveAttribute.
  void WillModifyAttribute(Element* element, const RefString&, const RefString&) override {
    BreakpointAgentsWillModifyAttribute(element);
  }
  void WillRunUserCallback(const UserCallbackRecord& record) override {
    BreakpointAgentsWillRunCallback(record);
  }
  void DidModifyAttribute(Element* element, const QualifiedName* name,
                          const RefString& value) override {
    // Capturing by reference is fine here because the visits finish before this method returns.
    ForEachNodeTreeAgent(
        element, [&](NodeTreeAgent* agent) { agent->OnAttributeChanged(element, name, value); });
  }
  void DidRemoveAttribute(Element* element, const QualifiedName* name) override {
    ForEachNodeTreeAgent(element,
                         [&](NodeTreeAgent* agent) { agent->OnAttributeRemoved(element, name); });
  }
  void DidInvalidateStyleAttribute(Element* element) override {
    ForEachNodeTreeAgent(element,
                         [element](NodeTreeAgent* agent) { agent->OnInlineStyleChanged(element); });
  }
  void DidAttachShadowRoot(Element* host, ShadowRoot* root) override {
    ForEachNodeTreeAgent(host,
                         [&](NodeTreeAgent* agent) { agent->OnShadowRootAttached(host, root); });
  }
  void DidChangeDistribution(Element* host) override {
    ForEachNodeTreeAgent(host,
                         [host](NodeTreeAgent* agent) { agent->OnDistributionChanged(host); });
  }
  void DidModifyCharacterData(CharacterData* node) override {
    ForEachNodeTreeAgent(node,
                         [node](NodeTreeAgent* agent) { agent->OnCharacterDataChanged(node); });
  }
  void DidLoadImportedSheet(Document* document) override {
    InstrumentingAgents* agents = InstrumentingAgentsForNode(document);
    if (agents == nullptr || !agents->HasAgents(AgentKind::kCascade)) return;
    std::vector<void*> cascade = agents->AgentList(AgentKind::kCascade);
    for (void* agent : cascade) static_cast<CascadeAgent*>(agent)->OnImportedSheetLoaded(document);
  }
  void DidChangeMediaQueryResults(Document* document) override {
    ForEachEnabledCascadeAgent(document, [](CascadeAgent* agent) { agent->FlushThenNotifyA(); });
  }
  void DidLoadWebFont(Document* document) override {
    ForEachEnabledCascadeAgent(document, [](CascadeAgent* agent) { agent->FlushThenNotifyB(); });
  }
  bool IsPseudoClassForced(const Element* element, uint32_t kind) override {
    InstrumentingAgents* agents = InstrumentingAgentsForNode(element);
    // On a page with no enabled style agent the answer is false, so pseudo-class matching is left
    // as it is.
    if (agents == nullptr || !agents->HasAgents(AgentKind::kCascade)) return false;
    // The agents are handed the same flag in turn, and the page's answer is what they leave in it.
    bool forced = false;
    for (void* agent : agents->AgentList(AgentKind::kCascade)) {
      static_cast<CascadeAgent*>(agent)->IsPseudoClassForced(element, kind, &forced);
    }
    return forced;
  }
  void DidAddConsoleMessage(ExecutionContext* context, const ConsoleMessage& message) override {
    // The page is found through a document, so messages from other contexts are not relayed from
    // here.
    if (context == nullptr || !context->IsDocument()) return;
    InstrumentingAgents* agents = InstrumentingAgentsForNode(static_cast<Document*>(context));
    if (agents == nullptr || !agents->HasAgents(AgentKind::kConsoleRelay)) return;
    for (void* agent : agents->AgentList(AgentKind::kConsoleRelay)) {
      static_cast<ConsoleRelayAgent*>(static_cast<ProtocolAgent*>(agent))->RelayMessage(message);
    }
  }
  void WillRunModalDialog(InProcessFrame* frame, const RefString& message, int32_t kind) override {
    ForEachFrameTreeAgent(InstrumentingAgentsForFrame(frame),
                          [&](FrameTreeAgent* agent) { agent->OnModalMessage(message, kind); });
  }
  // A frame leaving, beginning to load and done loading: the frame signals 1, 2 and 3 of the
  // frame-tree agents of its page.
  void WillDetachFrame(InProcessFrame* frame) override {
    ForEachFrameTreeAgent(InstrumentingAgentsForFrame(frame),
                          [frame](FrameTreeAgent* agent) { agent->OnFrameSignal1(frame); });
  }
  void FrameStartedLoading(InProcessFrame* frame) override {
    ForEachFrameTreeAgent(InstrumentingAgentsForFrame(frame),
                          [frame](FrameTreeAgent* agent) { agent->OnFrameSignal2(frame); });
  }
  void FrameStoppedLoading(InProcessFrame* frame) override {
    ForEachFrameTreeAgent(InstrumentingAgentsForFrame(frame),
                          [frame](FrameTreeAgent* agent) { agent->OnFrameSignal3(frame); });
  }
  void DidResizeMainFrameView(InProcessFrame* frame) override {
    // The frame serves only to find the page; the agents are told that the view changed, without
    // being given the frame.
    ForEachFrameTreeAgent(InstrumentingAgentsForFrame(frame),
                          [](FrameTreeAgent* agent) { agent->OnMainFrameViewChanged(); });
  }
  void WillParseMarkup(MarkupDocumentParser* parser) override {
    // The parser's document decides which page's hooks hear of it. The matching DidParseMarkup
    // resolves the page again in the same way.
    ForEachTimelineHooks(InstrumentingAgentsForNode(parser->document()),
                         [parser](TimelineTraceHooks* hooks) { hooks->WillParseMarkup(*parser); });
  }
  void DidParseMarkup(MarkupDocumentParser* parser) override {
    ForEachTimelineHooks(InstrumentingAgentsForNode(parser->document()),
                         [parser](TimelineTraceHooks* hooks) { hooks->DidParseMarkup(*parser); });
  }
  void PseudoElementCreated(Element* pseudo) override {
    ForEachNodeTreeAgent(pseudo,
                         [pseudo](NodeTreeAgent* agent) { agent->OnPseudoElementCreated(pseudo); });
  }
  void PseudoElementDestroyed(Element* pseudo) override {
    ForEachNodeTreeAgent(
        pseudo, [pseudo](NodeTreeAgent* agent) { agent->OnPseudoElementDestroyed(pseudo); });
  }
};

}  // namespace

namespace {

// Reports each fetch of an inspected page's frames to the page's enabled traffic agents; a fetch
// a blocked pattern names is held back and reported as blocked. The address is first shown to the
// page's breakpoint agents, which break into the script that asked for it when they watch it.
class TrafficFetchObserver final : public FrameFetchObserver {
 public:
  // Asks the agents in one pass and reports in a second, because the verdict is known only after
  // the last agent has been asked. If the first of two agents allows an address and the second
  // blocks it, both are told that it was blocked. A single pass would have told the first that the
  // request was sent.
  bool WillFetch(InProcessFrame* frame, uint32_t identifier, const std::string& url) override {
    BreakpointAgentsOnUrl(frame, url);
    bool blocked = false;
    ForEachTrafficAgent(frame, [&](ResourceTrafficAgent* agent) {
      FetchRequestInfo request;
      request.url = url;
      agent->ShouldBlockRequest(request, &blocked);
    });
    ForEachTrafficAgent(frame, [&](ResourceTrafficAgent* agent) {
      // Each agent gets its own request and load by pointer, so edits made by one do not reach the
      // next. They do not change the fetch either, since only the blocked flag is returned.
      FetchRequestInfo request;
      request.url = url;
      DocumentLoadState load = LoadOf(frame);
      RequestInitiatorInfo initiator;
      if (blocked) {
        agent->OnRequestBlocked(frame, identifier, &request, &load, initiator,
                                kBlockedByInspection);
      } else {
        agent->OnWillSendRequest(frame, identifier, &load, &request, nullptr, initiator);
      }
    });
    if (blocked) {
      // Remembered so that DidFetch reports nothing more for this identifier. The timeline hooks
      // are not told of a blocked fetch at all.
      held_.insert(identifier);
    } else {
      ForEachTimelineHooks(InstrumentingAgentsForFrame(frame), [&](TimelineTraceHooks* hooks) {
        FetchRequestInfo request;
        request.url = url;
        hooks->WillSendRequest(identifier, frame, request);
      });
    }
    // False tells the caller to hold the fetch back.
    return !blocked;
  }

  // Closes what WillFetch opened under the same identifier, first for the traffic agents and then
  // for the timeline hooks. Either list sees a failure alone, or a response, the data if there is
  // some, and the end, in that order.
  void DidFetch(InProcessFrame* frame, uint32_t identifier, const std::string& url, bool loaded,
                const std::string& bytes, const runtime_base::FetchResponseFacts& facts) override {
    // A held-back fetch was reported as failed already.
    if (held_.erase(identifier) != 0) return;
    // A fetch that got no response at all failed; one that got a response that is not a
    // success (a 404) is reported with that response, and ends with no data.
    const bool answered = loaded || facts.status_code != 0;
    ForEachTrafficAgent(frame, [&](ResourceTrafficAgent* agent) {
      // With neither a load nor a status code there is no response to describe, so the failure is
      // the only report.
      if (!answered) {
        agent->OnLoadFailed(identifier, MakeProtocolText("the resource did not load"), false);
        return;
      }
      DocumentLoadState load = LoadOf(frame);
      FetchResponseInfo response = ResponseOf(url, loaded, bytes, facts);
      agent->OnResponse(frame, identifier, &load, response, nullptr);
      // An empty body produces no data report: a 404 without content gives a response followed
      // directly by a finish of length 0.
      if (!bytes.empty()) {
        agent->OnDataReceived(identifier, reinterpret_cast<const uint8_t*>(bytes.data()),
                              bytes.size());
      }
      agent->OnLoadFinished(identifier, 0, static_cast<int64_t>(bytes.size()));
    });
    ForEachTimelineHooks(InstrumentingAgentsForFrame(frame), [&](TimelineTraceHooks* hooks) {
      if (!answered) {
        hooks->DidFailLoading(identifier);
        return;
      }
      FetchResponseInfo response = ResponseOf(url, loaded, bytes, facts);
      hooks->DidReceiveResponse(identifier, frame, response);
      const int64_t length = static_cast<int64_t>(bytes.size());
      if (length != 0) {
        // The data report takes a 32-bit length, so a larger body is capped: 3,000,000,000 bytes
        // are reported as 2,147,483,647. The finish report below still carries the full 64-bit
        // length.
        hooks->DidReceiveData(identifier, frame,
                              static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)));
      }
      hooks->DidFinishLoading(identifier, frame, 0, length, length);
    });
  }

  // The response as the tools see it: the client's facts where it has them; a load it has none
  // of (a file, or a client that tells nothing) as a plain success of the bytes' length, of the
  // type its file name suggests.
  static FetchResponseInfo ResponseOf(const std::string& url, bool loaded, const std::string& bytes,
                                      const runtime_base::FetchResponseFacts& facts) {
    FetchResponseInfo response;
    response.url = url;
    // A status code of 0 stands for a client that gave no facts. If the load failed as well, no
    // status is set here, but both callers return before asking for a response in that case.
    if (facts.status_code != 0) {
      response.status = facts.status_code;
      response.status_text = facts.status_text;
      for (const auto& [name, value] : facts.headers) {
        response.headers.emplace_back(name, value);
      }
    } else if (loaded) {
      response.status = 200;
      response.status_text = "OK";
    }
    // The client's type wins; the file name is consulted only when the client gave none.
    response.mime_type = !facts.mime_type.empty() ? facts.mime_type : MimeTypeOfUrl(url);
    // The encoding is assumed only when the type was guessed too. A file "a.css" becomes text/css
    // with utf-8, while a client that says text/css without a charset leaves the encoding empty,
    // so that the tools are not told something the client did not say.
    if (!facts.charset.empty()) {
      response.text_encoding = facts.charset;
    } else if (facts.mime_type.empty() && (response.mime_type.rfind("text/", 0) == 0 ||
                                           response.mime_type == "application/javascript")) {
      response.text_encoding = "utf-8";
    }
    response.encoded_data_length = static_cast<int64_t>(bytes.size());
    return response;
  }

 private:
  // The reason code of a request the tool's patterns block.
  static constexpr int32_t kBlockedByInspection = 3;

  template <typename Visit>
  static void ForEachTrafficAgent(InProcessFrame* frame, Visit&& visit) {
    InstrumentingAgents* agents = InstrumentingAgentsForFrame(frame);
    if (agents == nullptr || !agents->HasAgents(AgentKind::kTraffic)) return;
    for (void* agent : agents->AgentList(AgentKind::kTraffic)) {
      // Traffic agents are stored as ProtocolAgent pointers, so the cast passes through that type,
      // as it does for the frame-tree agents.
      visit(static_cast<ResourceTrafficAgent*>(static_cast<ProtocolAgent*>(agent)));
    }
  }

  // Built anew for each report from the frame's present document. The address stays empty while
  // the frame has no document.
  static DocumentLoadState LoadOf(InProcessFrame* frame) {
    DocumentLoadState load;
    load.frame = frame;
    if (frame->document() != nullptr) load.url = frame->document()->url();
    return load;
  }

  // The type a URL's file name suggests; empty when none.
  static std::string MimeTypeOfUrl(const std::string& url) {
    // Cuts the query and fragment so that they cannot hide the suffix: "a/site.css?v=2" is matched
    // as "a/site.css" and gives text/css. When neither mark is present, the whole string is kept.
    std::string path = url.substr(0, url.find_first_of("?#"));
    struct Suffix {
      const char* suffix;
      const char* type;
    } suffixes[] = {{".css", "text/css"},          {".js", "application/javascript"},
                    {".html", "text/html"},        {".txt", "text/plain"},
                    {".json", "application/json"}, {".png", "image/png"},
                    {".gif", "image/gif"},         {".jpg", "image/jpeg"}};
    for (const Suffix& s : suffixes) {
      std::string suffix = s.suffix;
      // The length is tested first because the subtraction in the next line would wrap around for
      // a path shorter than the suffix. The comparison is case-sensitive, so "A.CSS" does not
      // match.
      if (path.size() >= suffix.size() &&
          path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return s.type;
      }
    }
    // A name with no listed suffix gets this generic type, so a response has a type even when
    // nothing is known about it. It is not a text type, so no encoding is assumed for it.
    return "application/octet-stream";
  }

  // Identifiers of fetches held back by WillFetch and not yet seen by DidFetch. The observer is
  // shared by the pages of a thread, so identifiers must be distinct across those pages.
  std::set<uint32_t> held_;
};

}  // namespace

// Enters the page for the lifetime of this object. The root must be the topmost frame, since
// lookups climb to the top and compare with it; neither pointer is owned.
ScopedPageInstrumentation::ScopedPageInstrumentation(InProcessFrame* root,
                                                     InstrumentingAgents* agents)
    : root_(root) {
  ProbeState& state = State();
  for (const PageEntry& entry : state.pages) {
    // Lookups stop at the first entry with a matching root, so a second record for the same page
    // would never be consulted.
    KILN_CHECK(entry.root != root, "a page has one inspection record at a time");
  }
  static bool frame_hook_added = false;
  if (!frame_hook_added) {
    frame_hook_added = true;
    // Added once and not removed with the pages. Adding it for each page would report a new frame
    // several times over.
    InProcessFrame::AddCreationHook(&DidCreateFrame);
  }
  // Only the first page on this thread installs anything; later ones share the same probes and
  // observers and just add an entry.
  if (state.pages.empty()) {
    static thread_local InspectionProbes probes;
    state.probes = &probes;
    // Read before it is replaced; the other way round, the probes would be saved as their own
    // predecessor and teardown would leave them in place.
    state.previous = DomServices::Current().probes;
    DomServices::Current().probes = &probes;
    static thread_local TrafficFetchObserver fetches;
    // Saved before the new observer is set, for the same reason as the probes above.
    state.previous_fetch_observer = GetFrameFetchObserver();
    SetFrameFetchObserver(&fetches);
    SetScriptFunctionCallObserver(&kFunctionCallObserver);
  }
  // Comes last, because the emptiness test above has to see the list as it was without this page.
  state.pages.push_back(PageEntry{root, agents});
}

// Takes the page out of the list; the shared probes and observers stay installed for as long as
// another page remains.
ScopedPageInstrumentation::~ScopedPageInstrumentation() {
  ProbeState& state = State();
  for (size_t i = 0; i < state.pages.size(); ++i) {
    if (state.pages[i].root == root_) {
      state.pages.erase(state.pages.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // The old probes go back only if ours are still installed; otherwise this would throw out probes
  // that someone else has put in since.
  if (state.pages.empty() && DomServices::Current().probes == state.probes) {
    DomServices::Current().probes = state.previous;
  }
  if (state.pages.empty()) {
    SetFrameFetchObserver(state.previous_fetch_observer);
    SetScriptFunctionCallObserver(nullptr);
  }
}

InstrumentingAgents* InstrumentingAgentsForNode(const Node* node) {
  ProbeState& state = State();
  if (state.pages.empty() || node == nullptr) return nullptr;
  // A document node is its own document, so it is used directly instead of being asked for one.
  // The const_cast is needed because the frame is handed on as a mutable pointer.
  Document* document = node->IsDocumentNode()
                           ? const_cast<Document*>(static_cast<const Document*>(node))
                           : node->document();
  // A missing document becomes a null frame, which the lookup below answers with null.
  return InstrumentingAgentsForFrame(document == nullptr ? nullptr : document->frame());
}

// Climbs to the topmost frame and looks that one up. A frame two levels below an inspected root
// takes two steps up and gets the root's record, so all frames of a page share one set of agents.
// Null means that the page is not inspected on this thread.
InstrumentingAgents* InstrumentingAgentsForFrame(InProcessFrame* frame) {
  ProbeState& state = State();
  if (state.pages.empty() || frame == nullptr) return nullptr;
  while (frame->parent() != nullptr) frame = frame->parent();
  for (const PageEntry& entry : state.pages) {
    if (entry.root == frame) return entry.agents;
  }
  return nullptr;
}

}  // namespace engine
