/*
 * Answers an inspection client's questions about a page's styles: which sheets its frames hold,
 * which rules and inline declarations apply to an element, and which rules have been used. Sheets
 * reach the client through ReconcileDocumentSheets, which compares a document's present sheets
 * with those last announced and keeps one tracker per sheet, whose id the answers name. Rule
 * answers start from the style engine's own matching and are traced back to live rules by pointer
 * identity. The enabled and recording flags live in the session state, so Restore can resume both.
 * Deferred callbacks hold a weak handle to the agent, which the destructor nulls.
 */
#include "engine/inspector/cascade_agent.h"

#include <string>
#include <utility>

#include <algorithm>
#include <unordered_set>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/selectors/selector_matcher.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/content_load_barrier.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/resource_traffic_agent.h"
#include "engine/inspector/style_rule_lists.h"
#include "engine/inspector/tracked_declaration.h"
#include "engine/inspector/tracked_inline_style.h"
#include "engine/inspector/tracked_style_sheet.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The property ids the listing runs over.
constexpr int32_t kFirstListedProperty = 3;
constexpr int32_t kLastListedProperty = kLastPropertyId;

RefString Utf8Text(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

constexpr char kStateKey[] = "cascade";
// This flag and the next are kept in the session state instead of in fields, because Restore has
// to find them after a reconnect.
constexpr char kEnabledKey[] = "enabled";
constexpr char kRuleUsageKey[] = "ruleUsageRecording";
constexpr char kNotRecordingMessage[] = "Rule usage is not being recorded";
constexpr char kNoSheetWithIdMessage[] = "No style sheet has that id";
constexpr char kNodeTreeNotEnabledMessage[] = "The node tree domain is not enabled";
// The reason given with the restyles the agent asks for.
constexpr char kInspectionReason[] = "inspector";

// The document's sheets in document order, each followed by the sheets it imports.
std::vector<StyleSheet*> SheetsOf(Document* document) {
  // The order built here matters: it is the order in which ReconcileDocumentSheets announces new
  // sheets and in which lookups by rule or URL try them.
  std::vector<StyleSheet*> sheets;
  if (document == nullptr) return sheets;
  StyleSheetList* list = StyleSheetList::Create(document);
  for (uint32_t i = 0; i < list->Length(); ++i) ExpandSheetWithImports(list->Item(i), &sheets);
  // The sheet the tool adds rules to follows the page's own; scripts never see it.
  StyleEngineState* engine = document->style_engine();
  if (engine != nullptr && engine->inspector_sheet() != nullptr) {
    sheets.push_back(engine->inspector_sheet());
  }
  return sheets;
}

// The name that stands for no animation.
constexpr char kNoAnimationName[] = "none";
// The style engine's pseudo-element kinds run from 1 to this.
constexpr int32_t kLastPseudoKind = 15;

// The selector pseudo type that names each pseudo-element kind (0 for kinds no selector names).
uint32_t PseudoTypeForKind(int32_t kind) {
  // Indexed by kind minus one, so kind 3 gives kPseudoBefore and kind 14 gives kPseudoResizer.
  // Kinds 7 and 15 hold 0. The order must stay in step with the style engine's numbering.
  static constexpr uint32_t kTypes[] = {kPseudoFirstLine,
                                        kPseudoFirstLetter,
                                        kPseudoBefore,
                                        kPseudoAfter,
                                        kPseudoBackdrop,
                                        kPseudoSelection,
                                        0,
                                        kPseudoScrollbar,
                                        kPseudoScrollbarThumb,
                                        kPseudoScrollbarButton,
                                        kPseudoScrollbarTrack,
                                        kPseudoScrollbarTrackPiece,
                                        kPseudoScrollbarCorner,
                                        kPseudoResizer,
                                        0};
  // Kind 0, a real element, also ends here with 0, which MatchedRulesFor passes on as "no
  // pseudo-element".
  if (kind < 1 || kind > kLastPseudoKind) return 0;
  return kTypes[kind - 1];
}

// The parent element, or the host when the parent is a shadow root; null when there is neither.
Element* ParentElementOrHost(Element* element) {
  // The root element's parent is the document, which is neither an element nor a shadow root, so
  // walks up the ancestors end with null there.
  Node* parent = element->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  if (parent->IsElementNode()) return static_cast<Element*>(parent);
  if (parent->IsShadowRoot()) return static_cast<ShadowRoot*>(parent)->host();
  return nullptr;
}

// The style an element's presentation attributes produce, with no text behind it; null for
// elements without such attributes.
std::unique_ptr<CascadeDeclaration> MakePresentationStyleRecord(Element* element) {
  // Both the inline and the full match answers use this. Null leaves the attribute part out of the
  // reply, also when the property set exists but is empty.
  if (!element->IsStyledElement()) return nullptr;
  const PropertySet* set = PresentationalHintStyle(*element);
  if (set == nullptr || set->size() == 0) return nullptr;
  return BuildStyleObject(nullptr, TrackedDeclaration(set), nullptr);
}

// The animation names of the element's computed style (none without animation lists).
std::vector<std::string> AnimationNamesOf(Element* element) {
  // The names are returned by value, so callers do not depend on the computed style staying alive
  // while they work through them.
  ComputedStyle* style = element->ComputedStyleForQuery(0);
  if (style != nullptr && style->extra().animations) return style->extra().animations->names;
  return {};
}

}  // namespace

// The owner node is tested first and the URL matters just for sheets without one: such a sheet
// counts as regular if it has a URL and as ownerless if not. Sheets owned by the document node are
// split by identity with the engine's inspector sheet. Any other owner, such as an element, makes
// the sheet regular.
const char* ClassifySheetOrigin(StyleSheet* sheet) {
  Node* owner = sheet->owner_node();
  if (owner == nullptr) {
    const RefString& url = sheet->contents()->url();
    return url.IsNull() || url.IsEmpty() ? kOwnerlessSheetOrigin : kRegularSheetOrigin;
  }
  if (owner->IsDocumentNode()) {
    // The document's own sheet for the tool's added rules.
    StyleEngineState* engine = static_cast<Document*>(owner)->style_engine();
    if (engine != nullptr && engine->inspector_sheet() == sheet) return kInspectionSheetOrigin;
    return kDocumentOwnedSheetOrigin;
  }
  return kRegularSheetOrigin;
}

// Walks the simple selectors of the subject compound and lets the first pseudo-element met decide.
// For "p::before", kind 3 gives true and kind 4 gives false. For "p::before b" the subject is "b",
// so the walk stops at the combinator and the answer is false.
bool SelectorTargetsPseudoElement(const Selector* complex, int32_t pseudo_kind) {
  if (pseudo_kind == 0) return false;
  // The subject compound comes first; its pseudo-element names the part it styles.
  for (const Selector* s = complex;; ++s) {
    if (s->match() == kMatchPseudoElement) {
      return s->pseudo_type() == PseudoTypeForKind(pseudo_kind);
    }
    // A relation other than kRelationSubSelector means the next entry belongs to another compound,
    // whose pseudo-elements do not concern the subject.
    if (s->IsLastInComplexSelector() || s->relation() != kRelationSubSelector) break;
  }
  return false;
}

// The runner falls back to the current thread's, and may end up null when there is none;
// OnImportedSheetLoaded checks for that. The self_ handle is a shared pointer to a pointer, so
// callbacks can hold it weakly and still find out that the agent has gone.
CascadeAgent::CascadeAgent(NodeIdResolver* node_ids, InspectedFrames* frames,
                           base::RefPtr<base::TaskRunner> runner)
    : ProtocolAgent(AgentKind::kCascade, kStateKey),
      node_ids_(node_ids),
      frames_(frames),
      runner_(runner != nullptr              ? std::move(runner)
              : base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner()
                                             : nullptr),
      self_(std::make_shared<CascadeAgent*>(this)),
      edited_texts_(frames) {}

// The inner pointer is nulled as well as released, so a callback that has already locked a strong
// reference sees null too. The agent also leaves the instrumentation list, which would otherwise
// keep a dangling pointer.
CascadeAgent::~CascadeAgent() {
  *self_ = nullptr;
  if (instrumenting_agents() != nullptr) instrumenting_agents()->RemoveAgent(kind(), this);
}

// The notifier exists from this call on. Code that may run earlier tests it for null before
// sending.
void CascadeAgent::WireDomain(ProtocolRouter* router) {
  WireCascadeDispatcher(router, this);
  notifier_ = std::make_unique<CascadeNotifier>(channel());
}

ResponseStatus CascadeAgent::DisableDomain() { return Disable(); }

// Reads the session state, so a reconnected agent already counts as enabled before Restore has
// run. Without a state the answer is false.
bool CascadeAgent::IsEnabled() const {
  return state() != nullptr && GetAgentStateBoolean(kEnabledKey);
}

Document* CascadeAgent::InspectedDocument() const {
  if (frames_ == nullptr || frames_->root() == nullptr) return nullptr;
  return frames_->root()->document();
}

// The wait registered with the old barrier is cancelled while its client id is still known; the
// new barrier then hands out its own id. A null barrier leaves id 0 and makes Enable answer at
// once.
void CascadeAgent::SetContentLoadBarrier(ContentLoadBarrier* barrier) {
  if (barrier_ != nullptr) barrier_->Cancel(barrier_client_id_);
  barrier_ = barrier;
  barrier_client_id_ = barrier != nullptr ? barrier->TakeClientId() : 0;
}

// The two flags are restored independently. Unlike StartRuleUsageTracking, resuming the recording
// here does not restyle the documents.
void CascadeAgent::Restore() {
  if (IsEnabled()) ActivateAfterEnable();
  if (state() != nullptr && GetAgentStateBoolean(kRuleUsageKey)) SetRuleUsageRecording(true);
}

// Needs the node tree domain enabled first, because node ids come from it. The reply goes through
// the callback and not a return value, since it may have to wait.
void CascadeAgent::Enable(std::unique_ptr<EnableCallback> callback) {
  if (!node_ids_->IsTreeEnabled()) {
    callback->SendFailure(ResponseStatus::ServerError(kNodeTreeNotEnabledMessage));
    return;
  }
  // The flag is set before the wait, because ActivateAfterEnable does nothing unless IsEnabled
  // holds by then.
  SetAgentStateValue(kEnabledKey, std::make_unique<ProtocolScalar>(true));
  if (barrier_ == nullptr) {
    CompleteEnable(self_, std::move(callback));
    return;
  }
  // The answer waits until the page's contents are loaded; it may come before this returns.
  barrier_->WhenLoaded(barrier_client_id_,
                       base::BindOnce(&CascadeAgent::CompleteEnable,
                                      std::weak_ptr<CascadeAgent*>(self_), std::move(callback)));
}

// Takes the weak handle and not the agent, because the barrier may run it after the agent is
// destroyed. In that case the callback is dropped without a reply.
void CascadeAgent::CompleteEnable(std::weak_ptr<CascadeAgent*> weak,
                                  std::unique_ptr<EnableCallback> callback) {
  std::shared_ptr<CascadeAgent*> self = weak.lock();
  if (self == nullptr || *self == nullptr) return;
  (*self)->ActivateAfterEnable();
  callback->SendSuccess();
}

void CascadeAgent::ActivateAfterEnable() {
  // The domain may have been disabled between the request and the barrier's release, and nothing
  // must be announced then.
  if (!IsEnabled()) return;
  if (instrumenting_agents() != nullptr) instrumenting_agents()->AddAgent(kind(), this);
  UpdateDocumentSheets();
}

// Recording and the pending enable are ended before the enabled check, so they stop even when the
// call answers with the "not enabled" error. Session data is forgotten just when the domain really
// was enabled.
ResponseStatus CascadeAgent::Disable() {
  // Recording ends with the domain (also when a closing connection disables it).
  SetRuleUsageRecording(false);
  if (state() != nullptr && GetAgentStateBoolean(kRuleUsageKey)) {
    SetAgentStateValue(kRuleUsageKey, std::make_unique<ProtocolScalar>(false));
  }
  // An enabling still waiting for the barrier is dropped.
  if (barrier_ != nullptr) barrier_->Cancel(barrier_client_id_);
  if (!IsEnabled()) return ResponseStatus::ServerError(kDomainNotEnabledMessage);
  MarkDisabled(kEnabledKey);
  ForgetSessionData();
  return ResponseStatus::Success();
}

// Sends no removal notices: sheets simply become unknown. Since the announced lists and the
// trackers go together, the next UpdateDocumentSheets announces every sheet again with a new
// tracker. Edited texts are not touched here.
void CascadeAgent::ForgetSessionData() {
  document_sheets_.clear();
  pending_documents_.clear();
  tracked_.clear();
  inline_styles_.clear();
  DropForcedPseudoClasses();
}

void CascadeAgent::DropForcedPseudoClasses() {
  // Documents are gathered in a set, so one with several forced nodes is marked once. The ids must
  // be resolved before the map is cleared, or there would be no telling which documents to
  // restyle.
  std::unordered_set<Document*> documents;
  for (const auto& [id, flags] : forced_pseudo_classes_) {
    Node* node = id != 0 ? node_ids_->NodeForId(id) : nullptr;
    // A node that is itself a document is skipped, as are ids that no longer resolve.
    if (node != nullptr && node->document() != nullptr && node->document() != node) {
      documents.insert(node->document());
    }
  }
  forced_pseudo_classes_.clear();
  // Styles computed under the forced states are computed again.
  for (Document* document : documents) {
    document->MarkForStyleRecalc(kNodeSubtreeStyleChange, kInspectionReason);
  }
}

void CascadeAgent::ResetForRootFrame(InProcessFrame* frame) {
  // A load in a child frame must not wipe what the client knows about the rest of the page.
  if (frames_ == nullptr || frame != frames_->root()) return;
  ForgetSessionData();
}

// Only ever turns the flag on: when nothing is forced, the caller's value stays as it was. The
// early returns keep this cheap for the common case of no forced states or a node the client has
// no id for.
void CascadeAgent::IsPseudoClassForced(const Element* element, uint32_t kind, bool* forced) {
  if (forced_pseudo_classes_.empty()) return;
  const int32_t id = node_ids_->IdForNode(const_cast<Element*>(element));
  if (id == 0) return;
  auto it = forced_pseudo_classes_.find(id);
  if (it == forced_pseudo_classes_.end()) return;
  const ForcedPseudoClassFlags bit = ForcedFlagOfPseudoKind(kind);
  if ((it->second & bit) != 0) *forced = true;
}

// The given list replaces the earlier one and is not added to it: "hover" followed by "focus"
// leaves just focus forced. A list that parses to no flags lifts the forcing.
ResponseStatus CascadeAgent::SetForcedStates(
    int32_t node_id, std::unique_ptr<std::vector<RefString>> forced_states) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  if (!node->IsElementNode()) return ResponseStatus::ServerError(kNotAnElementMessage);
  const ForcedPseudoClassFlags flags = ParsePseudoClassNames(std::move(forced_states));
  auto it = forced_pseudo_classes_.find(node_id);
  const ForcedPseudoClassFlags old = it == forced_pseudo_classes_.end() ? 0 : it->second;
  // An unchanged request succeeds without restyling the whole document.
  if (flags == old) return ResponseStatus::Success();
  // Zero is never stored, so an empty map reliably means that nothing is forced, which
  // IsPseudoClassForced uses as its quick exit.
  if (flags != 0) {
    forced_pseudo_classes_[node_id] = flags;
  } else {
    forced_pseudo_classes_.erase(node_id);
  }
  if (Document* document = node->document()) {
    document->MarkForStyleRecalc(kNodeSubtreeStyleChange, kInspectionReason);
  }
  return ResponseStatus::Success();
}

// Finds or makes the one tracker for a sheet; the optional flag reports which happened. The map
// owns the tracker, so the returned pointer lasts until the sheet leaves its document's list or
// the session data is forgotten. Tracking alone announces nothing to the client.
TrackedStyleSheet* CascadeAgent::TrackSheet(StyleSheet* sheet, bool* made) {
  auto it = tracked_.find(sheet);
  if (made != nullptr) *made = it == tracked_.end();
  if (it != tracked_.end()) return it->second.get();
  std::unique_ptr<TrackedStyleSheet> tracked =
      TrackedStyleSheet::Create(this, sheet, ClassifySheetOrigin(sheet), &edited_texts_);
  // The raw pointer is taken before the owner is moved into the map.
  TrackedStyleSheet* out = tracked.get();
  out->set_listener(this);
  tracked_.emplace(sheet, std::move(tracked));
  return out;
}

// Rules without a parent sheet are attributed to the default HTML sheet. Its wrapper is made on
// first need and then kept, so such rules all share one sheet and therefore one id. Null comes
// back for a null rule or when there is no default sheet.
TrackedStyleSheet* CascadeAgent::TrackedSheetForRule(RuleWrapper* rule) {
  if (rule == nullptr) return nullptr;
  if (rule->ParentStyleSheet() == nullptr) {
    if (fallback_default_sheet_.Get() == nullptr) {
      const ParsedStyleSheet* contents = DefaultStyleSheets::Get().HtmlSheet();
      if (contents == nullptr) return nullptr;
      fallback_default_sheet_ =
          StyleSheet::CreateWithOwnerRule(const_cast<ParsedStyleSheet*>(contents), nullptr);
    }
    // Sets the parent on the rule itself, so the next call for it goes straight to TrackSheet.
    rule->SetParentSheet(fallback_default_sheet_.Get());
  }
  return TrackSheet(rule->ParentStyleSheet());
}

// One id space covers both kinds of tracker: sheets are searched first, then inline styles. Both
// searches are linear, as the maps are keyed by sheet and element. On failure the output is set to
// null.
ResponseStatus CascadeAgent::FindSheetById(const RefString& id, TrackedSheet** out) {
  for (const auto& [sheet, tracked] : tracked_) {
    if (tracked->id() == id) {
      *out = tracked.get();
      return ResponseStatus::Success();
    }
  }
  for (const auto& [element, tracked] : inline_styles_) {
    if (tracked->id() == id) {
      *out = tracked.get();
      return ResponseStatus::Success();
    }
  }
  *out = nullptr;
  return ResponseStatus::ServerError(kNoSheetWithIdMessage);
}

// The edited texts and the barrier hear of the load before the bindings are reset. The recorder
// part runs for a document in any frame, also when the domain itself is disabled, since recording
// has its own flag.
void CascadeAgent::OnDocumentAdded(Document* document) {
  if (InProcessFrame* frame = document->frame()) {
    edited_texts_.FrameCommittedLoad(frame);
    if (barrier_ != nullptr) barrier_->FrameCommittedLoad(frame);
    // A new document in the root frame starts the bindings afresh.
    ResetForRootFrame(frame);
  }
  // A new document while recording gets the recorder and restyles, so its rules are seen too.
  if (rule_recorder_.Get() == nullptr || document == nullptr ||
      document->style_engine() == nullptr) {
    return;
  }
  document->style_engine()->SetMatchedRuleRecorder(rule_recorder_.Get());
  document->MarkForStyleRecalc(kNodeSubtreeStyleChange, "rule usage recording");
}

// Asking for the present state changes nothing, so a second start keeps the rules recorded so far.
// Turning recording on begins with an empty recorder; turning it off hands each frame's document a
// null one, so the style engines stop reporting.
void CascadeAgent::SetRuleUsageRecording(bool on) {
  if (on == (rule_recorder_.Get() != nullptr)) return;
  rule_recorder_ = on ? MakeGarbageCollected<MatchedRuleRecorder>() : nullptr;
  for (Document* document : FrameDocuments()) {
    if (document->style_engine() != nullptr) {
      document->style_engine()->SetMatchedRuleRecorder(rule_recorder_.Get());
    }
  }
}

// Follows the order of the inspected frames and leaves out frames without a document, so callers
// can use each entry unchecked.
std::vector<Document*> CascadeAgent::FrameDocuments() const {
  std::vector<Document*> documents;
  if (frames_ == nullptr) return documents;
  for (InProcessFrame* frame : frames_->Frames()) {
    if (frame->document() != nullptr) documents.push_back(frame->document());
  }
  return documents;
}

// The state flag is what lets Restore resume recording after a reconnect. The recorder has to be
// installed before the restyle, or the rules matched by it would go unseen.
ResponseStatus CascadeAgent::StartRuleUsageTracking() {
  if (state() != nullptr) SetAgentStateValue(kRuleUsageKey, std::make_unique<ProtocolScalar>(true));
  SetRuleUsageRecording(true);
  // Restyle everything now, so the rules in use before recording began are seen as well.
  for (Document* document : FrameDocuments()) {
    document->MarkForStyleRecalc(kNodeSubtreeStyleChange, "rule usage recording");
    // The update runs at once instead of at the next frame, so a TakeRuleUsage directly afterwards
    // already finds the rules in use.
    document->RunStyleUpdate();
  }
  return ResponseStatus::Success();
}

// The recorder stays installed, so recording goes on after the take.
ResponseStatus CascadeAgent::TakeRuleUsage(
    std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out_usage_since_last_take) {
  return CollectRuleUsage(out_usage_since_last_take);
}

ResponseStatus CascadeAgent::StopRuleUsageTracking(
    std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out_rule_usage) {
  // Collecting comes before the stop, because SetRuleUsageRecording(false) drops the recorder and
  // its rules with it. When nothing is being recorded the error is returned and the state is left
  // alone.
  ResponseStatus status = CollectRuleUsage(out_rule_usage);
  if (!status.IsSuccess()) return status;
  // Stopped recording stays stopped: a restored connection must not record again unasked.
  SetAgentStateValue(kRuleUsageKey, std::make_unique<ProtocolScalar>(false));
  SetRuleUsageRecording(false);
  return status;
}

// Turns the recorder's engine-side rules into records a client can place. Each recorded sheet is
// expanded with its imports, a map from style rule to tracker and live wrapper is built over them,
// and the recorded rules are looked up in it.
ResponseStatus CascadeAgent::CollectRuleUsage(
    std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out) {
  MatchedRuleRecorder* recorder = rule_recorder_.Get();
  if (recorder == nullptr) return ResponseStatus::ServerError(kNotRecordingMessage);
  // Sheets of a document shown since the last announcement are announced (and tracked) first,
  // so that the client knows every sheet id the records name.
  if (IsEnabled()) UpdateDocumentSheets();
  *out = std::make_unique<std::vector<std::unique_ptr<CascadeRuleUsage>>>();
  for (const auto& [sheet, rules] : recorder->TakeNewRules()) {
    // The sheet's rule index also holds the rules of the sheets it imports: a recorded rule is
    // looked up in the tracked sheet that shows it. Untracked sheets give nothing.
    std::vector<StyleSheet*> sheets;
    ExpandSheetWithImports(sheet, &sheets);
    std::unordered_map<const StyleRuleStyle*, std::pair<TrackedStyleSheet*, RuleWrapper*>> owners;
    for (StyleSheet* shown : sheets) {
      auto tracked = tracked_.find(shown);
      if (tracked == tracked_.end()) continue;
      std::vector<RuleWrapper*> live;
      FlattenLiveRules(shown, &live);
      for (RuleWrapper* rule : live) {
        if (rule->type() != kRuleTypeStyle) continue;
        // An existing key is not overwritten by emplace, so a rule reachable through two sheets is
        // reported for the first one.
        owners.emplace(static_cast<StyleRuleWrapper*>(rule)->style_rule(),
                       std::make_pair(tracked->second.get(), rule));
      }
    }
    for (const StyleRuleStyle* rule : rules) {
      auto owner = owners.find(rule);
      // A recorded rule that is no longer among the live ones has no place to report and is
      // skipped.
      if (owner == owners.end()) continue;
      if (auto usage = owner->second.first->BuildRuleUsage(owner->second.second)) {
        (*out)->push_back(std::move(usage));
      }
    }
  }
  return ResponseStatus::Success();
}

// The traffic agent answers when there is one, and its failure is final: the text kept by the
// sheets is the source just when no such agent is set.
bool CascadeAgent::FetchResourceContent(Document* document, const RefString& url,
                                        RefString* content, bool* base64) {
  if (traffic_agent_ != nullptr) {
    return traffic_agent_->FetchResourceContent(document, RefStringToUtf8(url), content, base64);
  }
  return DownloadedSheetText(document, url, content, base64);
}

bool CascadeAgent::DownloadedSheetText(Document* document, const RefString& url, RefString* content,
                                       bool* base64) {
  *base64 = false;
  // A matching URL is not enough: a sheet whose text was not kept is passed over, and a later one
  // with the same URL may still answer.
  for (StyleSheet* sheet : SheetsOf(document)) {
    const ParsedStyleSheet* contents = sheet->contents();
    if (contents->url() == url && !contents->downloaded_text().IsNull()) {
      *content = contents->downloaded_text();
      return true;
    }
  }
  return false;
}

// Brings the announced lists in line with the frames: first documents that have left, then the
// ones shown now. For a departed document the pointer serves purely as a map key.
void CascadeAgent::UpdateDocumentSheets() {
  std::vector<Document*> documents = FrameDocuments();
  std::unordered_set<Document*> shown(documents.begin(), documents.end());
  // Documents no frame shows any more lose their sheets first.
  std::vector<Document*> gone;
  // The departed documents are collected first, because reconciling one erases its map entry and
  // would invalidate the iterator of this loop.
  for (const auto& [document, sheets] : document_sheets_) {
    if (shown.count(document) == 0) gone.push_back(document);
  }
  for (Document* document : gone) ReconcileDocumentSheets(document, {});
  for (Document* document : documents) RefreshDocumentSheets(document);
}

void CascadeAgent::RefreshDocumentSheets(Document* document) {
  ReconcileDocumentSheets(document, SheetsOf(document));
}

// Compares the last announced list with the current one. With A, B, C before and C, D, A now, B is
// reported removed and D added, while A and C keep their trackers and ids and cause no notice.
// Removals are sent before additions. An empty current list drops the document altogether.
void CascadeAgent::ReconcileDocumentSheets(Document* document,
                                           const std::vector<StyleSheet*>& current) {
  auto entry = document_sheets_.find(document);
  const std::vector<StyleSheet*> before =
      entry == document_sheets_.end() ? std::vector<StyleSheet*>() : entry->second;
  std::unordered_set<StyleSheet*> now(current.begin(), current.end());
  for (StyleSheet* sheet : before) {
    if (now.count(sheet) != 0) continue;
    auto it = tracked_.find(sheet);
    if (it == tracked_.end()) continue;
    // The id is copied first, because erasing the entry destroys the tracker it belongs to.
    RefString id = it->second->id();
    tracked_.erase(it);
    if (notifier_) notifier_->SheetRemoved(id);
  }
  // Sheets that stay keep their ids, wherever they moved to.
  std::unordered_set<StyleSheet*> known(before.begin(), before.end());
  for (StyleSheet* sheet : current) {
    TrackedStyleSheet* tracked = TrackSheet(sheet);
    // Whether to announce depends on the earlier list and not on whether a tracker existed, so a
    // sheet that was tracked for some other reason is still announced once it joins the document.
    if (known.count(sheet) == 0 && notifier_) notifier_->SheetAdded(tracked->BuildHeaderObject());
  }
  // Without this, documents with no sheets would leave empty entries behind that
  // UpdateDocumentSheets keeps visiting.
  if (current.empty()) {
    document_sheets_.erase(document);
  } else {
    document_sheets_[document] = current;
  }
}

// Works with the domain disabled too, as there is then nothing listed to remove. The pending mark
// is cleared so that a posted refresh does not take the document up again.
void CascadeAgent::OnDocumentRemoved(Document* document) {
  if (document == nullptr) return;
  pending_documents_.erase(document);
  ReconcileDocumentSheets(document, {});
}

void CascadeAgent::FlushPendingDocuments() {
  // The set is moved out so that marks made during the refresh count for the next round; the clear
  // after it gives the moved-from set a known empty state.
  std::unordered_set<Document*> pending = std::move(pending_documents_);
  pending_documents_.clear();
  const std::vector<Document*> documents = FrameDocuments();
  // The loop runs over the documents now shown and tests them against the pending ones. A pending
  // pointer whose document no frame shows any more is thus never dereferenced.
  for (Document* document : documents) {
    if (pending.count(document) != 0) RefreshDocumentSheets(document);
  }
}

// The reference points into the map, or to a shared empty list for unknown documents, and is good
// until the document's entry is changed or erased.
const std::vector<StyleSheet*>& CascadeAgent::AnnouncedSheets(Document* document) const {
  static const std::vector<StyleSheet*> kNone;
  auto it = document_sheets_.find(document);
  return it == document_sheets_.end() ? kNone : it->second;
}

// Gathers import loads into one refresh: five sheets arriving before the task runs mark their
// documents but post a single task.
void CascadeAgent::OnImportedSheetLoaded(Document* document) {
  if (!IsEnabled() || document == nullptr) return;
  pending_documents_.insert(document);
  // Without a runner the document just stays marked, and the next call of FlushPendingDocuments
  // takes it up.
  if (refresh_posted_ || runner_ == nullptr) return;
  refresh_posted_ = true;
  runner_->PostTask(KILN_FROM_HERE, base::BindOnce(
                                        [](std::weak_ptr<CascadeAgent*> weak) {
                                          std::shared_ptr<CascadeAgent*> self = weak.lock();
                                          if (self == nullptr || *self == nullptr) return;
                                          CascadeAgent* agent = *self;
                                          // Cleared before the flush, so an import that finishes
                                          // during it can post a new task.
                                          agent->refresh_posted_ = false;
                                          // Disabled since: nothing to announce.
                                          if (agent->IsEnabled()) agent->FlushPendingDocuments();
                                        },
                                        std::weak_ptr<CascadeAgent*>(self_)));
}

// The pending sheets go out first, so the client has heard of them by the time the signal arrives.
void CascadeAgent::FlushThenNotifyA() {
  FlushPendingDocuments();
  if (notifier_) notifier_->FirstChangeSignal();
}

void CascadeAgent::FlushThenNotifyB() {
  FlushPendingDocuments();
  if (notifier_) notifier_->SecondChangeSignal();
}

// An element without a tracker is ignored, since one is made when the client asks. SourceRecord is
// called for its effect on the tracker; its result is not used.
void CascadeAgent::OnAttributeModified(Element* element) {
  auto found = inline_styles_.find(element);
  if (found != inline_styles_.end()) found->second->SourceRecord();
}

// Forced states are keyed by node id and inline trackers by element pointer, so both entries are
// dropped here. The id is looked up while the resolver may still know the node; 0 means the client
// has none for it.
void CascadeAgent::OnNodeRemoved(Node* node) {
  if (node == nullptr) return;
  if (const int32_t id = node_ids_->IdForNode(node); id != 0) forced_pseudo_classes_.erase(id);
  if (!node->IsElementNode()) return;
  inline_styles_.erase(static_cast<Element*>(node));
}

// Makes the tracker on first use and hands out the same one afterwards, so an element's inline
// style keeps its id between answers. Null means the element cannot carry a style attribute. The
// map keeps ownership until OnNodeRemoved or a session reset.
TrackedInlineStyle* CascadeAgent::InlineStyleTrackerFor(Element* element) {
  auto it = inline_styles_.find(element);
  if (it != inline_styles_.end()) return it->second.get();
  if (!element->IsStyledElement()) return nullptr;
  auto tracked = std::make_unique<TrackedInlineStyle>(element);
  TrackedInlineStyle* out = tracked.get();
  out->set_listener(this);
  inline_styles_.emplace(element, std::move(tracked));
  return out;
}

// Gives the style rules that match, weakest first as the cascade orders them, each with the sheet
// that shows it. For a pseudo-element, the element passed in is its owner.
std::vector<std::pair<StyleSheet*, StyleRuleWrapper*>> CascadeAgent::MatchedRulesFor(
    Element* element, int32_t pseudo_kind) {
  using MatchedRule = std::pair<StyleSheet*, StyleRuleWrapper*>;
  std::vector<MatchedRule> matched;
  // Kinds no selector names have no rules of their own.
  if (pseudo_kind != 0 && PseudoTypeForKind(pseudo_kind) == 0) return matched;
  Document* document = element->document();
  std::vector<StyleSheet*> sheets = SheetsOf(document);

  // The style engine's own matching gives the property sets of the matched rules in cascade
  // order; each set is traced back to the live rule of a document sheet that holds it.
  std::unordered_map<const PropertySet*, MatchedRule> owners;
  // The index is rebuilt on each call, because scripts may have changed the live rules since. It
  // is keyed by the address of the property set, the one thing the engine's list and the live
  // rules have in common.
  for (StyleSheet* sheet : sheets) {
    std::vector<RuleWrapper*> rules;
    FlattenLiveRules(sheet, &rules);
    for (RuleWrapper* rule : rules) {
      if (rule->type() != kRuleTypeStyle) continue;
      auto* style_rule = static_cast<StyleRuleWrapper*>(rule);
      owners.emplace(style_rule->style_rule()->properties(), std::make_pair(sheet, style_rule));
    }
  }
  MatchedDeclarationList list;
  DeclarationCollector collector(*element, nullptr, &list);
  {
    // For a pseudo-element, the same collection with every selector matched for it.
    ScopedPseudoElementMatching pseudo(PseudoTypeForKind(pseudo_kind));
    CollectAllDeclarations(document->style_engine(), nullptr, &collector);
  }
  // A rule matched twice is kept at its last place.
  for (uint32_t i = list.size(); i-- > 0;) {
    auto it = owners.find(list.entry(i).properties);
    // Property sets that no live rule of these sheets holds drop out here.
    if (it == owners.end()) continue;
    if (std::find(matched.begin(), matched.end(), it->second) != matched.end()) continue;
    matched.push_back(it->second);
  }
  std::reverse(matched.begin(), matched.end());
  return matched;
}

std::unique_ptr<CascadeRule> CascadeAgent::MakeRuleRecord(StyleSheet* sheet,
                                                          StyleRuleWrapper* rule) {
  // Goes through TrackSheet and not a plain lookup, so the record has a tracker even when the
  // sheet was never announced, as happens with the domain disabled.
  std::unique_ptr<CascadeRule> record = TrackSheet(sheet)->BuildRuleObject(rule);
  record->media = CollectEnclosingMedia(rule);
  return record;
}

// Pairs each rule with the positions of its selectors that apply. For the element itself these
// come from matching; for a pseudo-element they are the selectors that name its kind, so "a,
// p::before, q::after" gives just index 1 for kind 3.
std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>> CascadeAgent::MakeRuleMatchList(
    const std::vector<std::pair<StyleSheet*, StyleRuleWrapper*>>& rules, Element* element,
    int32_t pseudo_kind) {
  auto out = std::make_unique<std::vector<std::unique_ptr<CascadeRuleMatch>>>();
  for (const auto& [sheet, rule] : rules) {
    auto entry = std::make_unique<CascadeRuleMatch>();
    entry->rule = MakeRuleRecord(sheet, rule);
    std::vector<int32_t> indexes;
    if (pseudo_kind == 0) {
      indexes = MatchingSelectorIndexes(*element, rule);
    } else {
      int32_t index = 0;
      for (const Selector* s = rule->style_rule()->selectors().First(); s != nullptr;
           s = SelectorArray::NextComplex(s), ++index) {
        // The index advances for selectors that are passed over as well, since the client counts
        // them all in the rule's selector list.
        if (SelectorTargetsPseudoElement(s, pseudo_kind)) indexes.push_back(index);
      }
    }
    entry->matching_selectors = std::make_unique<std::vector<int32_t>>(std::move(indexes));
    out->push_back(std::move(entry));
  }
  return out;
}

// Lists the keyframes rules behind the element's animation names. Names with no rule, or with a
// rule outside the announced sheets, are left out without an error.
std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>>
CascadeAgent::CollectElementKeyframes(Element* element) {
  auto out = std::make_unique<std::vector<std::unique_ptr<CascadeKeyframesRule>>>();
  Document* document = element->document();
  // Keyframes are looked for only in the sheets announced to the client.
  const std::vector<StyleSheet*>& announced = AnnouncedSheets(document);
  if (!IsEnabled() || announced.empty()) return out;
  for (const std::string& name : AnimationNamesOf(element)) {
    if (name == kNoAnimationName) continue;
    // The style engine picks the rule, so when several share a name the one in effect for this
    // element is reported. The loops below merely find the live wrapper that shows it.
    StyleRule* keyframes =
        LookupKeyframesRule(document->style_engine(), *element, InternedString(Utf8Text(name)));
    if (keyframes == nullptr) continue;
    KeyframesRuleWrapper* wrapper = nullptr;
    StyleSheet* holder = nullptr;
    for (StyleSheet* sheet : announced) {
      std::vector<RuleWrapper*> rules;
      FlattenLiveRules(sheet, &rules);
      for (RuleWrapper* rule : rules) {
        // Compared by identity and not by name, or an overridden rule of the same name could be
        // taken instead.
        if (rule->type() == kRuleTypeKeyframes && rule->rule() == keyframes) {
          wrapper = static_cast<KeyframesRuleWrapper*>(rule);
          break;
        }
      }
      if (wrapper != nullptr) {
        holder = sheet;
        break;
      }
    }
    if (wrapper == nullptr) continue;
    TrackedStyleSheet* tracked = TrackSheet(holder);
    auto entry = std::make_unique<CascadeKeyframesRule>();
    entry->animation_name = std::make_unique<CascadeTextSpan>();
    entry->animation_name->text = wrapper->Name();
    // The source range is filled in just when the tracker has a record of the rule's text; the
    // name is sent either way.
    if (const RuleSourceRecord* record = tracked->RecordForLiveRule(wrapper)) {
      entry->animation_name->range = tracked->BuildSourceRange(record->header);
    }
    entry->keyframes = std::make_unique<std::vector<std::unique_ptr<CascadeKeyframe>>>();
    for (uint32_t i = 0; i < wrapper->Length(); ++i) {
      entry->keyframes->push_back(tracked->BuildKeyframeObject(wrapper->Item(i)));
    }
    out->push_back(std::move(entry));
  }
  return out;
}

// Gathers what applies to a node: its own rules, inline and attribute declarations, the rules of
// its pseudo-elements, what its ancestors contribute, and its keyframes. The checks come before
// any output is written, so a failure leaves every output untouched.
ResponseStatus CascadeAgent::CollectNodeMatches(
    int32_t node_id, std::unique_ptr<CascadeDeclaration>* out_inline_declaration,
    std::unique_ptr<CascadeDeclaration>* out_attribute_declaration,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>>* out_matched_rules,
    std::unique_ptr<std::vector<std::unique_ptr<CascadePseudoElementMatches>>>*
        out_pseudo_element_matches,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeInheritedEntry>>>* out_inherited,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>>* out_keyframes_rules) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  if (!node->IsElementNode()) return ResponseStatus::ServerError(kNotAnElementMessage);
  auto* element = static_cast<Element*>(node);
  // A pseudo-element's rules are those its parent element matches for its kind.
  const int32_t pseudo_kind = element->PseudoElementKind();
  // Matching runs on the owner, because selectors such as "p::before" are matched against the "p"
  // and not against the generated element.
  Element* subject = pseudo_kind == 0 ? element : ParentElementOrHost(element);
  if (subject == nullptr) return ResponseStatus::ServerError(kPseudoElementWithoutOwnerMessage);
  Document* document = subject->document();
  if (document == nullptr || !IsActiveLifecycleState(document->lifecycle_state())) {
    return ResponseStatus::ServerError(kDocumentNotActiveMessage);
  }
  StyleEngineState* engine = document->style_engine();
  // Pending sheet changes are applied before matching, so the rules below come from the sheets as
  // they are now.
  if (engine != nullptr) engine->UpdateActiveStyle();
  // Sheets added to or gone from the document since are announced before the answer names them.
  if (IsEnabled()) RefreshDocumentSheets(document);

  *out_matched_rules =
      MakeRuleMatchList(MatchedRulesFor(subject, pseudo_kind), subject, pseudo_kind);
  // A pseudo-element node is answered with its matched rules alone, and the remaining outputs stay
  // unset.
  if (pseudo_kind != 0) return ResponseStatus::Success();

  if (TrackedInlineStyle* inline_style = InlineStyleTrackerFor(element)) {
    *out_inline_declaration = inline_style->BuildInlineStyleObject();
  }
  *out_attribute_declaration = MakePresentationStyleRecord(element);

  auto pseudo_matches =
      std::make_unique<std::vector<std::unique_ptr<CascadePseudoElementMatches>>>();
  // Starts at 1 because kind 0 is the element itself. Kinds with no matching rules get no entry,
  // so the client sees just the pseudo-elements that are styled.
  for (int32_t kind = 1; kind <= kLastPseudoKind; ++kind) {
    if (PseudoTypeForKind(kind) == 0) continue;
    auto rules = MatchedRulesFor(element, kind);
    if (rules.empty()) continue;
    auto entry = std::make_unique<CascadePseudoElementMatches>();
    MakeRefString(&entry->pseudo_kind, PseudoKindName(kind));
    entry->matches = MakeRuleMatchList(rules, element, kind);
    pseudo_matches->push_back(std::move(entry));
  }
  *out_pseudo_element_matches = std::move(pseudo_matches);

  // Nearest ancestor first.
  auto inherited = std::make_unique<std::vector<std::unique_ptr<CascadeInheritedEntry>>>();
  // Crosses shadow roots through their hosts. Every ancestor gets an entry, even one with no
  // rules, so the position tells the distance: for a p inside a div inside body, entry 0 is the
  // div, 1 the body and 2 the html element.
  for (Element* ancestor = ParentElementOrHost(element); ancestor != nullptr;
       ancestor = ParentElementOrHost(ancestor)) {
    auto entry = std::make_unique<CascadeInheritedEntry>();
    entry->matched_rules = MakeRuleMatchList(MatchedRulesFor(ancestor, 0), ancestor, 0);
    // An ancestor with an empty or missing inline style gets no declaration, and no tracker is
    // made for it.
    const PropertySet* inline_set = ancestor->IsStyledElement() ? ancestor->InlineStyle() : nullptr;
    if (inline_set != nullptr && inline_set->size() != 0) {
      if (TrackedInlineStyle* inline_style = InlineStyleTrackerFor(ancestor)) {
        entry->inline_declaration = inline_style->BuildInlineStyleObject();
      }
    }
    inherited->push_back(std::move(entry));
  }
  *out_inherited = std::move(inherited);
  *out_keyframes_rules = CollectElementKeyframes(element);
  return ResponseStatus::Success();
}

ResponseStatus CascadeAgent::CollectNodeInlineDeclarations(
    int32_t node_id, std::unique_ptr<CascadeDeclaration>* out_inline_declaration,
    std::unique_ptr<CascadeDeclaration>* out_attribute_declaration) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  if (!node->IsElementNode()) return ResponseStatus::ServerError(kNotAnElementMessage);
  auto* element = static_cast<Element*>(node);
  TrackedInlineStyle* inline_style = InlineStyleTrackerFor(element);
  // Here a missing inline style is an error, as it is the main thing asked for; CollectNodeMatches
  // just leaves that part out.
  if (inline_style == nullptr) return ResponseStatus::ServerError(kNoInlineStyleMessage);
  *out_inline_declaration = inline_style->BuildInlineStyleObject();
  *out_attribute_declaration = MakePresentationStyleRecord(element);
  return ResponseStatus::Success();
}

// The node need not be an element for the built-in properties; custom properties are added for
// elements only.
ResponseStatus CascadeAgent::ListNodeComputedValues(
    int32_t node_id, std::unique_ptr<std::vector<std::unique_ptr<CascadeNameValue>>>* out_values) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  ComputedStyleDeclaration* computed = ComputedStyleDeclaration::Construct(node, true, RefString());
  auto values = std::make_unique<std::vector<std::unique_ptr<CascadeNameValue>>>();
  for (int32_t id = kFirstListedProperty; id <= kLastListedProperty; ++id) {
    // Shorthands are left out because their longhands are listed themselves, and so are properties
    // that are switched off or cannot be assigned.
    if (!IsPropertyEnabled(id) || ShorthandLonghands(id).count != 0 || !IsAssignableLonghand(id)) {
      continue;
    }
    auto entry = std::make_unique<CascadeNameValue>();
    entry->name = PropertyNameString(id);
    entry->value = computed->GetPropertyTextById(id);
    // A property without a value still gets an entry, so the reply never carries a null string.
    if (entry->value.IsNull()) MakeRefString(&entry->value, "");
    values->push_back(std::move(entry));
  }
  if (node->IsElementNode()) {
    ComputedStyle* style = static_cast<Element*>(node)->ComputedStyleForQuery(0);
    if (style != nullptr) {
      // Custom properties have no ids for the loop above to reach. They are kept in two tables,
      // inherited and not, and either may be absent.
      for (bool inherited : {true, false}) {
        const runtime_base::CustomPropertyTable* table = CustomPropertyTableOf(*style, inherited);
        if (table == nullptr) continue;
        for (const auto& [name, text] : table->entries) {
          auto entry = std::make_unique<CascadeNameValue>();
          entry->name = Utf8Text(name);
          entry->value = Utf8Text(text);
          values->push_back(std::move(entry));
        }
      }
    }
  }
  *out_values = std::move(values);
  return ResponseStatus::Success();
}

}  // namespace engine
