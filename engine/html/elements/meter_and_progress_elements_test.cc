/*
 * Checks the numbers, the gauge region and the shadow value part of meter and progress elements as
 * their attributes are parsed and changed. The fixture puts one div root into a document, and Make
 * writes a single tag into that root as markup, so the starting attributes come from the parser
 * rather than from setters. The tests then read the computed getters, or the inline width and part
 * name of the value element. Make replaces the root's content, so an element from an earlier call
 * is no longer in the tree after the next one.
 */
#include "engine/html/elements/meter_and_progress_elements.h"

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class MeterAndProgressElementsTest : public DomTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since document() is used further down to attach the root.
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{
        .style = GetStyleDomHooks(), .frame = &frames_, .html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("div");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the frame hooks are cleared and the scope ends before
    // the base fixture tears down.
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }

  // A new element of `tag` under the root with the attributes of `markup` ("min=1 max=5").
  template <typename T>
  T* Make(const char* tag, const char* attributes) {
    // The markup has no end tag; the parser closes the element at the end of the fragment.
    root_->SetInnerHtml(Str((std::string("<") + tag + " " + attributes + ">").c_str()), &errors_);
    // Null when the first child is not a T, which is why the callers assert on the result before
    // using it.
    return dynamic_cast<T*>(root_->firstChild());
  }
  // The inline width of `element` as text ("50%").
  static std::string Width(Element* element) {
    PropertySet* style = element->InlineStyle();
    // The dash tells an element without an inline style from one whose style has no width.
    if (style == nullptr) return "-";
    return Utf8(style->GetPropertyText(kPropertyWidth));
  }

  DomLog log_;
  // Holds the address of log_, and scope_ is given the address of frames_, so the three must stay
  // declared in this order.
  TestFrameHooks frames_{&log_};
  std::unique_ptr<ScopedDomServices> scope_;
  BindingErrorState errors_;
  Element* root_ = nullptr;
};

TEST_F(MeterAndProgressElementsTest, MeterNumbersAreClampedAndChooseTheirRegion) {
  // The ratio is (value - min) / (max - min). For "max=10 low=6 high=3 value=7", high is raised to
  // 6 and the optimum defaults to the middle, 5. That lies below low, so small values are best; 7
  // is above high, which gives the ratio 0.7 and the worst region.
  struct Case {
    const char* attributes;
    double min, max, value, low, high, optimum, ratio;
    int32_t region;
  } cases[] = {
      {"", 0, 1, 0, 0, 1, 0.5, 0, kGaugeRegionOptimum},
      // max below min: max is min, the ratio 0.
      {"min=5 max=2 value=3", 5, 5, 5, 5, 5, 5, 0, kGaugeRegionOptimum},
      // Values outside [min, max] are pulled in; high never below low.
      {"min=0 max=10 value=20 low=-4 high=2 optimum=50", 0, 10, 10, 0, 2, 10, 1,
       kGaugeRegionOptimum},
      {"max=10 low=6 high=3", 0, 10, 0, 6, 6, 5, 0, kGaugeRegionOptimum},
      {"max=10 low=6 high=3 value=7", 0, 10, 7, 6, 6, 5, 0.7, kGaugeRegionEvenLessGood},
      // The optimum below low: low values are best, values above high worst.
      {"max=10 low=3 high=6 optimum=1 value=8", 0, 10, 8, 3, 6, 1, 0.8, kGaugeRegionEvenLessGood},
      {"max=10 low=3 high=6 optimum=1 value=5", 0, 10, 5, 3, 6, 1, 0.5, kGaugeRegionSuboptimal},
      {"max=10 low=3 high=6 optimum=1 value=2", 0, 10, 2, 3, 6, 1, 0.2, kGaugeRegionOptimum},
      // The optimum above high: high values are best, values below low worst.
      {"max=10 low=3 high=6 optimum=9 value=1", 0, 10, 1, 3, 6, 9, 0.1, kGaugeRegionEvenLessGood},
      {"max=10 low=3 high=6 optimum=9 value=6", 0, 10, 6, 3, 6, 9, 0.6, kGaugeRegionOptimum},
      // Unparsable and non-finite numbers take the defaults.
      {"min=x max=1e999 value=+3 low=.", 0, 1, 0, 0, 1, 0.5, 0, kGaugeRegionOptimum},
  };
  for (const Case& c : cases) {
    // Names the failing row by its attributes, as every row shares the same expectations.
    SCOPED_TRACE(c.attributes);
    auto* meter = Make<MeterElement>("meter", c.attributes);
    ASSERT_NE(meter, nullptr);
    EXPECT_DOUBLE_EQ(meter->Min(), c.min);
    EXPECT_DOUBLE_EQ(meter->Max(), c.max);
    EXPECT_DOUBLE_EQ(meter->Value(), c.value);
    EXPECT_DOUBLE_EQ(meter->Low(), c.low);
    EXPECT_DOUBLE_EQ(meter->High(), c.high);
    EXPECT_DOUBLE_EQ(meter->Optimum(), c.optimum);
    EXPECT_DOUBLE_EQ(meter->ValueRatio(), c.ratio);
    EXPECT_EQ(meter->GaugeRegion(), c.region);
  }
}

// The value part's width and part name follow the attributes.
TEST_F(MeterAndProgressElementsTest, TheMeterValuePartFollowsItsAttributes) {
  // The value 1 of 4 gives 25%. The optimum 4 lies above high, so a value under low 2 falls in the
  // worst region.
  auto* meter = Make<MeterElement>("meter", "max=4 value=1 low=2 high=3 optimum=4");
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(meter->value_element(), nullptr);
  const MeterAndProgressPartNames& parts = GetMeterAndProgressPartNames();
  EXPECT_EQ(Width(meter->value_element()), "25%");
  EXPECT_TRUE(meter->value_element()->ShadowPartName() == parts.meter_even_less_good.string());
  meter->SetAttribute(AttributeName("value"), Str("4"));
  EXPECT_EQ(Width(meter->value_element()), "100%");
  EXPECT_TRUE(meter->value_element()->ShadowPartName() == parts.meter_optimum.string());
  // 2.5 lies between low 2 and high 3, next to the optimum's region but outside it.
  meter->SetAttribute(AttributeName("value"), Str("2.5"));
  EXPECT_TRUE(meter->value_element()->ShadowPartName() == parts.meter_suboptimum.string());
}

TEST_F(MeterAndProgressElementsTest, ProgressNumbersAndPosition) {
  // Without a value attribute the position is -1 and the width follows it as -100%. A value that
  // is present but unreadable counts as 0 and keeps the bar determinate. A max of zero or less, or
  // one that is not finite, falls back to 1, so 0.25 with max -3 stands at 25%.
  struct Case {
    const char* attributes;
    double max, value, position;
    bool indeterminate;
    const char* width;
  } cases[] = {
      {"", 1, 0, -1, true, "-100%"},
      {"value=5 max=2", 2, 2, 1, false, "100%"},
      {"value=0.5 max=0", 1, 0.5, 0.5, false, "50%"},
      {"value=0.25 max=-3", 1, 0.25, 0.25, false, "25%"},
      {"value=-2 max=8", 8, 0, 0, false, "0%"},
      {"value=x max=1e999", 1, 0, 0, false, "0%"},
      {"max=4", 4, 0, -1, true, "-100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto* progress = Make<ProgressElement>("progress", c.attributes);
    ASSERT_NE(progress, nullptr);
    EXPECT_DOUBLE_EQ(progress->Max(), c.max);
    EXPECT_DOUBLE_EQ(progress->Value(), c.value);
    EXPECT_DOUBLE_EQ(progress->Position(), c.position);
    EXPECT_EQ(progress->IsIndeterminate(), c.indeterminate);
    ASSERT_NE(progress->value_element(), nullptr);
    EXPECT_EQ(Width(progress->value_element()), c.width);
  }
}

// Removing the value makes the bar indeterminate again.
TEST_F(MeterAndProgressElementsTest, RemovingTheValueMakesAProgressBarIndeterminate) {
  auto* progress = Make<ProgressElement>("progress", "value=3 max=4");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(Width(progress->value_element()), "75%");
  // The result is true because the markup had set the attribute; the width below must then change
  // without any further call.
  EXPECT_TRUE(progress->RemoveAttribute(AttributeName("value")));
  EXPECT_DOUBLE_EQ(progress->Position(), -1);
  EXPECT_EQ(Width(progress->value_element()), "-100%");
}

}  // namespace
}  // namespace engine
