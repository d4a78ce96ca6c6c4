/*
 * Drives the context base through small fakes that count the calls they get. The recording host
 * shows what a drawing and a frame finish pass on, and the fixed source shows whether a taint
 * answer came from the cache or from the source. The tests cover the name lookup, the colour
 * settings, the once-per-task frame finish and the taint cache. Hosts and contexts live on the
 * garbage-collected heap, so tests that use them across statements hold them in root handles.
 */
#include "engine/html/canvas/canvas_context_base.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

RefString Utf8Text(const char* text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text, strlen(text));
  return out;
}

// A 300 by 150 canvas that logs each drawn rectangle and counts the other calls. It always claims
// a drawing surface, so every frame finish also reaches FinalizeSurfaceFrame.
class RecordingHost final : public CanvasContextHost {
  KILN_GC_MIXIN(RecordingHost)

 public:
  int32_t width() const override { return 300; }
  int32_t height() const override { return 150; }
  void DidDraw(const gfx2d::Rect& rect) override { drawn.push_back(rect); }
  bool HasDrawingSurface() const override { return true; }
  void FinalizeSurfaceFrame() override { ++surface_frames; }
  void NotifyFrameListeners() override { ++notified; }
  // Clears the flag as it answers, so one setting suppresses one notification.
  bool TakeSuppressFrameNotification() override {
    const bool was = suppress;
    suppress = false;
    return was;
  }
  void DetachContext(CanvasContextBase*) override { ++detached; }
  void Trace(GcTracer*) const {}

  std::vector<gfx2d::Rect> drawn;
  int surface_frames = 0;
  int notified = 0;
  int detached = 0;
  bool suppress = false;
};

// Opens the protected Construct to the tests, with no offscreen host. The canvas host may be null,
// which is enough for tests that look only at settings or taint answers.
class TestContext final : public CanvasContextBase {
 public:
  TestContext(CanvasContextHost* host, const CanvasCreationAttributes& attributes) {
    Construct(host, nullptr, attributes);
  }
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  // Counts finished frames apart from the host's counters, so a test can tell a suppressed
  // notification from a frame that was never finished.
  void FinalizeFrame() override { ++frames; }
  int frames = 0;
};

// An image source that answers with a fixed URL, response mode and taint, counting the asks.
class FixedSource final : public ImageElementSource {
 public:
  FixedSource(std::string url, ResponseMode mode, bool taints)
      : url_(std::move(url)), mode_(mode), taints_(taints) {}
  std::string SourceUrl() const override { return url_; }
  ResponseMode ResponseCorsMode() const override { return mode_; }
  bool WouldTaintOrigin(const runtime_base::SecurityOrigin&) const override {
    ++asked;
    return taints_;
  }
  // Mutable because the query that counts is const.
  mutable int asked = 0;

 private:
  std::string url_;
  ResponseMode mode_;
  bool taints_;
};

// Tells the thread's task observers of the task run inside, as a task runner does; a watcher
// is there from the start, as one always is on a page's thread.
class NullObserver final : public base::TaskTimeObserver {
 public:
  void WillProcessTask(double) override {}
  void DidProcessTask(double, double) override {}
};

// The switches are shared by the whole process, so they are reset on both sides of a test; a test
// that turns them on cannot change the result of the next one.
class CanvasContextBaseTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    CanvasSwitches() = {};
  }
  void TearDown() override {
    CanvasSwitches() = {};
    DomTest::TearDown();
  }
};

// "webgpu" appears twice to show that the switch alone decides it. "experimental-webgl" is unknown
// although the enum has a value for it, since the lookup has no such name.
TEST_F(CanvasContextBaseTest, ContextTypeNames) {
  struct Case {
    const char* name;
    bool gpu;
    CanvasContextType type;
  } cases[] = {{"2d", false, kCanvasContext2d},          {"webgl", false, kCanvasContextWebgl},
               {"webgl2", false, kCanvasContextWebgl2},  {"bitmaprenderer", false, kCanvasContextBitmapRenderer},
               {"webgpu", true, kCanvasContextGpu},      {"webgpu", false, kCanvasContextUnknown},
               {"2D", false, kCanvasContextUnknown},     {"experimental-webgl", false, kCanvasContextUnknown}};
  for (const Case& c : cases) {
    CanvasSwitches().gpu_context = c.gpu;
    EXPECT_EQ(CanvasContextTypeFromName(Utf8Text(c.name)), c.type) << c.name;
  }
}

// Each row gives the request and then the effective result. With the switches off, "p3" and
// "float16" come back as "legacy-srgb" and "uint8"; with them on, "p3" with "uint8" comes back as
// "srgb", because only "float16" keeps a wide space.
TEST_F(CanvasContextBaseTest, ColourSettingsAreWrittenBackIntoTheAttributes) {
  struct Case {
    bool switches_on;
    const char* space;
    const char* format;
    CanvasColorSpace color_space;
    const char* space_name;
    const char* format_name;
    bool linear;
  } cases[] = {
      {false, "p3", "float16", kCanvasColorSpaceLegacy, "legacy-srgb", "uint8", false},
      {true, "p3", "uint8", kCanvasColorSpaceSrgb, "srgb", "uint8", false},
      {true, "rec2020", "float16", kCanvasColorSpaceRec2020, "rec2020", "float16", true},
      {true, "srgb", "float16", kCanvasColorSpaceSrgb, "srgb", "float16", true},
  };
  for (const Case& c : cases) {
    CanvasSwitches().color_management = c.switches_on;
    CanvasSwitches().extended_color = c.switches_on;
    CanvasCreationAttributes attributes;
    attributes.color_space = Utf8Text(c.space);
    attributes.pixel_format = Utf8Text(c.format);
    // The settings are chosen during construction, so the switches have to be set before this
    // line.
    GcRootHandle<TestContext> context(MakeGarbageCollected<TestContext>(nullptr, attributes));
    EXPECT_EQ(context->color_space(), c.color_space) << c.space;
    EXPECT_EQ(RefStringToUtf8(context->creation_attributes().color_space), c.space_name);
    EXPECT_EQ(RefStringToUtf8(context->creation_attributes().pixel_format), c.format_name);
    EXPECT_TRUE(context->creation_attributes().has_linear_pixel_math);
    EXPECT_EQ(context->creation_attributes().linear_pixel_math, c.linear);
  }
  // sRGB with the wide format computes in linear light.
  EXPECT_EQ(MakeGarbageCollected<TestContext>(nullptr, [] {
              CanvasCreationAttributes attributes;
              // No colour space is named, so Construct settles on sRGB. The switches are still on
              // from the last row of the table; with them off the format would be ignored.
              attributes.pixel_format = Utf8Text("float16");
              return attributes;
            }())->GraphicsColorSpace(),
            gfx2d::ColorSpaceDescriptor::MakeLinearSrgb());
}

// Draws three times in each of two tasks and expects two frame finishes, then checks suppression
// and detaching on the same context.
TEST_F(CanvasContextBaseTest, OneFrameFinishPerTaskThatDrew) {
  GcRootHandle<RecordingHost> host(MakeGarbageCollected<RecordingHost>());
  GcRootHandle<TestContext> context(MakeGarbageCollected<TestContext>(host.Get(), CanvasCreationAttributes()));
  NullObserver watcher;
  base::AddTaskTimeObserver(&watcher);
  for (int task = 0; task < 2; ++task) {
    // Leaving the scope at the end of each pass reports the task as processed, which runs the
    // pending finish. Inside it the finish must still be scheduled, as checked below.
    base::TaskTimeScope scope;
    context->DidDraw();
    context->DidDrawRect(gfx2d::IRect::MakeXYWH(1, 2, 0, 4));
    context->DidDraw();
    EXPECT_TRUE(context->frame_finish_scheduled());
  }
  base::RemoveTaskTimeObserver(&watcher);
  // The finish took the context off the observer list, so nothing is left scheduled between tasks.
  EXPECT_FALSE(context->frame_finish_scheduled());
  EXPECT_EQ(context->frames, 2);
  EXPECT_EQ(host->surface_frames, 2);
  EXPECT_EQ(host->notified, 2);
  // Three drawings in each of two tasks: drawings are passed on one by one, and only the finish is
  // batched.
  ASSERT_EQ(host->drawn.size(), 6u);
  // DidDraw without a rectangle reports the whole canvas, so the right edge is the host's width.
  EXPECT_EQ(host->drawn[0].right, 300);
  EXPECT_EQ(host->drawn[1].left, 1);
  EXPECT_EQ(host->drawn[1].right, 1);  // an empty rectangle still schedules the finish
  // A suppressed notification is skipped once.
  host->suppress = true;
  // Schedules without drawing, then calls the end-of-task step directly instead of running a task.
  context->ScheduleFrameFinish();
  context->OnTaskProcessed();
  // Stays at 2 while the frame count goes to 3: suppression skips the listeners, not the finish
  // itself.
  EXPECT_EQ(host->notified, 2);
  EXPECT_EQ(context->frames, 3);
  context->Dispose();
  // Dispose also drops the host pointer, so the later pre-finalizer has no host left to detach
  // from.
  EXPECT_EQ(host->detached, 1);
  EXPECT_EQ(context->canvas_host(), nullptr);
}

TEST_F(CanvasContextBaseTest, TaintAnswersAreKeptPerUrlAndResponseMode) {
  GcRootHandle<TestContext> context(MakeGarbageCollected<TestContext>(nullptr, CanvasCreationAttributes()));
  base::RefPtr<runtime_base::SecurityOrigin> origin =
      runtime_base::SecurityOrigin::Create("http", "page.test", 80);
  const std::string url = "http://other.test/picture.png";
  // Both sources share one URL and differ in response mode and taint, so a cache keyed by the URL
  // alone would give the second the first one's answer.
  FixedSource readable(url, ImageElementSource::kReadableResponse, false);
  FixedSource opaque(url, ImageElementSource::kOpaqueResponse, true);
  EXPECT_FALSE(context->WouldTaintOrigin(readable, *origin));
  EXPECT_FALSE(context->WouldTaintOrigin(readable, *origin));
  EXPECT_EQ(readable.asked, 1);  // the second answer came from the cache
  // The same URL without consent: not drawn clean on the strength of the first answer.
  EXPECT_TRUE(context->WouldTaintOrigin(opaque, *origin));
  EXPECT_TRUE(context->WouldTaintOrigin(opaque, *origin));
  // One ask for two calls: tainting answers are cached just like the others.
  EXPECT_EQ(opaque.asked, 1);
  // Data URLs never taint and are never asked; sources without a URL are asked every time.
  FixedSource data("data:image/png;base64,AA==", ImageElementSource::kReadableResponse, true);
  // The source itself would answer true, so false here can only come from the check of the URL's
  // scheme.
  EXPECT_FALSE(context->WouldTaintOrigin(data, *origin));
  EXPECT_EQ(data.asked, 0);
  FixedSource nameless("", ImageElementSource::kNoResponse, true);
  EXPECT_TRUE(context->WouldTaintOrigin(nameless, *origin));
  EXPECT_TRUE(context->WouldTaintOrigin(nameless, *origin));
  // Two calls, two asks: with an empty URL there is no key to store the answer under.
  EXPECT_EQ(nameless.asked, 2);
}

}  // namespace
}  // namespace engine
