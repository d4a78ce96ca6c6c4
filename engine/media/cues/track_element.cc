/*
 * Turns the element's attributes, place in the tree and parent media element into a text track
 * with loaded cues. A change of src, an insertion or an outside call reaches ScheduleLoad, which
 * arms a zero-delay timer; when it fires, OnLoadTimer resolves the URL, checks it and starts a
 * loader. The loader calls back with cues, which go to the track, and then with the outcome.
 * Failures found before the fetch and outcomes of earlier loads end in DidCompleteLoad too, which
 * sets the readiness and fires load or error. The track is made lazily, so most paths go through
 * EnsureTrack.
 */
#include "engine/media/cues/track_element.h"

#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/media/media_element.h"
#include "engine/html/window_object.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// OnAttributeChanged compares these pointers with the name in the change, so an attribute is
// recognised by the identity of its name object, not by its text.
struct TrackNames {
  QualifiedName* kind = AttributeName("kind");
  QualifiedName* label = AttributeName("label");
  QualifiedName* srclang = AttributeName("srclang");
  QualifiedName* id = AttributeName("id");
  QualifiedName* src = AttributeName("src");
  QualifiedName* default_attribute = AttributeName("default");
  QualifiedName* crossorigin = AttributeName("crossorigin");
};

const TrackNames& Names() {
  // Built on the first call and never freed, so no destructor runs at exit.
  static const TrackNames* const names = new TrackNames;
  return *names;
}

// The result is the address of the TrackElement itself, not of one of its bases; a caller has to
// cast it back with that in mind.
void* MakeTrackElement(void*, void* document, int32_t) {
  return TrackElement::Create(*static_cast<Document*>(document));
}

}  // namespace

TrackElement* TrackElement::Create(Document& document) { return MakeNode<TrackElement>(&document); }

TrackElement::TrackElement(Document* document) : HtmlElement(HtmlTagName("track"), document) {
  // The timer gets two callbacks: the work, and a lookup of the task runner. The lookup asks for
  // the element's document each time it is called, so no runner is stored here that could belong
  // to an earlier document.
  load_timer_.Bind([this] { OnLoadTimer(); },
                   [this]() -> base::RefPtr<base::TaskRunner> {
                     Document* owner = this->document();
                     if (owner != nullptr) {
                       if (WindowObject* window = WindowOfDocument(*owner)) {
                         if (base::RefPtr<base::TaskRunner> runner = window->task_runner()) {
                           return runner;
                         }
                       }
                     }
                     // With no document, window or window runner, the current thread's runner
                     // serves; if there is none either, the result is null.
                     return base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr;
                   });
}

// Both fields are raw pointers to collected objects, so a new field of that sort must be traced
// here as well.
void TrackElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(track_);
  tracer->TraceMember(loader_);
  HtmlElement::Trace(tracer);
}

void TrackElement::TraceElement(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const HtmlElement*>(this));
}

void TrackElement::TraceLoaderClient(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const HtmlElement*>(this));
}

// Changes of default and crossorigin have no branch: default is read when IsDefault is asked, and
// crossorigin when a load runs, so changing either starts no load.
void TrackElement::OnAttributeChanged(const AttributeChange& change) {
  const TrackNames& names = Names();
  if (change.name == names.src) {
    if (!change.new_value.IsNull() && !change.new_value.IsEmpty()) {
      ScheduleLoad();
    } else if (track_ != nullptr) {
      // No source: the cues loaded from the last one go.
      track_->RemoveAllCues();
    }
  } else if (change.name == names.kind) {
    // A null string stands for a removed attribute and gives subtitles. Otherwise case is ignored:
    // "CAPTIONS" is looked up as "captions", and an unknown word such as "foo" gives metadata.
    const RefString kind =
        change.new_value.IsNull() ? RefString() : AsciiLowerCase(change.new_value);
    EnsureTrack()->set_kind(kind.IsNull()                ? TextTrackKeyword::Subtitles()
                            : IsValidTextTrackKind(kind) ? InternedString(kind)
                                                         : TextTrackKeyword::Metadata());
  } else if (change.name == names.label) {
    EnsureTrack()->set_label(InternedString(change.new_value));
  } else if (change.name == names.srclang) {
    EnsureTrack()->set_language(InternedString(change.new_value));
  } else if (change.name == names.id) {
    EnsureTrack()->set_id(change.new_value);
  }
  HtmlElement::OnAttributeChanged(change);
}

TextTrack* TrackElement::EnsureTrack() {
  // The barrier must follow the store, so that the collector learns of the new reference from this
  // element.
  if (track_ == nullptr) {
    track_ = TrackElementTextTrack::Create(this);
    HeapWriteBarrier(this, track_);
  }
  return track_;
}

// The method has the same name as the class it returns, which is why the class is written
// engine::MediaElement inside this class.
engine::MediaElement* TrackElement::MediaElement() const { return ToMediaElement(parentNode()); }

// Presence decides, not the value: default="false" still makes the track a default one.
bool TrackElement::IsDefault() const {
  return !GetStoredAttribute(Names().default_attribute).IsNull();
}

int32_t TrackElement::ReadyState() const { return track_ != nullptr ? track_->readiness() : kNone; }

void TrackElement::SetReadyState(int32_t state) {
  // The track tells its media element, which may be waiting for it.
  EnsureTrack()->set_readiness(state);
}

// Setting src twice in one script arms the timer once, and OnLoadTimer reads the attribute when it
// fires, so only the second URL is loaded.
void TrackElement::ScheduleLoad() {
  // 1. A load already waiting covers this one.
  if (load_timer_.IsActive()) return;
  // 2. Only a track that is shown or hidden loads its cues.
  const InternedString& mode = EnsureTrack()->mode();
  if (mode != TextTrackKeyword::Showing() && mode != TextTrackKeyword::Hidden()) return;
  // 3. Only the track of a media element.
  if (MediaElement() == nullptr) return;
  // 4.
  load_timer_.Start(base::Duration(), KILN_FROM_HERE);
}

void TrackElement::OnLoadTimer() {
  // Listeners run by DidCompleteLoad may drop the last reference to the element; the root keeps it
  // alive until this method returns.
  GcRootHandle<TrackElement> keep(this);
  // 1.
  SetReadyState(kLoading);
  // 2. The source and the media element's CORS setting.
  Document* owner = document();
  const RefString src = GetStoredAttribute(Names().src);
  std::string url;
  if (owner != nullptr && !src.IsNull() && !src.IsEmpty()) {
    const runtime_base::ParsedUrl resolved = owner->CompleteUrlForContext(src);
    // An invalid URL leaves `url` empty, which CanLoadUrl refuses, so a bad or missing src ends in
    // an error event.
    if (resolved.is_valid()) url = resolved.text();
  }
  engine::MediaElement* media = MediaElement();
  RefString cors;
  if (media != nullptr) cors = media->GetStoredAttribute(Names().crossorigin);
  // 3.
  if (!CanLoadUrl(url)) return DidCompleteLoad(/*failed=*/true);
  // 4. The URL of the last load: its outcome stands, or is still to come.
  if (url == url_ && loader_ != nullptr) {
    // A finished or failed loader has its outcome reported again without a fetch. In any other
    // state nothing is reported here, as that load is still to call CueLoadingCompleted.
    switch (loader_->state()) {
      case TextTrackLoader::kFinished:
        return DidCompleteLoad(/*failed=*/false);
      case TextTrackLoader::kFailed:
        return DidCompleteLoad(/*failed=*/true);
      default:
        return;
    }
  }
  // 5. A new load replaces the last one.
  url_ = url;
  if (loader_ != nullptr) loader_->Cancel();
  // `owner` cannot be null here, since CanLoadUrl has refused an element without a document.
  loader_ = TextTrackLoader::Create(*this, *owner);
  HeapWriteBarrier(this, loader_);
  const std::string cors_text = Utf8Text(cors);
  const runtime_base::FetchCorsMode mode =
      runtime_base::FetchCorsModeOfAttribute(cors.IsNull() ? nullptr : &cors_text);
  if (!loader_->Load(url_, mode)) DidCompleteLoad(/*failed=*/true);
}

// The parent is checked again because the element may have been moved between ScheduleLoad and the
// timer. The check reports policy violations, so calling it has an effect beyond its answer.
bool TrackElement::CanLoadUrl(const std::string& url) const {
  if (MediaElement() == nullptr || url.empty()) return false;
  Document* owner = document();
  if (owner == nullptr) return false;
  const runtime_base::ParsedUrl address(url);
  // A scheme exempt from policies passes; otherwise every policy's media-source directive (or its
  // default-source one) must allow the URL.
  if (IsSchemeExemptFromPolicy(address, kCspExemptEverywhere)) return true;
  ContentSecurityPolicy* policy = ContentSecurityPolicy::For(*owner);
  if (policy == nullptr) return true;
  return CheckMediaFromSource(policy->lists(), address, kNotRedirected, kReportViolations);
}

void TrackElement::NewCuesAvailable(TextTrackLoader* loader) {
  BufferVector<TextTrackCue*> cues;
  loader->TakeNewCues(&cues);
  EnsureTrack()->AddCues(cues);
}

void TrackElement::CueLoadingCompleted(TextTrackLoader* loader, bool failed) {
  DidCompleteLoad(failed);
}

void TrackElement::DidCompleteLoad(bool failed) {
  GcRootHandle<TrackElement> keep(this);
  // The readiness is set before the event is fired, so a load listener reads 2 and an error
  // listener 3.
  SetReadyState(failed ? kError : kLoaded);
  Event* event = Event::CreateWithCurrentTime(InternedString(failed ? "error" : "load").string(),
                                              /*bubbles=*/false, /*cancelable=*/false);
  (void)DispatchTrustedEvent(event);
  // The outcome is delivered from a task of its own (the load timer's or the fetch answer's): the
  // reactions its listeners queued (a promise resolved in a load handler) run before the next.
  if (v8::Isolate* isolate = MainEngineInstance()) PerformMicrotaskCheckpoint(isolate);
}

int32_t TrackElement::InsertedInto(ParentNode* insertion_point) {
  ScheduleLoad();
  const int32_t result = HtmlElement::InsertedInto(insertion_point);
  engine::MediaElement* media = MediaElement();
  // The media element is told only when the track is inserted directly into it. When a video that
  // already holds the track is inserted elsewhere, the insertion point is another node and no call
  // is made.
  if (media != nullptr && static_cast<Node*>(insertion_point) == media) {
    media->OnTrackElementAdded(this);
  }
  return result;
}

void TrackElement::RemovedFrom(ParentNode* insertion_point) {
  // A null parent means this element itself was taken out, so insertion_point is its former
  // parent. If an ancestor was removed, the parent is still there and the media element keeps its
  // track.
  if (parentNode() == nullptr) {
    if (engine::MediaElement* media = ToMediaElement(insertion_point)) {
      media->OnTrackElementRemoved(this);
    }
  }
  HtmlElement::RemovedFrom(insertion_point);
}

void InstallTrackElement() {
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("track"),
                                           &MakeTrackElement);
}

}  // namespace engine
