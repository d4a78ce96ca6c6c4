#include "engine/html/canvas/canvas_element.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_loop.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/canvas/canvas_blob_creator.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

class CountingCallback final : public BlobCallback {
 public:
  void Invoke(Blob* blob) override { calls += blob == nullptr ? "null " : "blob "; }
  std::string calls;
};

class CanvasElementTest : public DomTest {
 protected:
  CanvasElementTest() : loop_(base::TaskLoop::kTypeDefault), idle_(&loop_) {}
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  base::TaskLoop loop_;
  runtime_base::IdleTaskQueue idle_;
};

TEST_F(CanvasElementTest, SizeAttributesFallBackToTheDefaults) {
  CanvasElement* canvas = CanvasElement::Create(*document());
  const struct {
    const char* width;
    int32_t expected;
  } cases[] = {{nullptr, 300}, {"40", 40}, {" 7px", 7},         {"-3", 300},
               {"wide", 300},  {"0", 0},   {"99999999999", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width == nullptr ? "absent" : c.width);
    if (c.width != nullptr) canvas->SetAttribute(AttributeName("width"), Str(c.width));
    EXPECT_EQ(canvas->width(), c.expected);
    EXPECT_EQ(canvas->height(), 150);
  }
}

TEST_F(CanvasElementTest, TypesMapToTheirEncodersAndOthersToPng) {
  const struct {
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
  GcRootHandle<CountingCallback> callback(MakeGarbageCollected<CountingCallback>());
  CanvasElement* canvas = CanvasElement::Create(*document());
  canvas->SetOriginTainted();
  BindingErrorState tainted;
  canvas->ToBlob(callback.Get(), Str("image/png"), -1, &tainted);
  EXPECT_EQ(tainted.code(), kSecurityErrorCode);

  for (const char* width : {"0", "40000", "30000"}) {
    SCOPED_TRACE(width);
    CanvasElement* other = CanvasElement::Create(*document());
    other->SetAttribute(AttributeName("width"), Str(width));
    other->SetAttribute(AttributeName("height"), Str("30000"));
    BindingErrorState errors;
    other->ToBlob(callback.Get(), Str("image/png"), -1, &errors);
    EXPECT_FALSE(errors.HadError());
  }
  RunUntilIdle();
  EXPECT_EQ(callback.Get()->calls, "null null null ");
}

}  // namespace
}  // namespace engine
