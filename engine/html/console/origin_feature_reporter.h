// OriginFeatureReporter: the page's per-site usage reports. Each document collects up to sixteen
// feature bits while it lives (OriginFeatureBits); when it leaves its frame its bits are queued
// with its URL, and when the reporter goes (with its page) the queued bits are merged per host
// and per URL and every set bit becomes one sampled usage report to the platform, under a metric
// name fixed per bit. Event-path use by script of worlds other than the main world is collected
// per world name instead.
//
//   reporter.DocumentDetached(document);                      // queues the document's bits
//   OriginFeatureReporter::CountEventPathUse(state, target);  // a composed path was read
//   reporter.Destroy();                                       // reports, then empties
//
// Main thread only.

#ifndef ENGINE_HTML_CONSOLE_ORIGIN_FEATURE_REPORTER_H_
#define ENGINE_HTML_CONSOLE_ORIGIN_FEATURE_REPORTER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class EventTarget;
class InProcessFrame;
class ScriptContextState;

// The metric names of the reports, by bit: reported with the host, with the URL, and with the
// name of the script world.
inline constexpr int kOriginFeatureHostListSize = 10;
inline constexpr int kOriginFeatureUrlListSize = 6;

class OriginFeatureReporter {
 public:
  OriginFeatureReporter() = default;
  // Reports what is still queued.
  ~OriginFeatureReporter() { Destroy(); }
  OriginFeatureReporter(const OriginFeatureReporter&) = delete;
  OriginFeatureReporter& operator=(const OriginFeatureReporter&) = delete;

  // Counts the event-path feature for the document of `target` (main-world script) or, for
  // script of another world, for the world's name in the reporter of the document's page. No
  // state, context, document, frame, page or world name: nothing.
  static void CountEventPathUse(ScriptContextState* state, EventTarget* target);

  // Queues `document`'s bits with its URL and clears them, when they are not 0 and the URL's
  // scheme is HTTP or HTTPS; otherwise nothing (the bits stay).
  void DocumentDetached(Document* document);

  // Reports everything queued and collected by name, then empties the reporter.
  void Destroy();

  size_t pending_count() const { return pending_.size(); }
  uint32_t named_count() const { return by_name_.size(); }

 private:
  struct PendingRecord {
    std::string url;  // canonical, without credentials
    std::string host;
    uint16_t bits;
  };

  void Append(PendingRecord record);
  void CountNamedEventPathUse(const RefString& name);

  std::vector<PendingRecord> pending_;
  OpenHashTable<RefStringKeyTraits, uint16_t> by_name_;
};

// How CountEventPathUse finds the reporter of a frame's page (installed by the frame layer);
// without one, uses from other worlds are not counted.
using OriginFeatureReporterLookup = OriginFeatureReporter* (*)(InProcessFrame* frame);
void SetOriginFeatureReporterLookup(OriginFeatureReporterLookup lookup);

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_ORIGIN_FEATURE_REPORTER_H_
