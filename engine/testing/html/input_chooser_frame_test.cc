// The parameters an input in a shown page hands a chooser: its type, range, step, language and
// box, and the data-list options it can offer (values the type parses to a number only).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/input_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class InputChooserFrameTest : public RenderedFrameTest {
 protected:
  InputElement* Input(const char* id) {
    return dynamic_cast<InputElement*>(frame_->document()->GetElementById(InternedString(id)));
  }
};

TEST_F(InputChooserFrameTest, ParametersCarryTheRangeTheStepAndTheUsableOptions) {
  ShowPage(
      "<!doctype html><div lang=fr-CA>"
      "<input id=stepped type=number min=2 max=9 step=0.5 value=3 list=l required "
      "style='position:absolute; left:10px; top:20px; width:100px; height:30px'></div>"
      "<input id=any type=number step=any>"
      "<datalist id=l><option value=4 label=four><option value=5 label=5><option value=abc>"
      "<option value=6 disabled><option value=''></datalist>");
  InputElement* stepped = Input("stepped");
  ASSERT_NE(stepped, nullptr);
  ChooserParameters parameters;
  ASSERT_TRUE(stepped->SetupDateTimeChooserParameters(&parameters));
  EXPECT_EQ(RefStringToUtf8(parameters.type), "number");
  EXPECT_EQ(parameters.minimum, 2);
  EXPECT_EQ(parameters.maximum, 9);
  EXPECT_EQ(parameters.step, 0.5);
  EXPECT_EQ(parameters.step_base, 2);
  EXPECT_EQ(parameters.double_value, 3);
  EXPECT_TRUE(parameters.required);
  EXPECT_EQ(RefStringToUtf8(parameters.locale), "fr-CA");
  EXPECT_EQ(parameters.anchor_x, 10);
  EXPECT_EQ(parameters.anchor_y, 20);
  EXPECT_GE(parameters.anchor_width, 100);
  // "abc" parses to no number, 6 is disabled and the empty value is never offered; a label equal
  // to its value is left out.
  std::vector<std::string> offered;
  for (const ChooserSuggestion& suggestion : parameters.suggestions) {
    offered.push_back(std::to_string(static_cast<int>(suggestion.value)) + ":" +
                      RefStringToUtf8(suggestion.label));
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"4:four", "5:"}));

  // Without a step the chooser steps by 1 from 0.
  ASSERT_TRUE(Input("any")->SetupDateTimeChooserParameters(&parameters));
  EXPECT_EQ(parameters.step, 1);
  EXPECT_EQ(parameters.step_base, 0);
  EXPECT_TRUE(parameters.suggestions.empty());
  EXPECT_FALSE(parameters.required);
}

}  // namespace
}  // namespace engine
