// The typed computed style map of elements of a document shown in a test frame, styled by the
// real style layer.

#include "engine/css/cssom/computed_style_map.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/typed_calc_length.h"
#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_unparsed_value.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/style_length.h"

namespace engine {
namespace {

using runtime_base::Length;

// One line for a typed value: its kind and what it holds.
std::string Describe(TypedStyleValue* value) {
  // Null gets a word of its own, so that a missing value shows up in a comparison instead of
  // crashing the test.
  if (value == nullptr) return "null";
  switch (value->Kind()) {
    case TypedValueKind::kKeyword:
      return "keyword " + EscapeForDumpText(static_cast<TypedKeywordValue*>(value)->keyword());
    case TypedValueKind::kNumber:
      // std::to_string prints six decimals, which is why the expected texts read 1.500000 and not
      // 1.5.
      return "number " + std::to_string(static_cast<TypedNumberValue*>(value)->value());
    case TypedValueKind::kSimpleLength: {
      auto* length = static_cast<TypedSimpleLength*>(value);
      return "length " + std::to_string(length->value()) + " " +
             EscapeForDumpText(TypedUnitName(length->unit()));
    }
    default:
      // Kinds without a case of their own, such as calc lengths, are shown by the text of the
      // style value they convert to.
      return EscapeForDumpText(value->ToStyleValue()->ToText());
  }
}

// Values are joined with "; ". An empty list gives an empty string, which differs from a list
// holding a null value, shown as "null".
std::string DescribeAll(const TypedValueList& values) {
  std::string out;
  for (TypedStyleValue* value : values) out += (out.empty() ? "" : "; ") + Describe(value);
  return out;
}

TEST(TypedValueFromLengthTest, ComputedLengthTypes) {
  EXPECT_EQ(Describe(TypedValueFromLength(Length::Auto())), "keyword auto");
  EXPECT_EQ(Describe(TypedValueFromLength(Length::Percent(25))), "length 25.000000 percent");
  EXPECT_EQ(Describe(TypedValueFromLength(Length::Fixed(12.5f))), "length 12.500000 px");
  EXPECT_EQ(Describe(TypedValueFromLength(Length(7, runtime_base::LengthType::kFixed))),
            "length 7.000000 px");
  // 10 is the pixel part and 50 the percentage, as the printed text shows. The mask 9 is binary
  // 1001: two slots are present, one for each term.
  TypedStyleValue* calc = TypedValueFromLength(Length::Calculated(10, 50, false));
  ASSERT_EQ(calc->Kind(), TypedValueKind::kCalcLength);
  EXPECT_EQ(static_cast<TypedCalcLength*>(calc)->slots().present, 9u);
  EXPECT_EQ(Describe(calc), "calc(50% + 10px)");
  EXPECT_EQ(TypedValueFromLength(Length::None()), nullptr);
  EXPECT_EQ(TypedValueFromLength(Length(runtime_base::LengthType::kMinContent)), nullptr);
}

// Sets up a heap, a test frame and the real style hooks over a fake layout engine, then offers
// helpers to build styled elements and read them back. Members are initialised in the order they
// are declared, not in the order of the constructor's list, so that order is part of the setup.
class ComputedStyleMapTest : public testing::Test {
 protected:
  ComputedStyleMapTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    // The hooks and default style sheets are installed here, before SetUp creates the frame and
    // its first elements.
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  // Undoes the Install in the constructor, while the handle and the runner still exist.
  ~ComputedStyleMapTest() override { handle_.Remove(); }

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    // The document is initialised before html and body go in; the tests then append their elements
    // under body.
    document()->Initialize();
    html_ = Add(document(), "html");
    body_ = Add(html_, "body");
  }
  void TearDown() override {
    // Visits html_ itself and then its descendants in tree order, dropping the style held in each
    // element's extra data. This comes before the frames are cleared and the garbage is collected,
    // while the tree can still be walked.
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (!node->IsElementNode()) continue;
      // Extra data is optional, and an element without it holds no such style.
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    frames_.Clear();
    CollectGarbageNow();
    // Unset last, so the style engine's hooks are still installed while the collection runs.
    SetStyleResolutionEngineHooks(nullptr);
  }

  // Usable from SetUp on; before that frame_ is null.
  Document* document() const { return frame_->document; }
  Element* Add(Node* parent, const char* tag) {
    // The adopted name is a temporary that lives to the end of this statement, so it covers the
    // whole CreateElement call.
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    // A null parent leaves the element detached, which one test uses on purpose.
    if (parent != nullptr) parent->AppendChild(element, &errors_);
    return element;
  }
  // Adds a new div under body on each call, so cases in a loop do not share a style attribute.
  Element* Styled(const char* style) {
    Element* div = Add(body_, "div");
    div->SetAttributeByName(StyleText("style"), StyleText(style), &errors_);
    return div;
  }
  std::string Read(Element* element, int32_t property) {
    // Makes a new map for each read, with 0 as the second argument for the element itself, not one
    // of its pseudo-elements.
    return DescribeAll(ComputedStyleMap::Create(element, 0)->GetProperty(property));
  }

  // Holds nothing but 0. Its initialiser sets up the engine heap through a comma expression, so it
  // has to stay the first member, ahead of those that may need the heap.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeLayoutEngine layout_;
  // Holds pointers to layout_ and frames_, so it is declared after them: it is built later and
  // destroyed earlier.
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  BindingErrorState errors_;
  TestFrame* frame_ = nullptr;
  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

TEST_F(ComputedStyleMapTest, ReadsComputedLengthsAndOtherValues) {
  // top is left out on purpose: it reads as auto even though the div is positioned and has a left
  // value.
  Element* div = Styled("width: 10px; height: 50%; left: 7px; margin-top: 3px; position: relative");
  struct Case {
    int32_t property;
    const char* values;
  } cases[] = {
      {kPropertyWidth, "length 10.000000 px"},    {kPropertyHeight, "length 50.000000 percent"},
      {kPropertyLeft, "length 7.000000 px"},      {kPropertyTop, "keyword auto"},
      {kPropertyMarginTop, "length 3.000000 px"}, {kPropertyPosition, "keyword relative"},
  };
  // height stays 50 percent and is not turned into pixels, so these are computed values and not
  // measured sizes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(Read(div, c.property), c.values);
  }
}

TEST_F(ComputedStyleMapTest, LineHeightIsNormalANumberOrPixels) {
  struct Case {
    const char* style;
    const char* values;
  } cases[] = {
      {"line-height: normal", "keyword normal"},
      // A number factor is a plain number, never a percentage.
      {"line-height: 1.5", "number 1.500000"},
      {"line-height: 20px", "length 20.000000 px"},
      {"font-size: 10px; line-height: 200%", "length 20.000000 px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // In the last case the percentage is taken of the element's own font size, 200% of 10px, and
    // reads as 20px, unlike the factor 1.5, which stays a number.
    EXPECT_EQ(Read(Styled(c.style), kPropertyLineHeight), c.values);
  }
}

TEST_F(ComputedStyleMapTest, NothingWithoutAStyledNodeInAnActiveDocument) {
  Element* div = Styled("width: 10px");
  // A pseudo-element the element does not have.
  auto* before = ComputedStyleMap::Create(div, 3);
  EXPECT_EQ(before->StyledNode(), nullptr);
  EXPECT_TRUE(before->GetProperty(kPropertyWidth).empty());

  Element* detached = Add(nullptr, "div");
  detached->SetAttributeByName(StyleText("style"), StyleText("width: 10px"), &errors_);
  // A style attribute is not enough: the element was never inserted, so there is no style to read.
  EXPECT_TRUE(ComputedStyleMap::Create(detached, 0)->GetProperty(kPropertyWidth).empty());

  // A map can be made for a null element; it reads as empty.
  EXPECT_TRUE(ComputedStyleMap::Create(nullptr, 0)->GetProperty(kPropertyWidth).empty());
}

TEST_F(ComputedStyleMapTest, NamedReadsAndIteration) {
  // The div sets no color, so the color read below is the default, black.
  Element* div = Styled("width: 10px; -webkit-box-flex: 2");
  ComputedStyleMap* map = ComputedStyleMap::Create(div, 0);

  // Property names match without regard to case.
  EXPECT_EQ(Describe(map->Get(StyleText("WIDTH"), &errors_)), "length 10.000000 px");
  EXPECT_FALSE(errors_.HadError());
  // A known property whose value has no typed form of its own: its text, no error.
  EXPECT_TRUE(map->Has(StyleText("color"), &errors_));
  TypedStyleValue* color = map->Get(StyleText("color"), &errors_);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->Kind(), TypedValueKind::kUnsupported);
  EXPECT_EQ(EscapeForDumpText(color->ToText()), "rgb(0, 0, 0)");
  EXPECT_FALSE(errors_.HadError());

  // Get, Has and GetAll treat these names alike: a type error and an empty result. A custom
  // property name is refused too; those are read with GetCustomProperty.
  for (const char* name : {"--custom", "no-such-property", ""}) {
    SCOPED_TRACE(name);
    // Each of the three calls gets its own error state, so an earlier error cannot stand in for a
    // later one and errors_ stays unset for the reads that follow.
    BindingErrorState errors;
    EXPECT_EQ(map->Get(StyleText(name), &errors), nullptr);
    EXPECT_EQ(errors.code(), kTypeErrorCode);
    std::string message = EscapeForDumpText(errors.message());
    // The message has to end with the offending name. For the empty name the substring starts at
    // the very end and is empty, which substr allows.
    EXPECT_EQ(message.substr(message.size() - strlen(name)), name);
    BindingErrorState has_errors;
    EXPECT_FALSE(map->Has(StyleText(name), &has_errors));
    EXPECT_EQ(has_errors.code(), kTypeErrorCode);
    BindingErrorState all_errors;
    EXPECT_TRUE(map->GetAll(StyleText(name), &all_errors).empty());
    EXPECT_EQ(all_errors.code(), kTypeErrorCode);
  }

  // The iteration source is a copy taken when it is made.
  PropertyMapIterationSource* entries = map->CreateIterationSource();
  EXPECT_EQ(entries->size(), ResolvableProperties().size());
  EXPECT_EQ(map->PropertyNames().size(), ResolvableProperties().size());
  // Changes the style after the iteration source was made: the source must still give 10px, while
  // the map, which reads the current style, gives 20px at the end.
  div->SetAttributeByName(StyleText("style"), StyleText("width: 20px"), &errors_);
  RefString name;
  PropertyMapEntry entry;
  bool found = false;
  // The flag set in the loop proves that width was met; without it, a source that never yields
  // width would pass.
  while (entries->Next(&name, &entry)) {
    if (EscapeForDumpText(name) != "width") continue;
    found = true;
    EXPECT_EQ(DescribeAll(entry.values), "length 10.000000 px");
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(entries->position(), entries->size());
  // Calling Next again after the end keeps returning false.
  EXPECT_FALSE(entries->Next(&name, &entry));
  EXPECT_EQ(Describe(map->Get(StyleText("width"), &errors_)), "length 20.000000 px");
}

// A custom property reads as an unparsed value of its computed tokens; one not set reads as
// nothing.
TEST_F(ComputedStyleMapTest, CustomPropertiesReadAsUnparsedValues) {
  // --x has two spaces and is expected back with one. --y refers to --x and must come back with it
  // substituted, as 1px a b.
  Element* div = Styled("--x: a  b; --y: 1px var(--x)");
  ComputedStyleMap* map = ComputedStyleMap::Create(div, 0);
  map->GetProperty(kPropertyWidth);  // brings the style up to date
  TypedValueList x = map->GetCustomProperty(StyleText("--x"));
  // Asserted, not just expected, because the next line indexes the list.
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0]->Kind(), TypedValueKind::kUnparsed);
  EXPECT_EQ(EscapeForDumpText(x[0]->ToText()), "a b");
  TypedValueList y = map->GetCustomProperty(StyleText("--y"));
  ASSERT_EQ(y.size(), 1u);
  EXPECT_EQ(EscapeForDumpText(y[0]->ToText()), "1px a b");
  // A name that was never set gives an empty list; no error state is involved in this call.
  EXPECT_TRUE(map->GetCustomProperty(StyleText("--z")).empty());
}

TEST_F(ComputedStyleMapTest, AliasNamesReadTheirProperty) {
  Element* div = Styled("column-width: 30px");
  ComputedStyleMap* map = ComputedStyleMap::Create(div, 0);
  // The style is written under the standard name and read through the prefixed alias, which must
  // lead to the same property and raise no error.
  EXPECT_EQ(DescribeAll(map->GetAll(StyleText("-webkit-column-width"), &errors_)),
            "length 30.000000 px");
  EXPECT_FALSE(errors_.HadError());
}

}  // namespace
}  // namespace engine
