// What the input and text area elements tell their types and the editing layer in a shown page:
// Enter in a search field fires its search event on a task of its own, and the spell checker
// hears of a text area's replaced text and of a text field the user left.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/html/forms/test/recording_selection_owner.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class InputElementHooksFrameTest : public RenderedFrameTest {
 protected:
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
};

TEST_F(InputElementHooksFrameTest, EnterInASearchFieldFiresSearchOnALaterTask) {
  ShowPage("<form action='#'><input type=search id=q value=term><input id=t></form>");
  view_->RunFullLifecycle();
  Run("var log = []; for (const f of [q, t]) f.addEventListener('search', (e) => "
      "log.push(e.target.id + ':' + e.bubbles + ':' + e.isTrusted + ':' + f.value));"
      "document.querySelector('form').addEventListener('submit', (e) => e.preventDefault());"
      "for (const f of [q, t]) f.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'}));");
  // Not while the key is handled: on a task after it.
  EXPECT_EQ(Run("log.join()"), "");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("log.join()"), "q:true:true:term");
  // Another key asks for nothing.
  Run("q.dispatchEvent(new KeyboardEvent('keydown', {key: 'a'}))");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("log.length"), "1");
}

TEST_F(InputElementHooksFrameTest, TheSpellCheckerHearsOfReplacedTextAndLeftFields) {
  ShowPage("<textarea id=area>x</textarea><input id=field><input type=checkbox id=box>");
  view_->RunFullLifecycle();
  RecordingEditingHooks editing;
  RecordingSpellCheckController& checker = editing.spell_checker;
  Run("area.value = 'new text'");
  ASSERT_EQ(checker.notified.size(), 1u);
  EXPECT_EQ(checker.notified[0], ById("area"));
  // The same value again replaces nothing.
  Run("area.value = 'new text'");
  EXPECT_EQ(checker.notified.size(), 1u);
  // Leaving a text field ends its editing; leaving a check box ends none.
  Run("field.focus(); box.focus(); area.focus();");
  ASSERT_EQ(checker.ended.size(), 1u);
  EXPECT_EQ(checker.ended[0], ById("field"));
}

}  // namespace
}  // namespace engine
