/*
 * Drives PluginPageHost directly, without a dispatcher, against a PluginTestPage that stands in
 * for the page, the instance and the plugin channel. Receive plays the dispatcher's part: it hands
 * one message to the host and returns the result code together with any reply left in the context.
 * Answers sent later are picked up from the page's plugin channel instead. Navigation tests also
 * compare usage counts before and after through UsageSamples, and the glyph tests share a fixture
 * that counts the pixels drawn into an image.
 */
#include "app/api/plugins/plugin_page_host.h"

#include <map>
#include <memory>
#include <string>

#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/test/plugin_test_peer.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/values/message_reader.h"
#include "gfx2d/typeface.h"
#include "gtest/gtest.h"
#include "win/desktop/font_service.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;
using runtime_base::PluginRect;

// The context lives only for this call, so its reply is moved out before it ends. A caller that
// passes the same pointer again gets null when the host left no reply, not the previous one. After
// the call only the local context is read, never the host, so the host may be destroyed while it
// handles the message.
int32_t Receive(runtime_base::PluginResourceHost* host, const HostMessage& message,
                std::unique_ptr<HostMessage>* reply = nullptr) {
  runtime_base::PluginResourceContext context(kTestResource);
  const int32_t result = host->OnResourceMessageReceived(message, &context);
  if (reply != nullptr) *reply = std::move(context.reply);
  return result;
}

TEST(PluginPageHostTest, TopmostRectanglesAreCutToThirtyTwoBits) {
  struct Case {
    PluginRect asked;
    PluginRect checked;
  };
  // The largest 32-bit value is 2147483647, so from x = 2147483640 a width of 100 is cut to 7, and
  // from y = 2147483000 a height of 1000 to 647. At -100 the full width still fits, since the sum
  // is 2147483547. Negative sizes become 0 and the position is left alone.
  const Case cases[] = {
      {{2147483640, 0, 100, 10}, {2147483640, 0, 7, 10}},
      {{0, 2147483000, 10, 1000}, {0, 2147483000, 10, 647}},
      {{2147483647, 2147483647, 2147483647, 2147483647}, {2147483647, 2147483647, 0, 0}},
      {{-100, -100, 2147483647, 5}, {-100, -100, 2147483647, 5}},
      {{3, 4, -1, -2147483647 - 1}, {3, 4, 0, 0}},
      {{10, 10, 20, 20}, {10, 10, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.asked.x << "," << c.asked.y << " " << c.asked.width << "x" << c.asked.height);
    EXPECT_EQ(ClampTopmostRect(c.asked.x, c.asked.y, c.asked.width, c.asked.height), c.checked);
  }

  PluginTestPage page;
  PluginPageHost host(&page.host, kTestInstance, kTestResource);
  EXPECT_EQ(Receive(&host, PluginIsRectTopmostMessage(kControlRoutingId, 10, 10, 20, 20)), 0);
  EXPECT_EQ(Receive(&host, PluginIsRectTopmostMessage(kControlRoutingId, 2147483640, 0, 100, 10)),
            -2);
  // Checks the rectangle that reached the instance, to show that the message path cuts the width
  // as well and not just the free function tested above.
  EXPECT_EQ(page.instance->last_topmost_query(), (PluginRect{2147483640, 0, 7, 10}));
  page.instance->set_visible_area(PluginRect{0, 0, 300, 100});
  // Rows 90 to 109 are asked for but the visible area ends at 100, so one uncovered part is enough
  // for a no.
  EXPECT_EQ(Receive(&host, PluginIsRectTopmostMessage(kControlRoutingId, 0, 90, 10, 20)), -2)
      << "partly covered";
  page.RemoveInstance();
  EXPECT_EQ(Receive(&host, PluginIsRectTopmostMessage(kControlRoutingId, 0, 0, 1, 1)), -2);
  EXPECT_EQ(Receive(&host, PluginSetAlwaysOnTopMessage(kControlRoutingId, true)), 0)
      << "answered 0 with no instance to keep on top";
}

TEST(PluginPageHostTest, ProxiesAreResolvedForValidUrlsOnly) {
  PluginTestPage page;
  page.host.set_proxy("PROXY cache.test:3128");
  PluginPageHost host(&page.host, kTestInstance, kTestResource);
  std::unique_ptr<HostMessage> reply;
  EXPECT_EQ(
      Receive(&host, PluginGetProxyForUrlMessage(kControlRoutingId, "https://a.test/x"), &reply),
      0);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->type(), PluginProxyReplyMessage::kType);
  EXPECT_EQ(reply->routing_id(), kControlRoutingId);
  PluginProxyReplyMessage::Params fields;
  ASSERT_TRUE(PluginProxyReplyMessage::Read(*reply, &fields));
  EXPECT_EQ(std::get<0>(fields), "PROXY cache.test:3128");
  // about:blank parses as a URL and is still expected to be refused. The null reply matters as
  // much as the -2, because reply held a message from the successful call before the loop.
  for (const char* url : {"not a url", "", "about:blank"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(Receive(&host, PluginGetProxyForUrlMessage(kControlRoutingId, url), &reply), -2);
    EXPECT_EQ(reply, nullptr);
  }
}

// The navigate-usage samples recorded from now on.
class UsageSamples {
 public:
  // Takes the starting counts, so an object must be built before the navigation it measures. The
  // histogram outlives single tests and keeps their samples, which is why only differences are
  // compared.
  UsageSamples() : before_(Counts()) {}
  std::map<int32_t, int32_t> Added() const {
    std::map<int32_t, int32_t> added;
    for (const auto& [sample, count] : Counts()) {
      auto it = before_.find(sample);
      // A sample not seen at the start counts from 0. Samples that did not change are left out, so
      // the map can be compared with just the expected additions.
      const int32_t delta = count - (it == before_.end() ? 0 : it->second);
      if (delta != 0) added[sample] = delta;
    }
    return added;
  }

 private:
  static std::map<int32_t, int32_t> Counts() {
    std::map<int32_t, int32_t> counts;
    base::HistogramRoot* histogram =
        base::HistogramRegistry::FindHistogram(kNavigateUsageHistogram);
    // The histogram may not exist before something has been recorded in it; that reads as no
    // samples.
    if (histogram == nullptr) return counts;
    std::unique_ptr<base::SampleStore> samples = histogram->CopySamples();
    // Starts at 0, below the histogram's minimum of 1, because a refused header with table index 0
    // is recorded as sample 0.
    for (int32_t sample = 0; sample <= 16; ++sample) {
      if (int32_t count = samples->GetCount(sample)) counts[sample] = count;
    }
    return counts;
  }
  const std::map<int32_t, int32_t> before_;
};

PluginNavigateMessage Navigation(const std::string& headers) {
  PluginNavigationMessageRecord record;
  record.request.url = "https://example.test/next";
  record.request.method = "GET";
  record.request.headers = headers;
  record.target = "_self";
  record.from_user_action = true;
  return PluginNavigateMessage(kControlRoutingId, record);
}

TEST(PluginPageHostTest, NavigationHeadersAreFilteredAndCounted) {
  struct Case {
    const char* name;
    const char* headers;
    int32_t result;
    std::map<int32_t, int32_t> samples;
  };
  // Each refused header adds its own sample, while 14 and 15 are added once per navigation. Cookie
  // plus X-Custom therefore gives 7, 13, 14 and 15, one each, which shows that checking does not
  // stop at the first refusal. The last case separates its lines with a bare newline, and its
  // accepted ACCEPT header adds nothing.
  const Case cases[] = {
      {"simple headers",
       "Accept: text/html\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Language: de",
       -1,
       {{15, 1}}},
      {"no headers", "", -1, {{15, 1}}},
      {"a table header and another",
       "Cookie: a=b\r\nX-Custom: 1",
       -7,
       {{7, 1}, {13, 1}, {14, 1}, {15, 1}}},
      {"a content type of another kind",
       "content-type: application/json",
       -7,
       {{13, 1}, {14, 1}, {15, 1}}},
      {"names compared in lower case",
       "HOST: other.test\nACCEPT: */*",
       -7,
       {{11, 1}, {14, 1}, {15, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginTestPage page;
    PluginPageHost host(&page.host, kTestInstance, kTestResource);
    const UsageSamples samples;
    EXPECT_EQ(Receive(&host, Navigation(c.headers)), c.result);
    EXPECT_EQ(samples.Added(), c.samples);
    const bool navigated = c.result == -1;
    EXPECT_EQ(page.instance->navigations().size(), navigated ? 1u : 0u);
    // A refused navigation must leave the reentry flag of the instance's dispatcher unset.
    EXPECT_EQ(page.instance->dispatcher()->allow_plugin_reentry, navigated);
    // The result -1 only says that the answer comes separately, so the reply itself is looked for
    // on the channel. A refusal already answers with its result code and must not send a second
    // one.
    const std::vector<LaterReply> replies = TakeLaterReplies(&page.plugin_channel);
    ASSERT_EQ(replies.size(), navigated ? 1u : 0u);
    if (navigated) {
      EXPECT_EQ(replies[0].reply->type(), PluginNavigateReplyMessage::kType);
      EXPECT_EQ(replies[0].params.resource_id, kTestResource);
      EXPECT_EQ(page.instance->navigations()[0].headers, c.headers);
    }
    EXPECT_EQ(host.pending_navigate_replies(), 0u);
  }
  // The first and last entries of the table, then a name outside it.
  EXPECT_EQ(RejectedHeaderIndex("accept-charset"), 0);
  EXPECT_EQ(RejectedHeaderIndex("keep-alive"), 12);
  EXPECT_EQ(RejectedHeaderIndex("x-other"), 13);
}

TEST(PluginPageHostTest, ANavigationThatDestroysTheHostIsStillAnswered) {
  PluginTestPage page;
  auto host = std::make_unique<PluginPageHost>(&page.host, kTestInstance, kTestResource);
  page.instance->set_on_navigate([&](const runtime_base::PluginNavigationRequest&) {
    host.reset();  // the page's script removes the plugin
  });
  // The callback resets the unique_ptr in the middle of the call, so the call is made through a
  // plain pointer taken beforehand. That pointer dangles afterwards and must not be used again.
  PluginPageHost* raw = host.get();
  EXPECT_EQ(Receive(raw, Navigation("")), -1);
  EXPECT_EQ(host, nullptr);
  const std::vector<LaterReply> replies = TakeLaterReplies(&page.plugin_channel);
  ASSERT_EQ(replies.size(), 1u) << "one reply, from the destructor";
  EXPECT_EQ(replies[0].reply->type(), PluginNavigateReplyMessage::kType);
}

TEST(PluginPageHostTest, NavigationNeedsTheInstance) {
  PluginTestPage page;
  PluginPageHost host(&page.host, kTestInstance, kTestResource);
  page.RemoveInstance();
  const UsageSamples samples;
  EXPECT_EQ(Receive(&host, Navigation("")), -2);
  // Not even sample 15 is added: the instance is looked up before anything is counted.
  EXPECT_TRUE(samples.Added().empty());
}

class PluginGlyphDrawingTest : public ::testing::Test {
 protected:
  static constexpr int32_t kImage = 77;

  void SetUp() override {
    ASSERT_TRUE(image_.Init(120, 40));
    page_.host.AddImageData(kImage, &image_);
  }
  // Four glyphs advancing 18 each from x = 4 end at 76, well inside the 120 by 40 image, so the
  // default clip cuts nothing off. The font is the default typeface's own family, which keeps the
  // test independent of installed fonts.
  GlyphDrawingParams Params(int32_t weight_step) const {
    GlyphDrawingParams params;
    params.image_data = kImage;
    params.font =
        PluginFontDescription{gfx2d::Typeface::MakeDefault()->family_name(), 24, weight_step, 0};
    params.color = 0xFF000000;
    params.position = {4, 30};
    params.clip = {0, 0, 120, 40};
    const gfx2d::Typeface& face = *gfx2d::Typeface::MakeDefault();
    for (char c : std::string("Wide")) {
      params.glyph_indices.push_back(face.face().GlyphForCodePoint(static_cast<uint8_t>(c)));
      params.glyph_advances.push_back({18, 0});
    }
    return params;
  }
  // Pixels not left transparent.
  int32_t InkedPixels() const {
    const gfx2d::Bitmap& bitmap = image_.bitmap();
    int32_t inked = 0;
    for (int32_t y = 0; y < 40; ++y) {
      // Rows are stepped by row_bytes, in bytes, because a row may take more room than its 120
      // pixels.
      const auto* row = reinterpret_cast<const uint32_t*>(bitmap.pixels() + y * bitmap.row_bytes());
      for (int32_t x = 0; x < 120; ++x) inked += row[x] != 0;
    }
    return inked;
  }
  // Each call uses a new host; the image belongs to the fixture, so its pixels stay for inspection
  // after the host is gone.
  int32_t Draw(const GlyphDrawingParams& params) {
    PluginPageHost host(&page_.host, kTestInstance, kTestResource);
    return Receive(&host, PluginDrawGlyphsMessage(kControlRoutingId, params));
  }

  PluginTestPage page_;
  runtime_base::PluginImageData image_;
};

TEST_F(PluginGlyphDrawingTest, GlyphsAndAdvancesMustMatch) {
  GlyphDrawingParams params = Params(4);
  params.glyph_advances.pop_back();
  EXPECT_EQ(Draw(params), -2);
  // Two empty lists do match in length, yet a drawing without glyphs is refused as well.
  params.glyph_indices.clear();
  params.glyph_advances.clear();
  EXPECT_EQ(Draw(params), -2);
  params = Params(4);
  params.image_data = kImage + 1;
  EXPECT_EQ(Draw(params), -2) << "no such image";
  EXPECT_EQ(InkedPixels(), 0);
  // The refusals come before the image is mapped, so nothing is left to unmap.
  EXPECT_EQ(image_.map_count(), 0);
}

TEST_F(PluginGlyphDrawingTest, StepSixAndAboveDrawsBold) {
  ASSERT_EQ(Draw(Params(5)), 0);
  const int32_t regular = InkedPixels();
  EXPECT_GT(regular, 0);
  EXPECT_EQ(image_.canvas(), nullptr) << "unmapped again";
  EXPECT_EQ(image_.map_count(), 1);
  // Sets the image up again so that the second count covers the bold drawing alone and not both
  // drawings together.
  ASSERT_TRUE(image_.Init(120, 40));
  ASSERT_EQ(Draw(Params(6)), 0);
  EXPECT_GT(InkedPixels(), regular);
}

TEST_F(PluginGlyphDrawingTest, TheClipLimitsTheDrawing) {
  GlyphDrawingParams params = Params(4);
  // x + width would be 2147483700, which is 53 past the 32-bit limit. The drawing still counts as
  // done, with no pixel touched.
  params.clip = {2147483600, 0, 100, 40};  // far right, past every pixel; no overflow
  ASSERT_EQ(Draw(params), 0);
  EXPECT_EQ(InkedPixels(), 0);
}

}  // namespace
}  // namespace app
