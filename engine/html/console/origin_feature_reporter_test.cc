#include "engine/html/console/origin_feature_reporter.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/origin_feature_bits.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/trace/sampled_usage_reports.h"

namespace engine {
namespace {

// The reports of a trace, one "metric site" line each, in the order they were made.
std::vector<std::string> ReportsIn(const std::string& events) {
  std::vector<std::string> reports;
  const std::regex name("\"name\":\"([^\"]+)\"");
  const std::regex site("\"(site|url)\":\"([^\"]*)\"");
  size_t start = 0;
  while (start < events.size()) {
    size_t end = events.find('\n', start);
    if (end == std::string::npos) end = events.size();
    const std::string line = events.substr(start, end - start);
    std::smatch metric, where;
    if (std::regex_search(line, metric, name) && std::regex_search(line, where, site)) {
      reports.push_back(metric[1].str() + " " + where[2].str());
    }
    start = end + 1;
  }
  return reports;
}

class OriginFeatureReporterTest : public testing::Test {
 protected:
  OriginFeatureReporterTest() { runtime_base::SetUpEngineHeap(); }
  ~OriginFeatureReporterTest() override {
    documents_.clear();
    CollectGarbageNow();
  }

  Document* NewDocument(const std::string& url, std::vector<int> bits) {
    documents_.emplace_back(HtmlDocument::Create(DocumentInit::Create(url, nullptr)));
    Document* document = documents_.back().Get();
    for (int bit : bits) OriginFeatureBits::Count(document, bit);
    return document;
  }

  // What the reporter sends when it goes.
  std::vector<std::string> Reported(OriginFeatureReporter& reporter) {
    TraceReader trace;
    trace.Start(runtime_base::kSampledUsageTraceCategory);
    reporter.Destroy();
    return ReportsIn(trace.Finish());
  }

  std::vector<GcRootHandle<Document>> documents_;
};

TEST_F(OriginFeatureReporterTest, BitsAreMergedPerHostAndPerUrlAndReportedInListOrder) {
  OriginFeatureReporter reporter;
  reporter.DocumentDetached(NewDocument("https://a.example/one", {9}));
  reporter.DocumentDetached(NewDocument("https://a.example/two", {0, 12, 15}));
  EXPECT_EQ(reporter.pending_count(), 2u);
  const std::vector<std::string> reports = Reported(reporter);
  // One report per bit for the host, bit 0 before bit 9; bit 12 by its URL hides bit 15 there.
  EXPECT_EQ(reports, (std::vector<std::string>{"Kiln.SiteUse.LegacyShadowRoot a.example",
                                               "Kiln.SiteUse.AttachShadow a.example",
                                               "Kiln.PageUse.Feature12 https://a.example/two"}));
  EXPECT_EQ(reporter.pending_count(), 0u);
  // Reported once: a second destruction sends nothing.
  EXPECT_TRUE(Reported(reporter).empty());
}

TEST_F(OriginFeatureReporterTest, OnlyHttpDocumentsWithBitsAreQueued) {
  struct Case {
    const char* url;
    std::vector<int> bits;
    bool queued;
  } cases[] = {
      {"file:///tmp/page.html", {2}, false},
      {"about:blank", {9}, false},
      {"https://b.example/", {}, false},
      {"http://b.example/", {15}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    OriginFeatureReporter reporter;
    Document* document = NewDocument(c.url, c.bits);
    const uint16_t before = document->origin_feature_bits().value();
    reporter.DocumentDetached(document);
    EXPECT_EQ(reporter.pending_count(), c.queued ? 1u : 0u);
    // Queued bits are cleared; bits that were not queued stay.
    EXPECT_EQ(document->origin_feature_bits().value(), c.queued ? 0 : before);
    const std::vector<std::string> reports = Reported(reporter);
    if (c.queued) {
      EXPECT_EQ(reports, std::vector<std::string>{"Kiln.PageUse.Feature15 http://b.example/"});
    } else {
      EXPECT_TRUE(reports.empty());
    }
  }
}

TEST_F(OriginFeatureReporterTest, AReportedUrlCarriesNoCredentials) {
  OriginFeatureReporter reporter;
  reporter.DocumentDetached(NewDocument("https://user:secret@c.example:8443/p?q=1#f", {7}));
  EXPECT_EQ(Reported(reporter),
            std::vector<std::string>{"Kiln.PageUse.Feature7 https://c.example:8443/p?q=1#f"});
}

}  // namespace
}  // namespace engine
