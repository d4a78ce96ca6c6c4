// TextInputPageTest: a laid-out page test (text is 10px squares on 10px lines) whose frame has
// the editing layer's selection owner, frame editor, composition controller and document markers,
// as a page process installs them.
//
//   TEST_F(TextInputPageTest, Something) {
//     ShowTextPage("<div id=e contenteditable>ab</div>");
//     Input().SetComposition(u"x", {}, 1, 1);
//   }

#ifndef ENGINE_TESTING_TEXT_INPUT_PAGE_FIXTURE_H_
#define ENGINE_TESTING_TEXT_INPUT_PAGE_FIXTURE_H_

#include <gtest/gtest.h>

#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {

class TextInputPageTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingRecords();
    InstallFrameSelectionOwners();
    InstallFrameEditors();
    InstallFrameCompositionControllers();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallFrameCompositionControllers();
    UninstallFrameEditors();
    UninstallFrameSelectionOwners();
    UninstallEditingRecords();
  }
  CompositionController& Input() {
    CompositionController* input = CompositionController::Of(*frame_);
    EXPECT_NE(input, nullptr);
    return *input;
  }
};

}  // namespace engine

#endif  // ENGINE_TESTING_TEXT_INPUT_PAGE_FIXTURE_H_
