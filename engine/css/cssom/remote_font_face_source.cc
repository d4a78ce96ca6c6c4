/*
 * Takes a web font from download to decoded face while two timers move the display period of the
 * text that waits for it. BeginLoad makes the source a client of its resource, then posts either
 * the finish, when the file is already there, or the two limit tasks. FontResourceFinished records
 * metrics, decodes the bytes, lets go of the resource and tells the face. A non-null resource_ is
 * the shared sign that the load is still open: limits and late finish calls test it and do nothing
 * once it is gone. The metrics depend on data_source_, intervention_ and long_limit_exceeded_, so
 * those must be settled before they are recorded.
 */
#include "engine/css/cssom/remote_font_face_source.h"

#include <vector>

#include "base/callback/bind.h"
#include "base/metrics/histogram.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/rules/style_timing_record.h"
#include "engine/css/values/url_scheme.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "win/desktop/font_service.h"

namespace engine {
namespace {

// Console messages of fonts go under the "other" source.
constexpr int32_t kConsoleSourceOther = 8;

// One process-wide copy, built on first use. A source reads it only in its constructor, so a later
// change of settings leaves existing sources as they are.
WebFontInterventionSettings& InterventionSettings() {
  static WebFontInterventionSettings settings;
  return settings;
}

// A face without a context has no console to write to, and its message is dropped.
void ReportToConsole(FontFace* face, int32_t level, const std::string& text) {
  if (face->context() == nullptr) return;
  RefString message;
  MakeRefStringFromUtf8(&message, text.data(), text.size());
  ReportConsoleMessage(face->context(), kConsoleSourceOther, level, message, nullptr);
}

base::RefPtr<base::TaskRunner> RunnerOf(FontFace* face) {
  LifecycleNotifier* notifier = face->notifier();
  return notifier != nullptr ? notifier->TaskRunner() : base::GetCurrentTaskRunner();
}

double NowMs() { return StyleTimingNow() * 1000; }

// The cast drops the fraction: 12.9 ms is counted as 12.
void AddCount(const char* name, double ms) {
  base::Histogram::GetOrCreate(name, 0, 10000, 50, base::kReportingFlag)
      ->Add(static_cast<int32_t>(ms));
}

// Samples run from 0 to `buckets` - 1; the callers here pass 4 and samples 0 to 3.
void AddEnumeration(const char* name, int32_t sample, int32_t buckets) {
  base::LinearBucketHistogram::GetOrCreate(name, 1, buckets, buckets + 1, base::kReportingFlag)
      ->Add(sample);
}

}  // namespace

// Upper bounds are exclusive: 10239 bytes is under 10KB, while 10240 already falls in the 10 to
// 50KB class.
const char* RemoteFontFaceSource::LoadTimeHistogram(size_t bytes, bool network) {
  if (bytes < 10240)
    return network ? "Kiln.WebFont.LoadTime.Under10KB.Network" : "Kiln.WebFont.LoadTime.Under10KB";
  if (bytes < 51200)
    return network ? "Kiln.WebFont.LoadTime.10To50KB.Network" : "Kiln.WebFont.LoadTime.10To50KB";
  if (bytes < 102400)
    return network ? "Kiln.WebFont.LoadTime.50To100KB.Network" : "Kiln.WebFont.LoadTime.50To100KB";
  if (bytes < 1048576)
    return network ? "Kiln.WebFont.LoadTime.100KBTo1MB.Network"
                   : "Kiln.WebFont.LoadTime.100KBTo1MB";
  return network ? "Kiln.WebFont.LoadTime.Over1MB.Network" : "Kiln.WebFont.LoadTime.Over1MB";
}

void SetWebFontInterventionSettings(const WebFontInterventionSettings& settings) {
  InterventionSettings() = settings;
}

const WebFontInterventionSettings& GetWebFontInterventionSettings() {
  return InterventionSettings();
}

bool IsDataUrl(const std::string& url) { return UrlHasScheme(url, "data"); }

RemoteFontFaceSource::RemoteFontFaceSource(FontFace* face, size_t index, FontResource* resource,
                                           int32_t display)
    : face_(face),
      index_(index),
      resource_(resource),
      display_(display),
      period_(display == 2 ? kSwapPeriod : kBlockPeriod) {
  RegisterPreFinalizer(this);
  // Tested before IsFinished, so a data URL counts as one even when its resource is already
  // finished. Anything else stays unset until the finish or the long limit settles it.
  if (IsDataUrl(resource_->url())) {
    data_source_ = kDataSourceDataUrl;
  } else if (resource_->IsFinished()) {
    data_source_ = kDataSourceMemoryCache;
  }
  // Must follow the choice of data_source_, which InterventionApplies reads.
  if (InterventionApplies()) {
    intervention_ = true;
    period_ = kSwapPeriod;
    ReportToConsole(face_, kConsoleInfo,
                    "The network is slow: text shows in a fallback font while this font loads: " +
                        resource_->url());
  }
}

bool RemoteFontFaceSource::InterventionApplies() const {
  const WebFontInterventionSettings& settings = InterventionSettings();
  // Returns ahead of the other tests, so a forced intervention also covers data URLs, cached fonts
  // and display codes other than auto.
  if (settings.force) return true;
  if (data_source_ == kDataSourceDataUrl || data_source_ == kDataSourceMemoryCache) return false;
  if (settings.threshold != 0) {
    // With a threshold of 3, types 1, 2 and 3 go on to the display test, while 0 and 4 are
    // refused. connection_type counts only when the threshold is 0.
    if (settings.effective_connection_type < 1 ||
        settings.effective_connection_type > settings.threshold) {
      return false;
    }
  } else if (settings.connection_type != WebFontInterventionSettings::kSlowestCellularConnection) {
    return false;
  }
  return display_ == 0;
}

void RemoteFontFaceSource::BeginLoad() {
  if (resource_ == nullptr || load_begun_) return;
  load_begun_ = true;
  resource_->AddClient(this);
  // A resource that is already finished leaves the start at 0, which RecordLoadMetrics reads as an
  // elapsed time of 0.
  if (!resource_->IsFinished() && load_start_ms_ == 0) load_start_ms_ = NowMs();
  base::RefPtr<base::TaskRunner> runner = RunnerOf(face_);
  if (resource_->IsFinished()) {
    runner->PostTask(KILN_FROM_HERE, base::BindOnce(
                                         [](GcRootHandle<RemoteFontFaceSource> source) {
                                           RemoteFontFaceSource* self = source.Get();
                                           // The finish may have been handled between the post and
                                           // this task; resource_ is then null and there is
                                           // nothing left to do.
                                           if (self->resource_ != nullptr) {
                                             self->FontResourceFinished(self->resource_);
                                           }
                                         },
                                         GcRootHandle<RemoteFontFaceSource>(this)));
    return;
  }
  // The handles keep the source until its limits have passed; a limit after the end is inert.
  runner->PostTaskAfter(
      KILN_FROM_HERE,
      base::BindOnce(
          [](GcRootHandle<RemoteFontFaceSource> source) { source.Get()->ShortLimitExceeded(); },
          GcRootHandle<RemoteFontFaceSource>(this)),
      base::Duration::FromMilliseconds(kShortLimitMs));
  runner->PostTaskAfter(
      KILN_FROM_HERE,
      base::BindOnce(
          [](GcRootHandle<RemoteFontFaceSource> source) { source.Get()->LongLimitExceeded(); },
          GcRootHandle<RemoteFontFaceSource>(this)),
      base::Duration::FromMilliseconds(kLongLimitMs));
}

void RemoteFontFaceSource::ShortLimitExceeded() {
  if (resource_ == nullptr) return;
  if (display_ == 3) {
    SwitchToSwapPeriod();
  } else if (display_ == 4) {
    // SwitchToFailurePeriod only sets the period. Going through swap first closes the
    // invisible-text time and has the hidden text drawn again.
    if (period_ == kBlockPeriod) SwitchToSwapPeriod();
    SwitchToFailurePeriod();
  }
}

void RemoteFontFaceSource::LongLimitExceeded() {
  if (resource_ == nullptr) return;
  if (display_ == 1 || (display_ == 0 && !intervention_)) {
    SwitchToSwapPeriod();
  } else if (display_ == 3) {
    if (period_ == kBlockPeriod) SwitchToSwapPeriod();
    SwitchToFailurePeriod();
  }
  // Tells RecordLoadMetrics that this load has had its long-limit sample, so that it is not
  // counted a second time at the finish.
  long_limit_exceeded_ = true;
  // The network histogram below needs the source now, before the finish would have settled it.
  if (data_source_ == kDataSourceUnset) {
    data_source_ = load_begun_ ? kDataSourceNetwork : kDataSourceMemoryCache;
  }
  if (display_ == 0) {
    // Adds 1 for a passed limit and 2 for the intervention: 1 is late without it, 3 late with it.
    // RecordLoadMetrics adds the in-time samples, 0 and 2.
    const int32_t sample = 1 + (intervention_ ? 2 : 0);
    AddEnumeration(kLongLimitHistogram, sample, 4);
    if (data_source_ == kDataSourceNetwork) AddEnumeration(kLongLimitNetworkHistogram, sample, 4);
  }
}

bool RemoteFontFaceSource::ShouldHideFallbackText() const {
  if (resource_ == nullptr || period_ != kBlockPeriod) return false;
  // The clock starts when text is first asked about in the block period, not when the load begins;
  // later calls keep that start.
  if (invisible_start_ms_ == 0) invisible_start_ms_ = NowMs();
  return true;
}

// Counts at most once per source, and not at all if no text was hidden. Text hidden from 200 ms
// until a swap at 3000 ms gives 2800; the finish at 5000 ms then adds nothing.
void RemoteFontFaceSource::RecordInvisibleTime() {
  if (invisible_start_ms_ == 0 || invisible_recorded_) return;
  invisible_recorded_ = true;
  AddCount(kInvisibleTextHistogram, NowMs() - invisible_start_ms_);
}

void RemoteFontFaceSource::RecordLoadMetrics(const FontResource& resource) {
  // Network 0, disk cache 1, data URL 2, memory cache 3.
  int32_t bucket = 0;
  switch (data_source_) {
    case kDataSourceDiskCache:
      bucket = 1;
      break;
    case kDataSourceDataUrl:
      bucket = 2;
      break;
    case kDataSourceMemoryCache:
      bucket = 3;
      break;
    default:
      break;
  }
  AddEnumeration(kDataSourceHistogram, bucket, 4);
  const bool network = data_source_ == kDataSourceNetwork;
  // Data URLs and memory cache hits get no load time, only the source sample above.
  if (network || data_source_ == kDataSourceDiskCache) {
    const double elapsed = load_start_ms_ != 0 ? NowMs() - load_start_ms_ : 0;
    if (resource.status() == FontResource::kLoadError) {
      AddCount(kFailedLoadHistogram, elapsed);
    } else {
      const size_t bytes = resource.bytes().size();
      AddCount(LoadTimeHistogram(bytes, false), elapsed);
      if (network) {
        AddCount(LoadTimeHistogram(bytes, true), elapsed);
        // Same bounds as the second size class of LoadTimeHistogram, split here by intervention so
        // that the two groups can be compared.
        if (bytes >= 10240 && bytes < 51200) {
          AddCount(intervention_ ? "Kiln.WebFont.LoadTime.10To50KB.Network.Intervention"
                                 : "Kiln.WebFont.LoadTime.10To50KB.Network.NoIntervention",
                   elapsed);
        }
      }
    }
  }
  // The load ended before the long limit, so its sample is added here. A failed load gets none.
  if (display_ == 0 && !long_limit_exceeded_ && resource.status() != FontResource::kLoadError) {
    const int32_t sample = intervention_ ? 2 : 0;
    AddEnumeration(kLongLimitHistogram, sample, 4);
    if (network) AddEnumeration(kLongLimitNetworkHistogram, sample, 4);
  }
}

void RemoteFontFaceSource::SwitchToSwapPeriod() {
  // Set before the notice below, so that a ShouldHideFallbackText call made in response already
  // answers false.
  period_ = kSwapPeriod;
  RecordInvisibleTime();
  // The fallback text is drawn again, now visible.
  face_->NotifyFontSelector();
}

void RemoteFontFaceSource::FontResourceFinished(FontResource* resource) {
  // Also turns away a finish that comes after DropResource, when resource_ is null.
  if (resource != resource_) return;
  if (data_source_ == kDataSourceUnset) {
    data_source_ = load_begun_ ? kDataSourceNetwork : kDataSourceMemoryCache;
  }
  RecordLoadMetrics(*resource);
  RecordInvisibleTime();
  // A failed or empty download skips decoding and leaves decoded_ null; the face is still told
  // below.
  if (resource->status() == FontResource::kLoaded && !resource->bytes().empty()) {
    std::string diagnostic;
    const std::string& bytes = resource->bytes();
    decoded_ =
        win::FontFace::OpenFromData(std::vector<uint8_t>(bytes.begin(), bytes.end()), &diagnostic);
    if (decoded_ == nullptr) {
      ReportToConsole(face_, kConsoleWarning,
                      "The font file could not be decoded: " + resource->url());
      // A diagnostic of a single character is kept off the console but still goes to the face.
      if (diagnostic.size() > 1) {
        ReportToConsole(face_, kConsoleWarning, "What the font check found: " + diagnostic);
      }
      face_->SetDecodeMessage(diagnostic);
    }
  }
  // Comes before the two calls to the face, so that IsLoading() is already false when it reacts
  // and limits still pending do nothing.
  DropResource();
  face_->NotifyFontSelector();
  face_->DidFetchSource(index_);
}

// May be called again without effect, as after a finish and then from PreFinalize.
void RemoteFontFaceSource::DropResource() {
  if (resource_ == nullptr) return;
  resource_->RemoveClient(this);
  resource_ = nullptr;
}

// A source collected in mid-download must leave the client list, or the resource would keep a
// pointer to a dead object.
void RemoteFontFaceSource::PreFinalize() { DropResource(); }

// decoded_ is left out because its shared_ptr owns the font by reference count, outside the
// collected heap.
void RemoteFontFaceSource::Trace(GcTracer* tracer) const {
  tracer->TraceMember(face_);
  tracer->TraceMember(resource_);
}

}  // namespace engine
