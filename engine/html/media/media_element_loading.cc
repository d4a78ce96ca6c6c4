// The media element's loading: the load algorithm, resource selection (source object, src
// attribute, source children), admission of addresses, type support, preload and deferred
// loading, the player's creation, and how the player's network reports become the element's
// network state, events and errors.

#include <math.h>

#include <string>
#include <utility>

#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/html_names.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/media_error.h"
#include "engine/html/media/time_range_list.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// Takes a media element from a load request to a running player, and turns the player's reports
// into states, events and errors. RunLoadAlgorithm clears the previous load and
// StartResourceSelection arms a timer; OnLoadTimer then either selects a resource or goes on to
// the next source child. Both ways lead to LoadResource, which starts the player or defers it
// while preload is none. Failures meet in OnLoadFailure, where load_state_ decides between the
// next child and an error, so it must be set before a load starts. Each path that delays the
// document's load event must release it later.
constexpr char kGenericByteStreamType[] = "application/octet-stream";  // 24 characters
constexpr char kFixedTextType[] = "text/plain";                        // 10 characters
// The scheme whose addresses always start a player (the second one is the local one whose
// path names the type; the third the local one the preload override leaves alone).
constexpr char kFirstScheme[] = "blob";
constexpr char kSecondScheme[] = "file";
constexpr char kThirdScheme[] = "data";

// Changes ASCII letters only, whatever the locale, and keeps the length, so an offset found in the
// result is valid in the original too.
std::string ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

// A content type's lower-case MIME type and its codecs parameter (without quotes).
struct ParsedContentType {
  std::string type;
  std::string codecs;
};

// For example, ` Video/MP4; Codecs="avc1.4D"` gives the type `video/mp4` and the codecs `avc1.4D`.
// Without a semicolon, the find result npos makes substr take the whole text as the type.
ParsedContentType ParseContentType(const std::string& text) {
  ParsedContentType parsed;
  const size_t semicolon = text.find(';');
  parsed.type = ToLower(Trim(text.substr(0, semicolon)));
  if (semicolon == std::string::npos) return parsed;
  std::string rest = text.substr(semicolon + 1);
  const std::string lower = ToLower(rest);
  const size_t key = lower.find("codecs=");
  if (key == std::string::npos) return parsed;
  // The key is found in the lower-case copy but the value is cut from the original, because codec
  // names keep their case. The 7 is the length of `codecs=`.
  std::string value = Trim(rest.substr(key + 7));
  const size_t end_of_value = value.find(';');
  if (end_of_value != std::string::npos) value = Trim(value.substr(0, end_of_value));
  // The size test keeps a single quote mark from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  parsed.codecs = value;
  return parsed;
}

bool EqualsKeyword(const RefString& value, const char* keyword) {
  return !value.IsNull() && EqualsIgnoringAsciiCase(value, keyword);
}

RefString Utf8Text(const std::string& text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

// Compares the wrapper type record before the downcast, so null, text nodes and other elements all
// come back as null and callers can pass any sibling.
SourceElement* ToSourceElement(Node* node) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  Element* element = static_cast<Element*>(node);
  return element->GetWrapperTypeRecord() == &SourceElement::kWrapperTypeRecord
             ? static_cast<SourceElement*>(element)
             : nullptr;
}

std::string Utf8Of(const RefString& text) {
  return text.IsNull() ? std::string() : RefStringToUtf8(text);
}

}  // namespace

std::string MediaElement::BuildErrorMessage(const std::string& text) {
  static const std::string* const prefix = new std::string("Media element: ");
  return *prefix + text;
}

// Leaves load_timer_ and deferred_load_timer_ running, since a failing source child still needs
// the load timer; callers that abandon the whole load stop those two themselves.
void MediaElement::StopLoadingTimers() {
  progress_timer_.Stop();
  playback_progress_timer_.Stop();
  visibility_check_timer_.Stop();
}

// Before metadata there is no meaningful position, so the player is not asked.
double MediaElement::PlayerCurrentTime() const {
  if (player_ == nullptr || ready_state_ == kHaveNothing) return 0;
  return player_->CurrentTime();
}

// The order matters: old events are cancelled before abort and emptied are queued, or those would
// be dropped as well, and the network state is tested for abort before step 6 overwrites it. The
// method ends with a selection scheduled, not with a resource loaded.
void MediaElement::RunLoadAlgorithm() {
  // 1. Everything a previous load had running stops.
  StopLoadingTimers();
  load_timer_.Stop();
  deferred_load_timer_.Stop();
  // Only the load bit goes. A pending text track selection keeps its bit and runs when
  // StartResourceSelection arms the stopped timer again.
  pending_actions_ &= ~kLoadResourceAction;
  SetBit(kStalledQueuedFlag, false);
  SetBit(kLoadedDataQueuedFlag, false);
  deferred_load_state_ = kDeferredLoadNone;
  player_status_ = 0;
  load_state_ = kLoadNotLoading;
  current_source_child_ = nullptr;

  // 2. Promises whose settling was queued settle now; while script may not run (inside a
  // document update) their tasks stay queued instead, so none is lost.
  Document* document = this->document();
  if (!ScriptForbiddenCounter::IsScriptForbidden()) {
    if (resolve_task_pending_) {
      // The flag is cleared before the task body is called, so the promises are not marked as
      // still waiting while they settle.
      resolve_task_pending_ = false;
      ++resolve_task_generation_;
      ResolvePlayPromisesTask();
    }
    if (reject_task_pending_) {
      reject_task_pending_ = false;
      ++reject_task_generation_;
      RejectPlayPromisesTask();
    }
  }

  // 3.
  CancelPendingEvents();
  // 4.
  if (network_state_ == kNetworkIdle || network_state_ == kNetworkLoading) QueueEventNamed("abort");
  // 5.
  ResetPlayerBeforeLoad();
  // 6. An element that had a resource forgets it.
  if (network_state_ != kNetworkEmpty) {
    QueueEventNamed("emptied");
    SetNetworkState(kNetworkEmpty);
    ForgetResourceSpecificTracks();
    ready_state_ = kHaveNothing;
    highest_ready_state_ = kHaveNothing;
    if (!paused()) {
      SetBit(kPausedFlag, true);
      // Promises still waiting for playback join those already due for rejection, and one call
      // rejects them together with the abort error.
      for (PendingPromise* promise : pending_play_promises_) promises_to_reject_.push_back(promise);
      pending_play_promises_.clear();
      RejectPlayPromises(kMediaAbortError,
                         "The media element began loading again before playback could start.");
    }
    SetBit(kSeekingFlag, false);
    SetOfficialPlaybackPosition(0);
    ScheduleTimeupdate(/*periodic=*/false);
    RefreshCuesAt(0);
  } else if (!paused() && document != nullptr) {
    document->CountFeatureOnPage(kMediaLoadWhilePlayingFeature);
  }
  // 7.
  SetPlaybackRate(default_playback_rate_);
  error_ = nullptr;
  SetBit(kAutoplayingFlag, true);
  // 8.
  StartResourceSelection();
}

// Selection itself waits for the timer: a zero delay still lets the running script finish, so
// attributes and children it adds next are seen. Until then the network state reads as no source
// and the duration is NaN, meaning unknown.
void MediaElement::StartResourceSelection() {
  SetNetworkState(kNetworkNoSource);
  played_ranges_ = TimeRangeList::Create();
  duration_ = NAN;
  seek_target_ = 0;
  SetDelayingLoadEvent();
  pending_actions_ |= kLoadResourceAction;
  load_timer_.StartOneShot(base::Duration(), KILN_FROM_HERE);
}

void MediaElement::OnLoadTimer() {
  // Track selection goes first because RunResourceSelection collects the enabled tracks that hold
  // back the ready state.
  if ((pending_actions_ & kTextTrackSelectionAction) != 0) RunAutomaticTextTrackSelection();
  if ((pending_actions_ & kLoadResourceAction) != 0) {
    // In children mode the walk goes on from next_source_child_; in any other state the selection
    // starts from the beginning.
    if (load_state_ == kLoadFromSourceChildren) {
      LoadNextSourceChild();
    } else {
      RunResourceSelection();
    }
  }
  pending_actions_ = 0;
}

void MediaElement::RunResourceSelection() {
  static QualifiedName* const src = AttributeName("src");
  // 1. The text tracks whose loading holds the ready state back.
  pending_text_tracks_.clear();
  if (GetMediaTextTrackHooks().enabled_tracks_of != nullptr) {
    pending_text_tracks_ = GetMediaTextTrackHooks().enabled_tracks_of(*this);
  }

  // 2. The mode: the source object, else the src attribute, else the source children.
  enum class Mode { kObject, kAttribute, kChildren } mode;
  const RefString src_value = GetStoredAttribute(src);
  // The source object outranks src, and src outranks children. The test is for null, not empty: an
  // element with an empty src still takes attribute mode and fails below instead of trying its
  // children.
  if (source_object_ != nullptr) {
    mode = Mode::kObject;
  } else if (!src_value.IsNull()) {
    mode = Mode::kAttribute;
  } else {
    SourceElement* first_source = nullptr;
    for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
      if (SourceElement* source = ToSourceElement(child)) {
        first_source = source;
        break;
      }
    }
    // With nothing to load the element returns to empty, which is not an error, and releases the
    // document's load event. SourceWasAdded starts the selection again from this state.
    if (first_source == nullptr) {
      load_state_ = kLoadNotLoading;
      ClearDelayingLoadEvent();
      SetNetworkState(kNetworkEmpty);
      UpdateDisplayState();
      return;
    }
    mode = Mode::kChildren;
    current_source_child_ = nullptr;
    next_source_child_ = first_source;
  }

  // 3.
  SetNetworkState(kNetworkLoading);
  QueueEventNamed("loadstart");

  switch (mode) {
    case Mode::kObject:
      // Set before LoadResource, which can fail synchronously; OnLoadFailure reads load_state_ to
      // choose how to report that.
      load_state_ = kLoadFromSourceObject;
      LoadResource(std::string(), /*from_source_object=*/true, std::string());
      return;
    case Mode::kChildren:
      LoadNextSourceChild();
      return;
    case Mode::kAttribute:
      break;
  }
  load_state_ = kLoadFromSrcAttribute;
  if (src_value.IsEmpty()) {
    OnLoadFailure(kPlayerNetworkFormatError, BuildErrorMessage("the src attribute is empty"));
    return;
  }
  Document* document = this->document();
  const runtime_base::ParsedUrl address =
      document != nullptr ? document->ResolveUrl(src_value) : runtime_base::ParsedUrl();
  // An address that did not resolve is passed as empty text, which the check rejects as invalid,
  // so both cases end in the same failure.
  if (!IsSafeToLoadUrl(address.is_valid() ? address.text() : std::string(), /*report=*/true)) {
    OnLoadFailure(kPlayerNetworkFormatError,
                  BuildErrorMessage("the address may not be loaded here"));
    return;
  }
  LoadResource(address.text(), /*from_source_object=*/false, std::string());
}

// Walks on from next_source_child_ and returns the first usable address, or an empty string when
// none is left. Given an unplayable A, a text node and a playable B, a walk from A schedules an
// error event on A, skips the text, makes B current and leaves the next pointer on the first
// source after B. With `report` false no events or violation reports are produced, but both
// pointers still move.
std::string MediaElement::SelectNextSourceChild(std::string* content_type, bool report) {
  static QualifiedName* const src = AttributeName("src");
  static QualifiedName* const type = AttributeName("type");
  if (next_source_child_ == nullptr) return std::string();
  // A snapshot of the children: what an error event's listeners do cannot change the walk.
  std::vector<Node*> children;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    children.push_back(child);
  }
  Document* document = this->document();
  bool reached = false;
  for (Node* child : children) {
    if (!reached) {
      // If next_source_child_ is no longer among the children, nothing is ever reached and the
      // walk ends as exhausted.
      if (child != next_source_child_) continue;
      reached = true;
    }
    SourceElement* candidate = ToSourceElement(child);
    if (candidate == nullptr || candidate->parentNode() != this) continue;
    bool taken = false;
    std::string address_text;
    std::string candidate_type;
    const RefString value = candidate->GetStoredAttribute(src);
    if (!value.IsNull() && !value.IsEmpty() && document != nullptr) {
      const runtime_base::ParsedUrl address = document->ResolveUrl(value);
      if (address.is_valid() && IsSafeToLoadUrl(address.text(), report)) {
        candidate_type = Utf8Of(candidate->GetStoredAttribute(type));
        // Only a local file without a type attribute takes its type from the path; a type the
        // author gave is kept.
        if (candidate_type.empty() && address.SchemeIs(kSecondScheme)) {
          candidate_type = MediaTypeOfPath(address.path());
        }
        // A missing type is no reason to skip a candidate, since LoadResource and the player judge
        // it later. A type that is given must have some support.
        taken = candidate_type.empty() || SupportsSourceType(candidate_type) != 0;
        address_text = address.text();
      }
    }
    if (!taken) {
      if (report) candidate->ScheduleErrorEvent();
      continue;
    }
    if (content_type != nullptr) *content_type = candidate_type;
    current_source_child_ = candidate;
    Node* next = candidate->nextSibling();
    next_source_child_ = next != nullptr ? ToSourceElement(next) : nullptr;
    // A next sibling that is no source still continues the search from there.
    if (next != nullptr && next_source_child_ == nullptr) {
      // Whitespace between source tags makes text nodes, so the next source is often not the
      // direct sibling.
      for (Node* after = next; after != nullptr; after = after->nextSibling()) {
        if (SourceElement* source = ToSourceElement(after)) {
          next_source_child_ = source;
          break;
        }
      }
    }
    return address_text;
  }
  // Both pointers become null: SourceWasAdded takes a null next pointer, together with an idle
  // load state, as the sign that the element is waiting for children.
  current_source_child_ = nullptr;
  next_source_child_ = nullptr;
  return std::string();
}

// A silent trial run of the walk. Both pointers are put back afterwards, so the real walk later
// visits the same candidates and schedules their error events.
bool MediaElement::HasNextSourceChild() {
  SourceElement* current = current_source_child_;
  SourceElement* next = next_source_child_;
  const bool found = !SelectNextSourceChild(nullptr, /*report=*/false).empty();
  current_source_child_ = current;
  next_source_child_ = next;
  return found;
}

void MediaElement::LoadNextSourceChild() {
  std::string content_type;
  const std::string address = SelectNextSourceChild(&content_type, /*report=*/true);
  if (address.empty()) {
    WaitForSourceChildren();
    return;
  }
  ResetPlayerBeforeLoad();
  // Set before LoadResource, so that a refusal there counts as a failed child and leads to the
  // next one instead of an error on the element.
  load_state_ = kLoadFromSourceChildren;
  LoadResource(address, /*from_source_object=*/false, content_type);
}

// Uses the timer because the failure may come from the player's own report: loading the next child
// destroys that player, which must not happen while its call is still on the stack. load_state_
// must stay in children mode for OnLoadTimer to continue the walk.
void MediaElement::ScheduleNextSourceChild() {
  pending_actions_ |= kLoadResourceAction;
  load_timer_.StartOneShot(base::Duration(), KILN_FROM_HERE);
}

void MediaElement::SourceWasAdded(SourceElement* child) {
  static QualifiedName* const src = AttributeName("src");
  // With a src attribute present, children play no part in the selection.
  if (child == nullptr || !GetStoredAttribute(src).IsNull()) return;
  if (network_state_ == kNetworkEmpty) {
    // Further children added before the timer fires find the state at no source and a next child
    // already set, so they start nothing; RunResourceSelection then looks through the children
    // itself.
    StartResourceSelection();
    next_source_child_ = child;
    return;
  }
  // Note: only while a child is loading; an element that waits for children (load state 0)
  // keeps its last child as the current one, and must resume with the new one below.
  if (load_state_ != kLoadNotLoading && current_source_child_ != nullptr &&
      current_source_child_->nextSibling() == child) {
    // The walk may already have found nothing after the current child; pointing at the new sibling
    // lets a later failure move on to it.
    next_source_child_ = child;
    return;
  }
  if (next_source_child_ == nullptr && load_state_ == kLoadNotLoading) {
    // The element waited for children: it resumes with this one. Note: the load state says
    // children mode again, so that the load timer goes on from this child instead of starting
    // the selection over from the first one.
    SetDelayingLoadEvent();
    SetNetworkState(kNetworkLoading);
    next_source_child_ = child;
    load_state_ = kLoadFromSourceChildren;
    ScheduleNextSourceChild();
  }
}

void MediaElement::SourceWasRemoved(SourceElement* child) {
  if (child == nullptr) return;
  if (child == next_source_child_) {
    if (current_source_child_ != nullptr) {
      next_source_child_ = ToSourceElement(current_source_child_->nextSibling());
    }
  } else if (child == current_source_child_) {
    // OnLoadFailure tests this pointer for null, so a failure after the removal schedules no error
    // event on the removed child. The load itself goes on.
    current_source_child_ = nullptr;
  }
}

// A document with a frame is required, because the local-file rule and the policy both depend on
// it. `report` affects only the console message and the violation reports, never the answer.
bool MediaElement::IsSafeToLoadUrl(const std::string& address_text, bool report) {
  const runtime_base::ParsedUrl address(address_text);
  // 1.
  if (!address.is_valid()) return false;
  // 2. A page may not reach local files unless it is a local file itself.
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) return false;
  const runtime_base::ParsedUrl document_url(document->url());
  if (address.SchemeIs(kSecondScheme) && !document_url.SchemeIs(kSecondScheme)) {
    if (report) {
      document->AddConsoleMessage(
          {.source = kConsoleSourceSecurity,
           .level = kConsoleLevelError,
           .text = "A page from the network may not load the local file " + address.text()});
    }
    return false;
  }
  // 3.
  if (IsSchemeExemptFromPolicy(address, -1)) return true;
  // 4. The media directive (or the default one) of every policy must allow it.
  ContentSecurityPolicy* policy = ContentSecurityPolicy::For(*document);
  // A document without a policy restricts nothing.
  if (policy == nullptr) return true;
  return policy->CheckRequestWithoutIntegrity(kFetchVideo, address, kNotRedirected,
                                              report ? kReportViolations : kCheckSilently);
}

// A missing or generic type on a local file is replaced by the one its path suggests, while the
// codecs parameter is kept. For example, `text/plain` on a local file is judged by the file's
// path, but on a network address as the type it states.
bool MediaElement::IsContentTypePlayable(const std::string& address_text,
                                         const std::string& content_type) const {
  ParsedContentType parsed = ParseContentType(content_type);
  const runtime_base::ParsedUrl address(address_text);
  if ((parsed.type.empty() || parsed.type == kGenericByteStreamType ||
       parsed.type == kFixedTextType) &&
      address.SchemeIs(kSecondScheme)) {
    parsed.type = MediaTypeOfPath(address.path());
  }
  // An unknown type is let through for the player to find out. The generic byte stream type passes
  // only without codecs, since a codec list says nothing about an unnamed container.
  if (parsed.type.empty()) return true;
  if (parsed.type == kGenericByteStreamType) return parsed.codecs.empty();
  return MediaTypeSupport(parsed.type, parsed.codecs) != 0;
}

// Stricter than IsContentTypePlayable: a type that is empty once parsed, or the generic byte
// stream type, counts as unsupported, so a source child that declares one is skipped.
int32_t MediaElement::SupportsSourceType(const std::string& type_text) {
  const ParsedContentType parsed = ParseContentType(type_text);
  if (parsed.type.empty() || parsed.type == kGenericByteStreamType) return 0;
  return MediaTypeSupport(parsed.type, parsed.codecs);
}

void MediaElement::LoadResource(const std::string& address, bool from_source_object,
                                const std::string& content_type) {
  static QualifiedName* const muted_name = AttributeName("muted");
  Document* document = this->document();
  // 1.
  if (document == nullptr || document->frame() == nullptr) {
    OnLoadFailure(kPlayerNetworkFormatError,
                  BuildErrorMessage("the document has no frame to load the resource in"));
    return;
  }
  // 2.
  SetNetworkState(kNetworkLoading);
  // Kept for a deferred start: ResumeDeferredLoad passes an empty address and StartPlayerLoad
  // falls back on this one.
  current_source_address_ = address;
  StartProgressTimer();
  SetDisplayMode(0);
  OnPreloadChanged();
  // The attribute can only mute here; its absence leaves the present muted state alone.
  if (!GetStoredAttribute(muted_name).IsNull()) SetBit(kMutedFlag, true);
  // 3. An address that names a media-source object plays from that object.
  if (MediaSourceRegistry* registry = GetMediaSourceRegistry();
      registry != nullptr && !from_source_object && !address.empty()) {
    if (MediaSourceAttachment* attachment = registry->LookupMediaSource(address)) {
      if (!attachment->StartAttaching(*this)) {
        OnLoadFailure(kPlayerNetworkFormatError,
                      BuildErrorMessage("the media source could not be attached"));
        return;
      }
      // Must be set before StartPlayerLoad, where PlayerLoadType reads it. This path returns
      // before the type check and the preload decision, so an attached media source is never
      // deferred.
      media_source_ = attachment;
      StartPlayerLoad(address);
      UpdateDisplayState();
      return;
    }
  }
  // 4.-5.
  if (!from_source_object && !IsContentTypePlayable(address, content_type)) {
    OnLoadFailure(kPlayerNetworkFormatError,
                  BuildErrorMessage("the resource's type cannot be played"));
    return;
  }
  // 6.-7.
  const runtime_base::ParsedUrl parsed(address);
  if (from_source_object || parsed.SchemeIs(kFirstScheme) || EffectivePreload() != kPreloadNone) {
    StartPlayerLoad(address);
  } else {
    // The element reads as idle while it waits. The document's load event stays delayed until the
    // deferred timer fires, which leaves a short time for a trigger to start the load first.
    ChangeNetworkStateToIdle();
    deferred_load_timer_.StartOneShot(base::Duration(), KILN_FROM_HERE);
    deferred_load_state_ = kDeferredLoadTaskQueued;
  }
  // 8.
  UpdateDisplayState();
}

// An empty address means the current one. Every setting the load depends on is given to the player
// before Load is called.
void MediaElement::StartPlayerLoad(const std::string& address) {
  // 1. The request: the source object's, else the address without its credentials.
  MediaLoadRequest request;
  request.from_source_object = source_object_ != nullptr;
  if (!request.from_source_object) {
    request.url = address.empty() ? current_source_address_ : address;
    runtime_base::ParsedUrl parsed(request.url);
    // The address is rebuilt from its parts without user name and password.
    // current_source_address_ keeps the full text.
    if (parsed.is_valid() && (!parsed.username().empty() || !parsed.password().empty())) {
      std::string text = parsed.scheme() + "://" + parsed.host();
      if (!parsed.port().empty()) text += ":" + parsed.port();
      text += parsed.path();
      if (parsed.has_query()) text += "?" + parsed.query();
      if (parsed.has_fragment()) text += "#" + parsed.fragment();
      request.url = text;
    }
  }
  // 2.
  Document* document = this->document();
  if (document == nullptr || document->frame() == nullptr) {
    OnLoadFailure(kPlayerNetworkFormatError,
                  BuildErrorMessage("the document has no frame to play in"));
    return;
  }
  // 3. A new player replaces the old one.
  MediaPlayerFactory* factory = GetMediaPlayerFactory();
  std::unique_ptr<MediaPlayer> player =
      factory != nullptr ? factory->CreatePlayer(*document, request, this, TaskRunnerForTimers())
                         : nullptr;
  // The new player is built while the old one still exists, but DestroyPlayer must run before the
  // assignment: it detaches the old audio provider under the graph lock, which a plain overwrite
  // would skip.
  DestroyPlayer();
  player_ = std::move(player);
  if (player_ == nullptr) {
    OnLoadFailure(kPlayerNetworkFormatError,
                  BuildErrorMessage("no player could be made for the resource"));
    return;
  }
  // 4.
  static QualifiedName* const hint = AttributeName("lowlatency");
  player_->SetVolume(muted() ? 0 : volume_);
  player_->SetPosterAddress(PosterAddress());
  player_->SetPreload(EffectivePreload());
  // Presence alone counts, so an empty attribute value also turns the hint on.
  player_->SetBooleanHint(!GetStoredAttribute(hint).IsNull());
  player_->Load(PlayerLoadType(), request, CorsMode());
  // OnVisibilityCheckTimer reports changes only, so a new player must be told the present state
  // here.
  player_->SetDominantVisibleContent((third_flags_ & kDominantVisibleFlag) != 0);
  // The audio client set for the previous player passes to the new one, so an audio graph keeps
  // its connection across loads.
  audio_source_provider_.Wrap(player_->GetAudioSourceProvider());
}

// Follows the precedence of the selection: a source object wins even if a media source is
// attached.
int32_t MediaElement::PlayerLoadType() const {
  if (source_object_ != nullptr) return kMediaLoadMediaStream;
  if (media_source_ != nullptr) return kMediaLoadMediaSource;
  return kMediaLoadAddress;
}

void MediaElement::CloseMediaSourceAttachment() {
  MediaSourceAttachment* attachment = media_source_;
  if (attachment == nullptr) return;
  // Cleared before Close, so a call back into the element during closing finds no attachment and
  // does not close it twice.
  media_source_ = nullptr;
  attachment->Close();
}

int32_t MediaElement::CorsMode() const {
  static QualifiedName* const crossorigin = AttributeName("crossorigin");
  const RefString value = GetStoredAttribute(crossorigin);
  if (value.IsNull()) return kCorsModeNone;
  // Any other value, the empty one included, means anonymous; only a missing attribute turns the
  // mode off.
  return EqualsKeyword(value, "use-credentials") ? kCorsModeCredentials : kCorsModeAnonymous;
}

// The order is the precedence: an explicit none, the forced none, an explicit metadata, a slow
// network, then auto. Each return counts one feature. With `auto` in the attribute, a network
// quality of 2 still gives metadata, while 3 or a negative value gives auto.
int32_t MediaElement::PreloadFromAttribute() const {
  static QualifiedName* const preload = AttributeName("preload");
  const RefString value = GetStoredAttribute(preload);
  Document* document = this->document();
  auto count = [document](uint16_t feature) {
    if (document != nullptr) document->CountFeatureOnPage(feature);
  };
  if (EqualsKeyword(value, "none")) {
    count(kMediaPreloadNoneFeature);
    return kPreloadNone;
  }
  const MediaElementSettings& settings = GetMediaElementSettings();
  if (settings.force_preload_none) {
    const runtime_base::ParsedUrl address(current_source_address_);
    // Addresses with these three schemes do not go over the network, so the forced none would save
    // nothing and leaves them alone.
    if (!address.SchemeIs(kFirstScheme) && !address.SchemeIs(kSecondScheme) &&
        !address.SchemeIs(kThirdScheme)) {
      count(kMediaPreloadForcedNoneFeature);
      return kPreloadNone;
    }
  }
  if (EqualsKeyword(value, "metadata")) {
    count(kMediaPreloadMetadataFeature);
    return kPreloadMetadata;
  }
  if (settings.network_quality >= 0 && settings.network_quality <= 2) {
    count(kMediaPreloadSlowNetworkFeature);
    return kPreloadMetadata;
  }
  // An unrecognised value counts as the default, and both cases load as auto.
  count(EqualsKeyword(value, "auto") ? kMediaPreloadAutoFeature : kMediaPreloadDefaultFeature);
  return kPreloadAuto;
}

// Autoplay overrides the attribute, unless a user gesture is still required and needed. Once
// kLoadRequestedFlag is set, none becomes metadata, so LoadResource starts the player at once
// instead of deferring it.
int32_t MediaElement::EffectivePreload() const {
  if (HasAutoplayAttribute() && !(Bit(kGestureRequiredFlag) && IsGestureNeededForPlayback())) {
    return kPreloadAuto;
  }
  const int32_t preload = PreloadFromAttribute();
  if (preload == kPreloadNone && Bit(kLoadRequestedFlag)) return kPreloadMetadata;
  return preload;
}

void MediaElement::OnPreloadChanged() {
  const int32_t preload = EffectivePreload();
  if (player_ != nullptr) player_->SetPreload(preload);
  // Any preload above none ends a deferral. A waiting load resumes now; one whose timer has not
  // fired is only marked, and OnDeferredLoadTimer resumes it.
  if (deferred_load_state_ == kDeferredLoadNone || preload == kPreloadNone) return;
  if (deferred_load_state_ == kDeferredLoadWaitingForTrigger) {
    ResumeDeferredLoad();
  } else if (deferred_load_state_ == kDeferredLoadTaskQueued) {
    deferred_load_state_ = kDeferredLoadTriggeredBeforeTask;
  }
}

void MediaElement::OnDeferredLoadTimer() {
  // Released in both cases. ResumeDeferredLoad delays the document again for the load it starts;
  // otherwise the document must not wait for a load that may never be triggered.
  ClearDelayingLoadEvent();
  if (deferred_load_state_ == kDeferredLoadTriggeredBeforeTask) {
    ResumeDeferredLoad();
    return;
  }
  deferred_load_state_ = kDeferredLoadWaitingForTrigger;
}

void MediaElement::ResumeDeferredLoad() {
  deferred_load_timer_.Stop();
  // The deferral ends before the player starts, so a preload change during the start cannot resume
  // the load a second time.
  deferred_load_state_ = kDeferredLoadNone;
  SetDelayingLoadEvent();
  SetNetworkState(kNetworkLoading);
  StartProgressTimer();
  StartPlayerLoad(std::string());
}

// The same code means different things at different times. A network error before metadata fails a
// src load as unsupported, after metadata it ends the resource as a network error, and on a source
// child before metadata it moves on to the next child.
void MediaElement::OnLoadFailure(int32_t code, const std::string& message) {
  // 1.
  StopLoadingTimers();
  // 2. Before metadata, a failing source child only makes way for the next one.
  if (ready_state_ == kHaveNothing && load_state_ == kLoadFromSourceChildren) {
    if (current_source_child_ != nullptr) current_source_child_->ScheduleErrorEvent();
    // Tracks found in the failed child's resource must not mix with those of the next one.
    ForgetResourceSpecificTracks();
    if (HasNextSourceChild()) {
      ScheduleNextSourceChild();
    } else {
      WaitForSourceChildren();
    }
    return;
  }
  // 3. After metadata a network or decode error ends the resource.
  if (code == kPlayerNetworkNetworkError && ready_state_ > kHaveNothing) {
    FailAfterMetadata(MediaError::Create(MediaError::kNetwork, Utf8Text(message)));
    UpdateDisplayState();
    return;
  }
  // Without a ready state test, a decode error before metadata also ends here, unless step 2 took
  // it for a source child.
  if (code == kPlayerNetworkDecodeError) {
    FailAfterMetadata(MediaError::Create(MediaError::kDecode, Utf8Text(message)));
    UpdateDisplayState();
    return;
  }
  // 4. An unsupported source, or a network error before metadata, means no usable source. This
  // holds for a load from the source object (and for any load that failed for want of a frame)
  // as for one from the src attribute: the element must not stay loading, delaying its document.
  if ((code == kPlayerNetworkFormatError || code == kPlayerNetworkNetworkError) &&
      (load_state_ == kLoadFromSrcAttribute || load_state_ == kLoadFromSourceObject)) {
    // The player's own message is used as it stands; the generic texts serve only when it gave
    // none.
    if (!message.empty()) {
      FailWithSourceNotSupported(message);
    } else if (code == kPlayerNetworkFormatError) {
      FailWithSourceNotSupported(BuildErrorMessage("Format error"));
    } else {
      FailWithSourceNotSupported(
          BuildErrorMessage("the network failed before the resource's metadata arrived"));
    }
  }
  // 5.
  UpdateDisplayState();
}

// load_state_ is reset first, so a late report from the player no longer matches the src or source
// object case in OnLoadFailure and raises no second error. Waiting play promises are rejected
// through the queue, after the error event has been queued.
void MediaElement::FailWithSourceNotSupported(const std::string& message) {
  StopLoadingTimers();
  load_state_ = kLoadNotLoading;
  current_source_child_ = nullptr;
  error_ = MediaError::Create(MediaError::kSourceNotSupported, Utf8Text(message));
  ForgetResourceSpecificTracks();
  SetNetworkState(kNetworkNoSource);
  UpdateDisplayState();
  QueueEventNamed("error");
  QueueRejectPendingPlayPromises(kMediaNotSupportedError);
  CloseMediaSourceAttachment();
  ClearDelayingLoadEvent();
}

// Unlike an unsupported source, the resource was usable, so its tracks and attachment stay and the
// network state becomes idle, not no source.
void MediaElement::FailAfterMetadata(MediaError* error) {
  StopLoadingTimers();
  load_state_ = kLoadNotLoading;
  error_ = error;
  QueueEventNamed("error");
  SetNetworkState(kNetworkIdle);
  ClearDelayingLoadEvent();
  current_source_child_ = nullptr;
}

// Running out of children is not an error: no event is queued and error_ is untouched. The idle
// load state lets SourceWasAdded resume with a child added later.
void MediaElement::WaitForSourceChildren() {
  StopLoadingTimers();
  load_state_ = kLoadNotLoading;
  SetNetworkState(kNetworkNoSource);
  ClearDelayingLoadEvent();
  UpdateDisplayState();
}

void MediaElement::PlayerNetworkStateChanged() {
  if (player_ != nullptr) ApplyNetworkState(player_->NetworkState());
}

void MediaElement::ApplyNetworkState(int32_t state) {
  switch (state) {
    case kPlayerNetworkEmpty:
      SetNetworkState(kNetworkEmpty);
      return;
    case kPlayerNetworkIdle:
      // By the standard's numbering this covers loading (2) and no source (3). An element that is
      // idle already is left alone, so suspend is not queued again.
      if (network_state_ > kNetworkIdle) {
        ChangeNetworkStateToIdle();
        ClearDelayingLoadEvent();
      } else if (network_state_ == kNetworkEmpty) {
        SetNetworkState(kNetworkIdle);
      }
      return;
    case kPlayerNetworkLoading:
      // The timer starts only on entering the loading state; a repeated report must not restart
      // the stall measurement.
      if (network_state_ < kNetworkLoading || network_state_ == kNetworkNoSource) {
        StartProgressTimer();
      }
      SetNetworkState(kNetworkLoading);
      return;
    case kPlayerNetworkLoaded:
      if (network_state_ != kNetworkIdle) ChangeNetworkStateToIdle();
      return;
    case kPlayerNetworkFormatError:
    case kPlayerNetworkNetworkError:
    case kPlayerNetworkDecodeError:
      // The player's error codes go straight in as failure codes, together with its message if
      // there is one.
      OnLoadFailure(state, player_ != nullptr ? player_->ErrorMessage() : std::string());
      return;
  }
  // Any other value from the player is ignored.
}

void MediaElement::ChangeNetworkStateToIdle() {
  progress_timer_.Stop();
  // Progress made since the last tick is reported before suspend; with the timer stopped, nothing
  // would report it later.
  if (player_ != nullptr && player_->DidLoadingProgress()) QueueEventNamed("progress");
  QueueEventNamed("suspend");
  SetNetworkState(kNetworkIdle);
}

void MediaElement::StartProgressTimer() {
  if (progress_timer_.IsActive()) return;
  // The baseline is set only when the timer starts, so calling this during a running load does not
  // postpone a stall.
  previous_progress_time_ = Now();
  progress_timer_.StartRepeating(base::Duration::FromSecondsDouble(kProgressInterval),
                                 KILN_FROM_HERE);
}

void MediaElement::OnProgressTimer() {
  if (network_state_ != kNetworkLoading) return;
  const double now = Now();
  if (player_ != nullptr && player_->DidLoadingProgress()) {
    QueueEventNamed("progress");
    SetBit(kStalledQueuedFlag, false);
    previous_progress_time_ = now;
    return;
  }
  // One stalled event per stall: the bit blocks repeats until progress clears it. The document's
  // load event is released too, so a stuck resource does not hold up the page.
  if (now - previous_progress_time_ > kStallInterval && !Bit(kStalledQueuedFlag)) {
    QueueEventNamed("stalled");
    SetBit(kStalledQueuedFlag, true);
    ClearDelayingLoadEvent();
  }
}

// Error events of source children are scheduled on the children, not in the element's queue, so
// each child has to cancel its own.
void MediaElement::CancelPendingEvents() {
  event_queue_.CancelAll();
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (SourceElement* source = ToSourceElement(child)) source->CancelErrorEvent();
  }
}

void MediaElement::DestroyPlayer() {
  if (player_ == nullptr) return;
  // The audio thread may be pulling sound from the player's provider: the graph lock first,
  // then the provider's own lock (inside Wrap), before the player goes.
  MediaAudioSourceNode* node = audio_source_node_;
  if (node != nullptr) node->LockGraph();
  audio_source_provider_.Wrap(nullptr);
  player_.reset();
  if (node != nullptr) node->UnlockGraph();
  // No external playback outlives the player.
  if (Bit(kExternalPlaybackFlag)) {
    // The player is gone by now, so the client hears of it only after the state is final.
    SetBit(kExternalPlaybackFlag, false);
    if (external_playback_client_ != nullptr) external_playback_client_->AvailabilityChanged(false);
  }
}

void MediaElement::ResetPlayerBeforeLoad() {
  CloseMediaSourceAttachment();
  DestroyPlayer();
  // DestroyPlayer returns early without a player and would leave the flag as it was.
  SetBit(kExternalPlaybackFlag, false);
}

// Drops everything a load has running, pending actions included, but leaves the network and ready
// states to the caller, as OnContextDestroyed does below.
void MediaElement::ClearPlayerAndState() {
  ForgetResourceSpecificTracks();
  CloseMediaSourceAttachment();
  deferred_load_timer_.Stop();
  deferred_load_state_ = kDeferredLoadNone;
  DestroyPlayer();
  StopLoadingTimers();
  load_timer_.Stop();
  SetBit(kExternalPlaybackFlag, false);
  pending_actions_ = 0;
  load_state_ = kLoadNotLoading;
}

void MediaElement::OnContextDestroyed() {
  CancelPendingEvents();
  // Closed straight after the cancel, so the steps that follow cannot leave new events waiting for
  // a context that is gone.
  event_queue_.Close();
  ClearPlayerAndState();
  ready_state_ = kHaveNothing;
  highest_ready_state_ = kHaveNothing;
  SetNetworkState(kNetworkEmpty);
  ClearDelayingLoadEvent();
  current_source_child_ = nullptr;
  // The position is written directly and marked stale. The other states are reset as in a new
  // load, but no selection is scheduled.
  official_playback_position_ = 0;
  position_stale_ = true;
  RefreshCuesAt(0);
  SetBit(kPlayingFlag, false);
  SetBit(kPausedFlag, true);
  SetBit(kSeekingFlag, false);
  ForwardLayoutUpdate();
  StopLoadingTimers();
}

// Replaces the player without a new selection. load_state_ stays as it was, so a failure is
// handled like one of the original load.
void MediaElement::PlayerRequestReload(const std::string& url) {
  ResetPlayerBeforeLoad();
  StartPlayerLoad(std::string(url));
}

bool MediaElement::IsMediaDataAccessibleTo(const std::string& origin_url) const {
  // A resource put together from several origins is refused before the CORS result is considered,
  // as is an element without a player.
  if (player_ == nullptr || !player_->HasSingleSecurityOrigin()) return false;
  if (player_->DidPassCorsAccessCheck()) return true;
  // Without a passed check only the resource's own origin may read it untainted.
  const runtime_base::ParsedUrl origin(origin_url);
  const runtime_base::ParsedUrl resource(current_source_address_);
  // Scheme, host and port must all match, so the same host on another port is refused. An address
  // that does not parse matches nothing, not even itself.
  return origin.is_valid() && resource.is_valid() && origin.scheme() == resource.scheme() &&
         origin.host() == resource.host() && origin.port() == resource.port();
}

}  // namespace engine
