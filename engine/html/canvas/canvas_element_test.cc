/*
 * Tests the canvas element from its public calls: size attributes, export types and callbacks,
 * contexts, drawing buffers, reported memory, fallback content, capture listeners and painting.
 * The first fixture supplies a document and a task loop, because export answers and the switch to
 * software arrive in posted tasks and show up after RunUntilIdle. The second fixture swaps the
 * registered 2D and 3D context factories for recording ones, so a test can read back, as a string
 * of words, what the element asked of its context. Factories and rendering settings are shared by
 * the whole process, so that fixture saves them before each test and restores them afterwards.
 */
#include "engine/html/canvas/canvas_element.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_loop.h"
#include "base/tasks/task_time_observer.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/canvas/image_data.h"
#include "engine/html/canvas/canvas_basic_2d_context.h"
#include "engine/html/canvas/canvas_blob_creator.h"
#include "engine/html/canvas/canvas_context.h"
#include "engine/html/canvas/canvas_hit_regions.h"
#include "gfx2d/raster_surface.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// Appends one word per answer, so a single string comparison checks the number, the kind and the
// order of the answers.
class CountingCallback final : public BlobCallback {
 public:
  void Invoke(Blob* blob) override { calls += blob == nullptr ? "null " : "blob "; }
  std::string calls;
};

// The loop is declared before the idle queue because the queue is built with the loop's address;
// members are constructed in declaration order and destroyed in reverse, so the queue also goes
// away first.
class CanvasElementTest : public DomTest {
 protected:
  CanvasElementTest() : loop_(base::TaskLoop::kTypeDefault), idle_(&loop_) {}
  // Answers that the element posts as tasks become visible to a test after this call. StopWhenIdle
  // comes before Run so that the run ends once the queued work is done.
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  base::TaskLoop loop_;
  runtime_base::IdleTaskQueue idle_;
};

TEST_F(CanvasElementTest, SizeAttributesFallBackToTheDefaults) {
  // One canvas serves all rows, so the absent case has to come first: after the first SetAttribute
  // the attribute exists for good.
  CanvasElement* canvas = CanvasElement::Create(*document());
  const struct {
    const char* width;
    // Leading space is skipped and zero is a valid width. Negative, non-numeric and overflowing
    // texts fall back to 300; 99999999999 is above the int32_t maximum of 2147483647.
    int32_t expected;
  } cases[] = {{nullptr, 300}, {"40", 40}, {" 7px", 7},         {"-3", 300},
               {"wide", 300},  {"0", 0},   {"99999999999", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width == nullptr ? "absent" : c.width);
    if (c.width != nullptr) canvas->SetAttribute(AttributeName("width"), Str(c.width));
    EXPECT_EQ(canvas->width(), c.expected);
    // The height attribute is not set in any row, so a bad width must leave the height at its own
    // default.
    EXPECT_EQ(canvas->height(), 150);
  }
}

TEST_F(CanvasElementTest, TypesMapToTheirEncodersAndOthersToPng) {
  const struct {
    // Matching ignores case, as IMAGE/JPEG shows, but is otherwise exact: a single trailing space
    // turns the JPEG type into an unknown one, which gives PNG.
    const char* type;
    int32_t kind;
  } cases[] = {{"image/png", CanvasBlobCreator::kMimePng},
               {"IMAGE/JPEG", CanvasBlobCreator::kMimeJpeg},
               {"image/webp", CanvasBlobCreator::kMimeWebp},
               {"image/bmp", CanvasBlobCreator::kMimePng},
               {"", CanvasBlobCreator::kMimePng},
               {"image/jpeg ", CanvasBlobCreator::kMimePng}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(CanvasElement::MimeKindOf(Str(c.type)), c.kind);
  }
}

// A tainted canvas refuses with SecurityError and calls nothing back; a canvas without pixels, or
// one too large to snapshot, calls back with null instead of taking the memory.
TEST_F(CanvasElementTest, TaintedCanvasThrowsAndEmptyOrHugeCanvasGivesNull) {
  // The root handle keeps the garbage-collected callback reachable until the posted tasks have
  // run. All four exports share it, so an answer to the refused one would appear as a fourth word
  // at the end.
  GcRootHandle<CountingCallback> callback(MakeGarbageCollected<CountingCallback>());
  CanvasElement* canvas = CanvasElement::Create(*document());
  canvas->SetOriginTainted();
  BindingErrorState tainted;
  canvas->ToBlob(callback.Get(), Str("image/png"), -1, &tainted);
  EXPECT_EQ(tainted.code(), kSecurityErrorCode);

  // With the height of 30000 these are no pixels at all, 1.2 billion pixels and 900 million
  // pixels; at four bytes a pixel the last would need 3.6 billion bytes.
  for (const char* width : {"0", "40000", "30000"}) {
    SCOPED_TRACE(width);
    CanvasElement* other = CanvasElement::Create(*document());
    other->SetAttribute(AttributeName("width"), Str(width));
    other->SetAttribute(AttributeName("height"), Str("30000"));
    BindingErrorState errors;
    other->ToBlob(callback.Get(), Str("image/png"), -1, &errors);
    // None of these sizes is an error to the caller: the failure is told through the callback, not
    // through the error state.
    EXPECT_FALSE(errors.HadError());
  }
  // The null answers come from tasks, never during the call.
  EXPECT_EQ(callback.Get()->calls, "");
  RunUntilIdle();
  EXPECT_EQ(callback.Get()->calls, "null null null ");
}

// The 2D context finishes its canvas's frame once, at the end of the task in which it drew.
TEST_F(CanvasElementTest, TheTaskThatDrewFinishesTheFrameOnce) {
  // The registry outlives a single test, so the real 2D factory is installed just when its slot is
  // empty.
  if (CanvasContextFactoryRegistry::Instance().FactoryFor(kCanvasContextKind2d) == nullptr) {
    InstallCanvasBasic2dContext();
  }
  CanvasElement* canvas = CanvasElement::Create(*document());
  // The cast relies on the real factory being registered. CanvasContextTest puts back whatever it
  // replaced, so its recording contexts do not reach this test.
  auto* context = static_cast<CanvasBasic2dContext*>(canvas->GetContext(Str("2d"), {}));
  ASSERT_NE(context, nullptr);
  // Another observer watches the task from its start, as in a page's thread.
  class Watch final : public base::TaskTimeObserver {
    void WillProcessTask(double) override {}
    void DidProcessTask(double, double) override {}
  } watch;
  base::AddTaskTimeObserver(&watch);
  {
    // The scope stands for one task. Its end at the closing brace triggers the end-of-task work,
    // so the expectations on the finished frame must come after the block, and the observer is
    // removed after it too.
    base::TaskTimeScope task;
    context->FillRect(0, 0, 5, 5);
    // The second rectangle falls in the same task and must join the first one's frame; the counter
    // of 1 below proves that two draws gave one frame.
    context->FillRect(10, 10, 5, 5);
    EXPECT_TRUE(context->frame_finish_scheduled());
  }
  base::RemoveTaskTimeObserver(&watch);
  EXPECT_FALSE(context->frame_finish_scheduled());
  EXPECT_TRUE(canvas->dirty_rect().IsEmpty());
  EXPECT_EQ(canvas->frames_since_mode_switch(), 1);
  // Drawing outside the bitmap schedules nothing.
  context->FillRect(400, 0, 5, 5);
  // The rectangle starts at x 400, beyond the default width of 300, so no pixel of the bitmap is
  // touched.
  EXPECT_FALSE(context->frame_finish_scheduled());
}

// A context of a chosen kind that records what the element asks of it.
class RecordingContext final : public CanvasContext {
 public:
  // The kind is passed in, so one class can stand for a 2D or a 3D context and the element's
  // choices by kind can be compared.
  RecordingContext(CanvasElement* host, CanvasContextKind kind) : CanvasContext(host), kind_(kind) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  CanvasContextKind kind() const override { return kind_; }
  void ClearRect(double, double, double, double) override { calls += "clear "; }
  void ResetState() override { calls += "reset "; }
  void Reshape(int32_t, int32_t) override { calls += "reshape "; }
  // The mode number becomes part of the word, so losing the context with mode 3 reads as "lose3 ".
  void LoseContext(int32_t mode) override { calls += "lose" + std::to_string(mode) + " "; }
  void SetHidden(bool hidden) override { calls += hidden ? "hidden " : "shown "; }
  bool AccelerationSuitsContent() const override { return suits_acceleration; }
  // Points with x below 10 hit a region named left; elsewhere the id stays null. The kind is not
  // looked at, so a 3D instance would answer too if the element asked it.
  CanvasHitRegionResult HitRegionAt(double x, double y) override {
    CanvasHitRegionResult result;
    if (x < 10) MakeRefString(&result.id, "left");
    return result;
  }
  void Trace(GcTracer* tracer) const override { CanvasContext::Trace(tracer); }
  std::string calls;
  // Tests set this to false to make the element want to leave the GPU.
  bool suits_acceleration = true;

 private:
  CanvasContextKind kind_;
};

// The error string belongs to the fixture and is borrowed here, so the factory must be gone from
// the registry before the fixture is destroyed; TearDown sees to that.
class RecordingFactory final : public CanvasContextFactory {
 public:
  explicit RecordingFactory(CanvasContextKind kind, std::string* errors)
      : kind_(kind), errors_(errors) {}
  CanvasContext* Create(CanvasElement* host, const CanvasContextCreationAttributes& attributes,
                        Document*) override {
    auto* context = MakeGarbageCollected<RecordingContext>(host, kind_);
    // The alpha choice has to be carried over by hand: the test of opaque painting depends on it
    // reaching the context.
    context->set_alpha(attributes.alpha);
    return context;
  }
  CanvasContextKind kind() const override { return kind_; }
  // The kind's number is written out, which shows which of the two factories was told about a
  // refused request.
  void ReportError(CanvasElement*, const char*) override { *errors_ += "kind " + std::to_string(kind_) + " "; }

 private:
  CanvasContextKind kind_;
  std::string* errors_;
};

// Installs recording factories for the 2D and 3D kinds and puts the old ones back afterwards;
// the rendering settings are restored too.
class CanvasContextTest : public CanvasElementTest {
 protected:
  // Take empties the slot and hands over ownership of the old factory, so it survives in saved_
  // while the recording one holds its place.
  void SetUp() override {
    CanvasElementTest::SetUp();
    saved_settings_ = GetCanvasRenderingSettings();
    auto& registry = CanvasContextFactoryRegistry::Instance();
    for (CanvasContextKind kind : {kCanvasContextKind2d, kCanvasContextKind3d}) {
      saved_[kind] = registry.Take(kind);
      registry.Register(std::make_unique<RecordingFactory>(kind, &errors_));
    }
  }
  // The recording factory is taken out and destroyed first, then the old one returns. A slot that
  // was empty before the test stays empty.
  void TearDown() override {
    auto& registry = CanvasContextFactoryRegistry::Instance();
    for (CanvasContextKind kind : {kCanvasContextKind2d, kCanvasContextKind3d}) {
      registry.Take(kind);
      if (saved_[kind] != nullptr) registry.Register(std::move(saved_[kind]));
    }
    // The getter gives a reference to the shared settings, so this assignment undoes changes such
    // as gpu_canvases or recording_forced for the tests that follow.
    GetCanvasRenderingSettings() = saved_settings_;
    CanvasElementTest::TearDown();
  }
  // The cast holds because SetUp replaced the factories of both kinds used here. A refused request
  // comes back as null, which the cast leaves null.
  RecordingContext* ContextOf(CanvasElement* canvas, const char* id) {
    return static_cast<RecordingContext*>(canvas->GetContext(Str(id), {}));
  }

  std::string errors_;
  // Indexed by context kind; the slots of kinds other than 2D and 3D stay null.
  std::unique_ptr<CanvasContextFactory> saved_[kCanvasContextKindCount];
  CanvasRenderingSettings saved_settings_;
};

TEST_F(CanvasContextTest, OneContextPerCanvasAndUnknownIdsGiveNull) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  // The sample counter is static and earlier tests may have raised it, so the test compares
  // against a starting value instead of zero.
  const int64_t samples_3d = CanvasElement::ContextKindSamples(kCanvasContextKind3d);
  // Context ids are case-sensitive, so the capital D makes this one unknown. Unknown ids also
  // leave the canvas free to take a context later.
  EXPECT_EQ(canvas->GetContext(Str("2D"), {}), nullptr);
  EXPECT_EQ(canvas->GetContext(Str("webgl3"), {}), nullptr);
  EXPECT_EQ(canvas->context(), nullptr);
  RecordingContext* deep = ContextOf(canvas, "webgl2");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(CanvasElement::ContextKindSamples(kCanvasContextKind3d), samples_3d + 1);
  // Kind 2 is served as kind 3: the same context, and no second sample.
  EXPECT_EQ(ContextOf(canvas, "webgl"), deep);
  EXPECT_EQ(CanvasElement::ContextKindSamples(kCanvasContextKind3d), samples_3d + 1);
  EXPECT_EQ(ContextOf(canvas, "2d"), nullptr);
  // The refused 2D request is reported to the factory of the kind asked for, number 0, not to the
  // one that made the existing context. The two unknown ids reported nothing.
  EXPECT_EQ(errors_, "kind 0 ");
  EXPECT_EQ(canvas->context(), deep);
  // Without scripts and a frame the canvas lays out its fallback content.
  EXPECT_FALSE(canvas->CreatesCanvasLayoutNode());
}

TEST_F(CanvasContextTest, SameSizeResetClearsOnceAndNewSizeDropsTheBuffer) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  RecordingContext* context = ContextOf(canvas, "2d");
  ASSERT_NE(canvas->DrawingBuffer(), nullptr);
  // A new buffer is clear: the same size clears nothing.
  canvas->SetWidth(300);
  EXPECT_EQ(context->calls, "reset ");
  // One drawn pixel is enough to end the buffer's clear state.
  canvas->NoteDrawnRect(gfx2d::Rect::MakeWH(1, 1));
  context->calls.clear();
  canvas->SetWidth(300);
  canvas->SetWidth(300);
  // The first call resets and clears; the second finds the buffer clear again and just resets.
  // Three words therefore stand for two calls.
  EXPECT_EQ(context->calls, "reset clear reset ");
  EXPECT_NE(canvas->ExistingDrawingBuffer(), nullptr);
  // A drawing makes the next same-size reset clear again.
  canvas->NoteDrawnRect(gfx2d::Rect::MakeWH(1, 1));
  context->calls.clear();
  canvas->SetWidth(300);
  EXPECT_EQ(context->calls, "reset clear ");
  // Unlike the same-size resets, a changed width releases the buffer at once; a new one is made
  // when DrawingBuffer is next called.
  canvas->SetWidth(20);
  EXPECT_EQ(canvas->ExistingDrawingBuffer(), nullptr);
  EXPECT_EQ(canvas->width(), 20);
  // A zero-width drawing changes nothing.
  canvas->DrawingBuffer();
  // The rectangle is 0 wide and 5 high, so it is empty although its height is not zero.
  canvas->NoteDrawnRect(gfx2d::Rect::MakeXYWH(2, 2, 0, 5));
  EXPECT_TRUE(canvas->buffer_is_clear());
  EXPECT_TRUE(canvas->dirty_rect().IsEmpty());
}

TEST_F(CanvasContextTest, ExternalMemoryCountsBuffersAndTheCopiedImage) {
  CanvasElement* software = CanvasElement::Create(*document());
  ContextOf(software, "2d");
  ASSERT_NE(software->DrawingBuffer(), nullptr);
  // The default size of 300 by 150 gives 45,000 pixels, and four bytes each give 180,000.
  EXPECT_EQ(software->reported_memory(), 4 * 45'000);
  base::RefPtr<gfx2d::Image> first = software->CopiedImage(kCanvasFrontBuffer, 2, 0);
  // The copied image has the same size as the buffer and doubles the figure: 180,000 + 180,000.
  EXPECT_EQ(software->reported_memory(), 360'000);
  // The copy is kept until the next drawing.
  EXPECT_EQ(software->CopiedImage(kCanvasFrontBuffer, 2, 0).get(), first.get());
  // Drawing makes the copy stale, so the element lets go of it and its share of the memory is
  // taken off again.
  software->NoteDrawnAll();
  EXPECT_EQ(software->reported_memory(), 4 * 45'000);
  // The local reference still keeps the first image alive, so the new copy cannot land at the same
  // address and the pointer comparison is sound.
  EXPECT_NE(software->CopiedImage(kCanvasFrontBuffer, 2, 0).get(), first.get());

  // A GPU buffer alone: criteria that ignore limits take it without a frame.
  GetCanvasRenderingSettings().gpu_canvases = true;
  CanvasElement* gpu = CanvasElement::Create(*document());
  ContextOf(gpu, "2d");
  EXPECT_TRUE(gpu->WantsGpuBuffer(1));
  EXPECT_FALSE(gpu->WantsGpuBuffer(0));
  int32_t multisample = 0;
  // The surface is created and handed over directly instead of through DrawingBuffer, so the test
  // does not depend on which buffer kind the element would choose by itself.
  gpu->CreateDrawingBufferWithSurface(gpu->CreateGpuSurface(kCanvasNotOpaque, &multisample));
  ASSERT_NE(gpu->ExistingDrawingBuffer(), nullptr);
  // This is three times the 180,000 bytes reported for a software buffer of the same size.
  EXPECT_EQ(gpu->reported_memory(), 540'000);
}

TEST_F(CanvasContextTest, UnpaintableAndTaintedExports) {
  CanvasElement* empty = CanvasElement::Create(*document());
  empty->SetWidth(0);
  // With no pixels there is nothing to encode, so a fixed URL is the answer whatever type is asked
  // for.
  EXPECT_EQ(RefStringToUtf8(empty->ToDataUrl(Str("image/png"), -1, kCanvasFrontBuffer)),
            kEmptyCanvasDataUrl);
  // A canvas without a context reads back transparent at its size.
  CanvasElement* blank = CanvasElement::Create(*document());
  blank->SetWidth(3);
  blank->SetHeight(2);
  ImageData* pixels = blank->ReadPixelsToImageData(kCanvasBackBuffer, kSnapshotForToBlob);
  ASSERT_NE(pixels, nullptr);
  // 3 by 2 pixels at four bytes each.
  EXPECT_EQ(pixels->PixelByteLength(), 24u);

  // A tainted canvas, even without pixels, refuses at once.
  GcRootHandle<CountingCallback> callback(MakeGarbageCollected<CountingCallback>());
  // The same canvas is now both empty and tainted, which shows that the origin check comes before
  // the size check: the other order would answer null.
  empty->SetOriginTainted();
  BindingErrorState errors;
  empty->ToBlob(callback.Get(), Str("image/png"), -1, &errors);
  EXPECT_EQ(errors.code(), kSecurityErrorCode);
  // The loop runs to the end so that a late answer from a posted task would be caught as well.
  RunUntilIdle();
  EXPECT_EQ(callback.Get()->calls, "");
}

TEST_F(CanvasContextTest, HitRegionsComeFromTheTwoDimensionalContext) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  // Without a context there is nobody to ask, and the result keeps its null id.
  EXPECT_TRUE(CanvasHitRegionAt(*canvas, runtime_base::SubpixelPair::FromInt(2, 2)).id.IsNull());
  ContextOf(canvas, "2d");
  EXPECT_EQ(RefStringToUtf8(CanvasHitRegionAt(*canvas, runtime_base::SubpixelPair::FromInt(2, 2)).id),
            "left");
  EXPECT_TRUE(CanvasHitRegionAt(*canvas, runtime_base::SubpixelPair::FromInt(20, 2)).id.IsNull());
  CanvasElement* deep = CanvasElement::Create(*document());
  ContextOf(deep, "webgl2");
  // This context would answer left for x 2 just like the 2D one, so the null id proves that a 3D
  // context is not asked.
  EXPECT_TRUE(CanvasHitRegionAt(*deep, runtime_base::SubpixelPair::FromInt(2, 2)).id.IsNull());
}

TEST_F(CanvasContextTest, FailedBuffersLoseOnlyContextsOfSomeSize) {
  const struct {
    const char* width;
    const char* height;
    const char* calls;
  } cases[] = {{"0", "10", ""}, {"10", "0", ""}, {"40000", "10", "lose3 "}};
  for (const auto& c : cases) {
    CanvasElement* canvas = CanvasElement::Create(*document());
    RecordingContext* context = ContextOf(canvas, "2d");
    canvas->SetAttribute(AttributeName("width"), Str(c.width));
    canvas->SetAttribute(AttributeName("height"), Str(c.height));
    // Setting the attributes makes its own entries; they are dropped so that the record holds just
    // what the failed buffer caused.
    context->calls.clear();
    EXPECT_EQ(canvas->DrawingBuffer(), nullptr) << c.width << "x" << c.height;
    EXPECT_TRUE(canvas->buffer_creation_failed());
    // A failed creation is not tried again until the size changes.
    EXPECT_EQ(canvas->DrawingBuffer(), nullptr);
    // A side of zero fails quietly, while 40000 by 10 loses the context. DrawingBuffer was called
    // twice, so a single word also shows that the second call did not try again.
    EXPECT_EQ(context->calls, c.calls) << c.width << "x" << c.height;
  }
}

TEST_F(CanvasContextTest, ColourManagedContextsGetNoRecordingSurface) {
  GetCanvasRenderingSettings().recording_forced = true;
  CanvasElement* plain = CanvasElement::Create(*document());
  ContextOf(plain, "2d");
  ASSERT_NE(plain->DrawingBuffer(), nullptr);
  EXPECT_TRUE(plain->DrawingBuffer()->surface()->IsRecording());
  CanvasElement* managed = CanvasElement::Create(*document());
  // The colour codes are set before the first DrawingBuffer call, because the kind of surface is
  // settled when the buffer is created.
  ContextOf(managed, "2d")->set_color_codes(1, 0);
  ASSERT_NE(managed->DrawingBuffer(), nullptr);
  EXPECT_FALSE(managed->DrawingBuffer()->surface()->IsRecording());
  // Recording forced keeps the GPU away whatever the limits.
  GetCanvasRenderingSettings().gpu_canvases = true;
  // With gpu_canvases alone this same question is answered with true, as the external memory test
  // shows.
  EXPECT_FALSE(managed->WantsGpuBuffer(1));
}

TEST_F(CanvasContextTest, HidingThePageDropsTheCopyAndA3dBuffer) {
  CanvasElement* flat = CanvasElement::Create(*document());
  RecordingContext* flat_context = ContextOf(flat, "2d");
  CanvasElement* deep = CanvasElement::Create(*document());
  RecordingContext* deep_context = ContextOf(deep, "webgl");
  for (CanvasElement* canvas : {flat, deep}) {
    // Asking for the copy creates the drawing buffer as well, so each canvas has both to lose when
    // the page is hidden.
    ASSERT_NE(canvas->CopiedImage(kCanvasFrontBuffer, 2, 0), nullptr);
    canvas->OnPageVisibilityChanged(true);
  }
  // The 2D canvas gives up the copy but keeps its buffer, 180,000 bytes, whereas the 3D canvas
  // ends at zero.
  EXPECT_EQ(flat->reported_memory(), 4 * 45'000);
  EXPECT_NE(flat->ExistingDrawingBuffer(), nullptr);
  EXPECT_EQ(deep->ExistingDrawingBuffer(), nullptr);
  EXPECT_EQ(deep->reported_memory(), 0);
  flat_context->calls.clear();
  flat->OnPageVisibilityChanged(false);
  EXPECT_EQ(flat_context->calls, "shown ");
  // This record was not cleared, so it also shows that dropping the 3D buffer sent the context no
  // reset or other call.
  EXPECT_EQ(deep_context->calls, "hidden ");
}

TEST_F(CanvasContextTest, InteractiveFallbackFollowsTheElementKinds) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  // Returns the new element so that calls can be nested: the inner add supplies the parent of the
  // outer one. Attributes are set before the element joins the tree.
  auto add = [&](Element* parent, const char* tag,
                 std::initializer_list<std::pair<const char*, const char*>> attributes) {
    Element* element = NewElement(tag);
    for (const auto& [name, value] : attributes) element->SetAttribute(AttributeName(name), Str(value));
    BindingErrorState append_errors;
    parent->AppendChild(element, &append_errors);
    return element;
  };
  Element* plain_link = add(canvas, "a", {});
  Element* image_link = add(canvas, "a", {{"tabindex", "0"}});
  // The image sits two levels below the link, so the search for images must cover all descendants
  // and not just the children.
  add(add(image_link, "span", {}), "img", {});
  Element* one_row = add(canvas, "select", {{"size", "1"}});
  Element* one_row_option = add(one_row, "option", {});
  Element* list = add(canvas, "select", {{"multiple", ""}});
  Element* list_option = add(list, "option", {});
  Element* checkbox = add(canvas, "input", {{"type", "checkbox"}});
  Element* text = add(canvas, "input", {{"type", "text"}});
  Element* cell = add(canvas, "td", {});
  Element* focusable_div = add(canvas, "div", {{"tabindex", "-1"}});
  Element* div = add(canvas, "div", {});
  // A button that is not put under the canvas, to show that being interactive is not enough: the
  // element must be inside this canvas.
  Element* outside = NewElement("button");
  const struct {
    Element* element;
    bool fallback;
  } cases[] = {{plain_link, true},     {image_link, false},  {one_row, false},
               {one_row_option, false}, {list, true},        {list_option, true},
               {checkbox, true},       {text, false},        {cell, true},
               {focusable_div, true},  {div, false},         {outside, false},
               {canvas, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(canvas->IsInteractiveFallback(*c.element), c.fallback)
        << RefStringToUtf8(c.element->localName().string());
  }
}

// Asks for each frame, so the count shows exactly how often the canvas chose to notify.
class CountingListener final : public CanvasCaptureListener {
 public:
  bool WantsNewFrame() const override { return true; }
  void OnNewFrame(base::RefPtr<gfx2d::Image> image) override { ++frames; }
  int frames = 0;
};

TEST_F(CanvasContextTest, TaintedCanvasStopsNotifyingListeners) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  ContextOf(canvas, "2d");
  CountingListener listener;
  canvas->AddCaptureListener(&listener);
  canvas->NoteDrawnAll();
  canvas->FinishFrame();
  EXPECT_EQ(listener.frames, 1);
  // A frame with nothing drawn notifies nobody.
  canvas->FinishFrame();
  EXPECT_EQ(listener.frames, 1);
  canvas->SetOriginTainted();
  canvas->NoteDrawnAll();
  canvas->FinishFrame();
  // Tainting a second time must be harmless. Both frames after the first taint were drawn and
  // finished, so a count still at 1 means that neither was passed on.
  canvas->SetOriginTainted();
  canvas->NoteDrawnAll();
  canvas->FinishFrame();
  EXPECT_EQ(listener.frames, 1);
}

TEST_F(CanvasContextTest, AcceleratedCanvasSwitchesToSoftwareOnceAfterThreeFrames) {
  GetCanvasRenderingSettings().gpu_canvases = true;
  CanvasElement* canvas = CanvasElement::Create(*document());
  RecordingContext* context = ContextOf(canvas, "2d");
  // Set before any frame is finished, so the very first frame already counts towards the switch.
  context->suits_acceleration = false;
  int32_t multisample = 0;
  canvas->CreateDrawingBufferWithSurface(canvas->CreateGpuSurface(kCanvasNotOpaque, &multisample));
  ASSERT_TRUE(canvas->ExistingDrawingBuffer()->surface()->IsAccelerated());
  for (int frame = 1; frame <= 2; ++frame) {
    canvas->NoteDrawnAll();
    canvas->FinishFrame();
    EXPECT_FALSE(canvas->mode_switch_pending()) << frame;
  }
  canvas->NoteDrawnAll();
  canvas->FinishFrame();
  EXPECT_TRUE(canvas->mode_switch_pending());
  // The third unsuited frame asks for the switch and starts the count again from zero.
  EXPECT_EQ(canvas->frames_since_mode_switch(), 0);
  // Three further frames would reach the limit again; a counter that reads 3 instead of 0 shows
  // that no second switch was requested.
  for (int frame = 0; frame < 3; ++frame) {
    canvas->NoteDrawnAll();
    canvas->FinishFrame();
  }
  // Pending: nothing more was posted, and the counter kept counting.
  EXPECT_EQ(canvas->frames_since_mode_switch(), 3);
  RunUntilIdle();
  // The switch happens in a posted task, so the surface changes after the loop has run and not
  // inside FinishFrame.
  EXPECT_FALSE(canvas->ExistingDrawingBuffer()->surface()->IsAccelerated());
  canvas->NoteDrawnAll();
  canvas->FinishFrame();
  // The content is still unsuited, but a software buffer has nowhere to switch to, so no new
  // request is made.
  EXPECT_FALSE(canvas->mode_switch_pending());
}

TEST_F(CanvasContextTest, OpaqueCanvasPaintsBlackWithoutBufferAndItsBufferWithSource) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  canvas->SetWidth(4);
  canvas->SetHeight(4);
  CanvasContextCreationAttributes opaque;
  opaque.alpha = false;
  ASSERT_NE(canvas->GetContext(Str("2d"), opaque), nullptr);
  base::RefPtr<gfx2d::RasterSurface> target =
      gfx2d::RasterSurface::Make(gfx2d::ImageInfo::MakeN32Premul(4, 4));
  // White makes both effects visible: black where the canvas painted, white where it did not.
  target->canvas()->Clear(0xFFFFFFFF);
  canvas->Paint(target->canvas(), gfx2d::IRect::MakeWH(2, 2));
  EXPECT_EQ(target->bitmap().GetColor(1, 1), 0xFF000000u);
  // Painting was limited to the 2 by 2 square, so pixel (1, 1) turned black and pixel (3, 3) lies
  // outside it.
  EXPECT_EQ(target->bitmap().GetColor(3, 3), 0xFFFFFFFFu);
  // With a buffer the pixels replace what was there (source blending).
  ASSERT_NE(canvas->DrawingBuffer(), nullptr);
  target->canvas()->Clear(0xFFFFFFFF);
  canvas->Paint(target->canvas(), gfx2d::IRect::MakeWH(4, 4));
  // Nothing was drawn into the buffer, so its pixels are opaque black, and they replace the white
  // over the full 4 by 4 square.
  EXPECT_EQ(target->bitmap().GetColor(3, 3), 0xFF000000u);
}

}  // namespace
}  // namespace engine
