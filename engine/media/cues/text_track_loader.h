// TextTrackLoader: fetches one cue file for a track element through its document's resource
// fetch (the one scripts use: network and file addresses, with the element's CORS mode), parses it
// as WebVTT (vtt_file_parser.h) into VttCues of the document, and reports to its client: first the
// new cues (taken out with TakeNewCues), then the completion, success or failure.
//
//   loader_ = TextTrackLoader::Create(*this, *document());
//   if (!loader_->Load(url, runtime_base::FetchCorsMode::kNoCors)) DidCompleteLoad(kFailure);
//   void NewCuesAvailable(TextTrackLoader* loader) { loader->TakeNewCues(&cues); ... }
//
// States: 0 idle (made, not started), 1 loading, 2 finished, 3 failed. A load fails when the fetch
// fails (network error, an HTTP status outside 2xx, a CORS check that refused the response), when
// a response of another site's network address came without CORS (its bytes are not the page's to
// read), when the body is larger than kMaxCueFileBytes or when it lacks the WEBVTT signature. A
// file with the signature finishes, whatever blocks it had to skip. Load starts once; it refuses
// (false, state failed, nothing reported) a second call, an empty URL or a document shown in no
// frame with a fetch to answer it. Cancel stops a load: the fetch's answer is dropped and the
// client hears nothing more. The client is reached from a task of its own, never inside Load.
// Collected; main thread only. While a fetch is out the loader keeps itself and its client alive.

#ifndef ENGINE_MEDIA_CUES_TEXT_TRACK_LOADER_H_
#define ENGINE_MEDIA_CUES_TEXT_TRACK_LOADER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {

class Document;
class TextTrackCue;
class TextTrackLoader;

// What the loader reports to (the track element).
class TextTrackLoaderClient {
 public:
  // Cues were parsed: take them with loader->TakeNewCues.
  virtual void NewCuesAvailable(TextTrackLoader* loader) = 0;
  // The load ended; `failed` false when it finished.
  virtual void CueLoadingCompleted(TextTrackLoader* loader, bool failed) = 0;
  // Traces the client's object (the loader holds it while a fetch is out).
  virtual void TraceLoaderClient(GcTracer* tracer) const = 0;

 protected:
  ~TextTrackLoaderClient() = default;
};

class TextTrackLoader final {
 public:
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kLoading = 1;
  static constexpr int32_t kFinished = 2;
  static constexpr int32_t kFailed = 3;
  // A cue file larger than this fails to load.
  static constexpr size_t kMaxCueFileBytes = size_t{8} << 20;

  static TextTrackLoader* Create(TextTrackLoaderClient& client, Document& document);
  TextTrackLoader(TextTrackLoaderClient* client, Document* document);
  void Trace(GcTracer* tracer) const;

  // Starts fetching `url` (already resolved); false when it could not start.
  [[nodiscard]] bool Load(const std::string& url, runtime_base::FetchCorsMode mode);
  void Cancel();
  int32_t state() const { return state_; }
  const std::string& url() const { return url_; }

  // Moves the cues parsed so far into `cues` (appended), leaving none behind.
  void TakeNewCues(BufferVector<TextTrackCue*>* cues);

  // The fetch's answer (also what tests feed a loader directly).
  void OnFetched(bool ok, const std::string& bytes, runtime_base::FetchResponseType type);
  // Parses `bytes` into cues and reports them and the completion.
  void ParseAndReport(std::string_view bytes);

 private:
  void Complete(bool failed);

  TextTrackLoaderClient* client_;
  Document* document_;
  GcHeapVector<TextTrackCue*> new_cues_;
  std::string url_;
  int32_t state_ = kIdle;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_TEXT_TRACK_LOADER_H_
