// A running page's per-site usage reports: what its documents' script used is queued when each
// document leaves the frame and reported per host, per URL and per script world when the page's
// reporter goes.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/html/console/origin_feature_reporter.h"
#include "runtime_base/trace/sampled_usage_reports.h"

namespace engine {
namespace {

constexpr int32_t kNamedWorld = 71;

TEST_F(EnginePageTest, FeaturesTheScriptUsedAreReportedForTheSiteWhenThePageGoes) {
  Commit(
      "<div id=host></div><script>"
      "host.attachShadow({mode: 'open'});"
      "document.registerElement('x-legacy', {});"
      "document.body.addEventListener('ping', (e) => { window.length_seen = "
      "e.composedPath().length; });"
      "document.body.dispatchEvent(new Event('ping'));"
      "</script>");
  InProcessFrame* frame = MainInProcessFrame();
  EXPECT_EQ(RunInFrame(frame, "window.length_seen"), "4");
  // Event-path reads of a named world are counted for its name, not for the document.
  RefString name;
  MakeRefString(&name, "a tool's world");
  SetIsolatedWorldHumanReadableName(kNamedWorld, name);
  EXPECT_EQ(RunInIsolatedWorld(frame, kNamedWorld,
                               "let n = 0; document.body.addEventListener('pong', (e) => {"
                               " n = e.composedPath().length; });"
                               "document.body.dispatchEvent(new Event('pong')); n"),
            "4");
  // The next document takes the frame: the first one's bits are queued with its address.
  Page* page = frame->page();
  ASSERT_NE(page, nullptr);
  OriginFeatureReporter& reporter = page->origin_feature_reporter();
  EXPECT_EQ(reporter.pending_count(), 0u);
  main_.frame->CommitDocument({"https://b.example/next", "text/html", "", "<p>next</p>", {}, {}});
  runner_->RunUntilIdle();
  EXPECT_EQ(reporter.pending_count(), 1u);
  EXPECT_EQ(reporter.named_count(), 1u);

  TraceReader trace;
  trace.Start(runtime_base::kSampledUsageTraceCategory);
  reporter.Destroy();
  const std::string events = trace.Finish();
  for (const char* expected :
       {"\"name\":\"Kiln.SiteUse.AttachShadow\"", "\"site\":\"a.example\"",
        "\"name\":\"Kiln.SiteUse.LegacyElementRegistration\"",
        "\"name\":\"Kiln.SiteUse.EventPath\"", "\"name\":\"Kiln.WorldUse.EventPath\"",
        "\"site\":\"a tool's world\""}) {
    EXPECT_NE(events.find(expected), std::string::npos) << expected << " in " << events;
  }
  // The second document used nothing: b.example is not reported.
  EXPECT_EQ(events.find("b.example"), std::string::npos) << events;
}

}  // namespace
}  // namespace engine
