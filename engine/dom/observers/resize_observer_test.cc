// Resize observers over targets whose sizes the test sets: vector-graphics elements that report a
// bounding box (no layout is needed for them), and plain elements, which have no box here and so
// report 0 x 0. The frame's passes are driven by hand as the frame view runs them.

#include "engine/dom/observers/resize_observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/resize_observer_registry.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

// A graphics element whose bounding box the test sets.
class BoxedGraphicsElement final : public SvgElement {
 public:
  BoxedGraphicsElement(QualifiedName* tag, Document* document) : SvgElement(tag, document) {}
  bool IsGraphicsElement() const override { return true; }
  FloatRect GraphicsBoundingBox() const override { return box; }
  FloatRect box;
};

// Logs each delivery as "name: label WxH@x,y, ..." with the labels the test gave the targets.
class LoggingCallback final : public ResizeObserverCallback {
  KILN_GC_MIXIN(LoggingCallback)

 public:
  LoggingCallback(std::string name, DomLog* log, std::function<std::string(Element*)> label)
      : name_(std::move(name)), log_(log), label_(std::move(label)) {}
  void Trace(GcTracer*) const {}

  void Invoke(const GcHeapVector<ResizeObserverEntry*>& entries,
              ResizeObserver& observer) override {
    // Entries and their targets stay alive through a collection the callback causes.
    if (collect_first) CollectGarbageNow();
    std::string line = name_ + ":";
    auto& list = const_cast<GcHeapVector<ResizeObserverEntry*>&>(entries);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const DomRectReadOnly* rect = list.At(i)->content_rect();
      line += " " + label_(list.At(i)->target()) + " " + Number(rect->width()) + "x" +
              Number(rect->height()) + "@" + Number(rect->x()) + "," + Number(rect->y());
    }
    log_->push_back(line);
    if (on_invoke) on_invoke(observer);
  }

  std::function<void(ResizeObserver&)> on_invoke;
  bool collect_first = false;

 private:
  static std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  std::string name_;
  DomLog* log_;
  std::function<std::string(Element*)> label_;
};

class ResizeObserverTest : public DomTest {
 protected:
  void TearDown() override {
    observers_.clear();
    targets_.clear();
    DomTest::TearDown();
  }

  // A graphics element labelled `label` of `width` x `height` px, appended to `parent`.
  BoxedGraphicsElement* Graphics(const char* label, Node* parent, float width, float height) {
    auto* element = MakeGarbageCollected<BoxedGraphicsElement>(tag_.get(), document());
    element->box = {0, 0, width, height};
    labels_.emplace_back(element, label);
    targets_.emplace_back(element);
    if (parent != nullptr) parent->AppendChild(element, &errors_);
    return element;
  }
  std::string Label(Element* element) const {
    for (const auto& [e, label] : labels_) {
      if (e == element) return label;
    }
    return "?";
  }
  ResizeObserver* NewObserver(const std::string& name, LoggingCallback** callback_out = nullptr) {
    auto* callback = MakeGarbageCollected<LoggingCallback>(
        name, &log_, [this](Element* element) { return Label(element); });
    if (callback_out != nullptr) *callback_out = callback;
    ResizeObserver* observer = ResizeObserver::Create(callback, document());
    observers_.emplace_back(observer);
    return observer;
  }
  ResizeObserverRegistry* registry() const { return document()->resize_observer_registry(); }

  // One frame's passes, as the frame view runs them: the depths of the passes that delivered,
  // then "skipped" when observations were left over (and were cleared).
  std::string RunPasses() {
    std::string depths;
    uint64_t depth = 0;
    for (;;) {
      registry()->NoteSizeChanges();
      depth = registry()->Gather(depth);
      if (depth == kResizeObserverDepthBottom) break;
      depths += (depths.empty() ? "" : " ") + std::to_string(depth);
      registry()->Deliver();
    }
    if (registry()->HasSkipped()) {
      registry()->ClearObservations();
      depths += " skipped";
    }
    return depths;
  }
  std::string TakeLog() {
    std::string text;
    for (const std::string& line : log_) text += (text.empty() ? "" : " | ") + line;
    log_.clear();
    return text;
  }

  QualifiedNameRef tag_ = QualifiedNameRef::Adopt(HtmlTagName("rect"));
  DomLog log_;
  std::vector<std::pair<Element*, std::string>> labels_;
  std::vector<GcRootHandle<ResizeObserver>> observers_;
  std::vector<GcRootHandle<Element>> targets_;
};

TEST_F(ResizeObserverTest, TargetSizesComeFromBoundingBoxesAndSaturate) {
  struct Case {
    const char* what;
    float width, height;
    int32_t raw_width, raw_height;
  } cases[] = {
      {"whole and fractional pixels", 10.5f, 3, 672, 192},
      {"wider than any length", 1e9f, 1, SubpixelLength::kMax, 64},
      {"negative beyond any length", -1e9f, 0, SubpixelLength::kMin, 0},
  };
  BoxedGraphicsElement* target = Graphics("g", nullptr, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target->box = {0, 0, c.width, c.height};
    SubpixelSize size = ResizeObservation::ComputeTargetSize(target);
    EXPECT_EQ(size.width().Raw(), c.raw_width);
    EXPECT_EQ(size.height().Raw(), c.raw_height);
  }
  // No target, or an element without a box: nothing to measure.
  EXPECT_EQ(ResizeObservation::ComputeTargetSize(nullptr), SubpixelSize());
  EXPECT_EQ(ResizeObservation::ComputeTargetSize(NewElement("div")), SubpixelSize());
}

TEST_F(ResizeObserverTest, AZeroSizedTargetWaitsUntilItsSizeChanges) {
  ResizeObserver* observer = NewObserver("o");
  BoxedGraphicsElement* empty = Graphics("empty", document(), 0, 0);
  BoxedGraphicsElement* sized = Graphics("sized", document(), 20, 10);
  Element* boxless = NewElement("div");
  document()->AppendChild(boxless, &errors_);
  observer->Observe(empty);
  observer->Observe(sized);
  observer->Observe(sized);  // the same element again: still one observation
  observer->Observe(boxless);
  EXPECT_EQ(observer->observation_count(), 3u);
  EXPECT_EQ(RunPasses(), "1");
  // Graphics elements report their box at the origin.
  EXPECT_EQ(TakeLog(), "o: sized 20x10@0,0");
  // Nothing changed: no pass delivers, and nothing is skipped.
  EXPECT_EQ(RunPasses(), "");
  EXPECT_FALSE(observer->skipped());
  empty->box = {0, 0, 5, 5};
  sized->box = {0, 0, 20, 11};
  EXPECT_EQ(RunPasses(), "1");
  EXPECT_EQ(TakeLog(), "o: empty 5x5@0,0 sized 20x11@0,0");
  // Back to 0 x 0 is a change too.
  empty->box = {};
  EXPECT_EQ(RunPasses(), "1");
  EXPECT_EQ(TakeLog(), "o: empty 0x0@0,0");
}

TEST_F(ResizeObserverTest, PassesGoDeeperAndShallowerChangesAreLeftForTheLoopError) {
  BoxedGraphicsElement* outer = Graphics("outer", document(), 100, 100);
  BoxedGraphicsElement* inner = Graphics("inner", outer, 50, 50);
  BoxedGraphicsElement* deepest = Graphics("deepest", inner, 10, 10);
  LoggingCallback* callback = nullptr;
  ResizeObserver* observer = NewObserver("o", &callback);
  observer->Observe(deepest);
  observer->Observe(outer);
  // The first pass takes every change (deeper than 0); its callback grows the inner element, the
  // outer one and the deepest one: only what lies deeper than 1 (the outer element's depth) is
  // taken by the next pass.
  int calls = 0;
  callback->on_invoke = [&](ResizeObserver& self) {
    if (++calls > 1) return;
    self.Observe(inner);
    inner->box = {0, 0, 60, 60};
    outer->box = {0, 0, 110, 110};
    deepest->box = {0, 0, 12, 12};
  };
  EXPECT_EQ(RunPasses(), "1 2 skipped");
  EXPECT_EQ(TakeLog(),
            "o: deepest 10x10@0,0 outer 100x100@0,0 | o: deepest 12x12@0,0 inner 60x60@0,0");
  // After the loop error nothing is left gathered or skipped; the outer change comes next frame.
  EXPECT_EQ(observer->active_count(), 0u);
  EXPECT_FALSE(observer->skipped());
  EXPECT_EQ(RunPasses(), "1");
  EXPECT_EQ(TakeLog(), "o: outer 110x110@0,0");
}

TEST_F(ResizeObserverTest, AnObservationSkippedInAPassKeepsTheObserverChanged) {
  BoxedGraphicsElement* shallow = Graphics("shallow", document(), 1, 1);
  BoxedGraphicsElement* deep = Graphics("deep", shallow, 2, 2);
  ResizeObserver* observer = NewObserver("o");
  observer->Observe(shallow);
  observer->Observe(deep);
  registry()->NoteSizeChanges();
  EXPECT_EQ(registry()->Gather(1), 2u);
  EXPECT_TRUE(observer->skipped());
  registry()->Deliver();
  EXPECT_EQ(TakeLog(), "o: deep 2x2@0,0");
  EXPECT_TRUE(observer->element_size_changed());
  EXPECT_TRUE(registry()->observers_changed());
  // With the registry's flag clear no observer is asked at all.
  registry()->set_observers_changed(false);
  EXPECT_EQ(registry()->Gather(0), kResizeObserverDepthBottom);
  EXPECT_EQ(observer->active_count(), 0u);
}

TEST_F(ResizeObserverTest, DepthStartsAgainInsideAShadowTree) {
  BoxedGraphicsElement* a = Graphics("a", document(), 1, 1);
  BoxedGraphicsElement* b = Graphics("b", a, 1, 1);
  Element* host = NewElement("div");
  b->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  BoxedGraphicsElement* top = Graphics("top", root, 1, 1);
  BoxedGraphicsElement* below = Graphics("below", top, 1, 1);
  ResizeObserver* observer = NewObserver("o");
  for (Element* target : {static_cast<Element*>(below), static_cast<Element*>(b)}) {
    observer->Observe(target);
  }
  // The host is at depth 3; inside its tree the element below the top one is at depth 2.
  EXPECT_EQ(registry()->Gather(0), 2u);
  registry()->ClearObservations();
  auto depth_of = [&](Element* target) {
    ResizeObservation observation(target, observer);
    return observation.TargetDepth();
  };
  EXPECT_EQ(depth_of(host), 3u);
  EXPECT_EQ(depth_of(below), 2u);
  EXPECT_EQ(depth_of(NewElement("p")), 1u);
}

TEST_F(ResizeObserverTest, TargetsDeeperThanTheBottomDepthAreStillDelivered) {
  Node* parent = document();
  for (int i = 0; i < 4100; ++i) {
    Element* element = NewElement("div");
    parent->AppendChild(element, &errors_);
    parent = element;
  }
  LoggingCallback* callback = nullptr;
  ResizeObserver* observer = NewObserver("o", &callback);
  callback->collect_first = true;
  BoxedGraphicsElement* deep = Graphics("deep", parent, 2, 3);
  observer->Observe(deep);
  EXPECT_EQ(RunPasses(), "4095");
  EXPECT_EQ(TakeLog(), "o: deep 2x3@0,0");
  // Nothing stays gathered for the next frame.
  EXPECT_EQ(observer->active_count(), 0u);
  EXPECT_EQ(RunPasses(), "");
}

TEST_F(ResizeObserverTest, ObserversMadeDuringADeliveryWaitForTheNextPass) {
  BoxedGraphicsElement* target = Graphics("t", document(), 4, 4);
  LoggingCallback* callback = nullptr;
  ResizeObserver* first = NewObserver("first", &callback);
  first->Observe(target);
  callback->on_invoke = [&](ResizeObserver&) {
    if (observers_.size() > 1) return;
    NewObserver("late")->Observe(target);
  };
  // The late observer's observation is deeper than nothing, but the pass that made it delivers
  // only the observers it copied; the next gathering (deeper than 1) cannot take it.
  EXPECT_EQ(RunPasses(), "1 skipped");
  EXPECT_EQ(TakeLog(), "first: t 4x4@0,0");
  EXPECT_EQ(RunPasses(), "1");
  EXPECT_EQ(TakeLog(), "late: t 4x4@0,0");
}

TEST_F(ResizeObserverTest, UnobserveAndDisconnectForgetTargets) {
  BoxedGraphicsElement* a = Graphics("a", document(), 3, 3);
  BoxedGraphicsElement* b = Graphics("b", document(), 4, 4);
  ResizeObserver* observer = NewObserver("o");
  observer->Observe(a);
  observer->Observe(b);
  observer->Unobserve(a);
  observer->Unobserve(NewElement("p"));  // never observed: nothing
  EXPECT_FALSE(a->ResizeObservers()->Contains(observer));
  EXPECT_EQ(RunPasses(), "1");
  EXPECT_EQ(TakeLog(), "o: b 4x4@0,0");
  observer->Disconnect();
  EXPECT_EQ(observer->observation_count(), 0u);
  EXPECT_EQ(b->ResizeObservers()->size(), 0u);
  b->box = {0, 0, 5, 5};
  EXPECT_EQ(RunPasses(), "");
  // Observing again starts afresh: the size is reported though it was reported before.
  b->box = {0, 0, 4, 4};
  observer->Observe(b);
  EXPECT_EQ(RunPasses(), "1");
  EXPECT_EQ(TakeLog(), "o: b 4x4@0,0");
}

TEST_F(ResizeObserverTest, ObserversKeepNoTargetAliveAndTheRegistryKeepsNoObserver) {
  ResizeObserver* observer = NewObserver("o");
  {
    auto* target = MakeGarbageCollected<BoxedGraphicsElement>(tag_.get(), document());
    target->box = {0, 0, 1, 1};
    observer->Observe(target);
  }
  EXPECT_EQ(observer->observation_count(), 1u);
  CollectGarbageNow();
  EXPECT_EQ(observer->observation_count(), 0u);
  EXPECT_EQ(RunPasses(), "");
  // An observer nothing refers to leaves the registry.
  EXPECT_EQ(registry()->observer_count(), 1u);
  observers_.clear();
  CollectGarbageNow();
  EXPECT_EQ(registry()->observer_count(), 0u);
}

}  // namespace
}  // namespace engine
