/*
 * Takes a cue file from fetch to client: Load starts the fetch, OnFetched decides whether the
 * answer may be used, ParseAndReport makes the cues and offers them, and Complete sets the final
 * state and tells the client. state_ and client_ steer every step, so clearing the client is
 * enough to silence the reports.
 */
#include "engine/media/cues/text_track_loader.h"

#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/media/cues/vtt_cue.h"
#include "engine/media/cues/vtt_file_parser.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

RefString FromUtf8(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

}  // namespace

TextTrackLoader* TextTrackLoader::Create(TextTrackLoaderClient& client, Document& document) {
  return MakeGarbageCollected<TextTrackLoader>(&client, &document);
}

TextTrackLoader::TextTrackLoader(TextTrackLoaderClient* client, Document* document)
    : client_(client), document_(document) {}

void TextTrackLoader::Trace(GcTracer* tracer) const {
  // The client is an interface and traces its own object; it is null after Cancel.
  if (client_ != nullptr) client_->TraceLoaderClient(tracer);
  tracer->TraceMember(document_);
  TraceVectorMember(new_cues_, tracer);
}

bool TextTrackLoader::Load(const std::string& url, runtime_base::FetchCorsMode mode) {
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  // A refused second call also sets the failed state, so the answer to a fetch still under way is
  // then dropped in OnFetched.
  if (state_ != kIdle || url.empty() || document_ == nullptr || frames == nullptr) {
    state_ = kFailed;
    return false;
  }
  url_ = url;
  state_ = kLoading;
  // The answer comes on a later task; the handle keeps the loader (and so its client) until then.
  frames->FetchScriptResponse(
      *document_, url_, mode,
      [keep = GcRootHandle<TextTrackLoader>(this)](bool ok, const std::string& bytes,
                                                   runtime_base::FetchResponseType type) {
        keep.Get()->OnFetched(ok, bytes, type);
      });
  return true;
}

void TextTrackLoader::Cancel() {
  client_ = nullptr;
  new_cues_.Clear();
  // A load that has already finished or failed keeps its state.
  if (state_ == kLoading) state_ = kFailed;
}

void TextTrackLoader::TakeNewCues(BufferVector<TextTrackCue*>* cues) {
  for (TextTrackCue* cue : new_cues_) cues->Append(cue);
  // From here on the loader no longer traces these cues, so the caller must keep them alive.
  new_cues_.Clear();
}

void TextTrackLoader::OnFetched(bool ok, const std::string& bytes,
                                runtime_base::FetchResponseType type) {
  if (state_ != kLoading || client_ == nullptr) return;
  const runtime_base::ParsedUrl address(url_);
  // Another site's network response that no CORS check let through is not ours to read.
  const bool unreadable = type == runtime_base::FetchResponseType::kOpaque &&
                          (address.SchemeIs("http") || address.SchemeIs("https"));
  // A body of exactly kMaxCueFileBytes, 8388608 bytes, still passes.
  if (!ok || unreadable || bytes.size() > kMaxCueFileBytes) return Complete(/*failed=*/true);
  ParseAndReport(bytes);
}

void TextTrackLoader::ParseAndReport(std::string_view bytes) {
  // Keeps the loader alive through the client calls below, since the client may drop its own
  // reference in them.
  GcRootHandle<TextTrackLoader> keep(this);
  if (client_ == nullptr) return;
  state_ = kLoading;
  const VttParsedFile file = ParseVttFile(bytes);
  if (!file.has_signature) return Complete(/*failed=*/true);
  for (const VttParsedCue& parsed : file.cues) {
    VttCue* cue =
        VttCue::Create(document_, parsed.start_time, parsed.end_time, FromUtf8(parsed.text));
    if (!parsed.id.empty()) cue->SetId(InternedString(FromUtf8(parsed.id)));
    VttCue::ParseSettings(cue, nullptr, FromUtf8(parsed.settings));
    new_cues_.Append(cue);
  }
  // A file with a signature but no cues skips this call and still completes as finished.
  if (new_cues_.size() != 0 && client_ != nullptr) client_->NewCuesAvailable(this);
  Complete(/*failed=*/false);
}

void TextTrackLoader::Complete(bool failed) {
  // The state is set before the call so that the client already reads the final one.
  state_ = failed ? kFailed : kFinished;
  if (client_ != nullptr) client_->CueLoadingCompleted(this, failed);
}

}  // namespace engine
