// Script's execCommand and queryCommandEnabled on a laid-out page, the text around a range an
// input method asks for, and the detail records of document markers and composition spans.

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/markers/marker_details.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/editing/text_input/text_around_range.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_object.h"
#include "engine/testing/editing/paragraph_edit_fixture.h"

namespace engine {
namespace {

using EditingEntryPointsTest = ParagraphEditTest;

TEST_F(EditingEntryPointsTest, ExecCommandRunsTheNamedCommandOnTheSelection) {
  struct Case {
    const char* markup;
    const char* script;
    const char* result;
    const char* html;
  };
  const Case cases[] = {
      {"a|b|c", "document.execCommand('bold')", "true", "a<b>b</b>c"},
      {"a|b|c", "document.execCommand('BOLD', true)", "true", "a<b>b</b>c"},
      {"<p>a|b</p>", "document.execCommand('formatBlock', false, '<h2>')", "true", "<h2>ab</h2>"},
      {"a|b|c", "document.execCommand('createLink', false, 'https://x.example/')", "true",
       "a<a href=\"https://x.example/\">b</a>c"},
      // No such command, and a command scripts may not use: nothing happens.
      {"a|b|c", "document.execCommand('noSuchCommand')", "false", "abc"},
      {"a|b|c", "document.execCommand('ToggleBold')", "false", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.markup) + " " + c.script);
    Show(c.markup);
    EXPECT_EQ(Run("String(" + std::string(c.script) + ")"), c.result);
    EXPECT_EQ(Html(), c.html);
  }
}

// The input events of the paragraph commands name what they did.
TEST_F(EditingEntryPointsTest, ParagraphCommandsReportTheirInputTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"insertOrderedList", "insertOrderedList"},
      {"insertUnorderedList", "insertUnorderedList"},
      {"indent", "formatIndent"},
  };
  for (const auto& [command, input_type] : cases) {
    SCOPED_TRACE(command);
    Show("<p>a|b</p>");
    EXPECT_EQ(Run("(() => { const types = [];"
                  " document.body.addEventListener('input', e => types.push(e.inputType));"
                  " document.execCommand('" +
                  std::string(command) + "'); return types.join(); })()"),
              input_type);
  }
}

TEST_F(EditingEntryPointsTest, ANameThatIsNoCommandRecordsSampleZero) {
  Show("a|b|c");
  const uint64_t zero_before = ScriptCommandUseCount(0);
  EXPECT_EQ(Run("String(document.execCommand('noSuchCommand'))"), "false");
  EXPECT_EQ(ScriptCommandUseCount(0), zero_before + 1);
  const uint32_t bold = static_cast<uint32_t>(LookupEditingCommandId("bold"));
  const uint64_t bold_before = ScriptCommandUseCount(bold);
  EXPECT_EQ(Run("String(document.execCommand('bold'))"), "true");
  EXPECT_EQ(ScriptCommandUseCount(bold), bold_before + 1);
}

TEST_F(EditingEntryPointsTest, QueryCommandEnabledFollowsTheSelection) {
  Show("a|b|c");
  EXPECT_EQ(Run("String([document.queryCommandEnabled('bold'),"
                " document.queryCommandEnabled('noSuchCommand'),"
                " document.queryCommandEnabled('ToggleBold')])"),
            "true,false,false");
  // A selection outside editable content enables no editing command.
  Run("document.body.insertAdjacentHTML('beforeend', '<p id=plain>xyz</p>');"
      "getSelection().setBaseAndExtent(document.getElementById('plain').firstChild, 0,"
      " document.getElementById('plain').firstChild, 2);");
  Relayout();
  EXPECT_EQ(Run("String(document.queryCommandEnabled('bold'))"), "false");
}

TEST_F(EditingEntryPointsTest, DocumentsOtherThanHtmlRefuseCommands) {
  Show("a|b|c");
  EXPECT_EQ(
      Run("(() => { const x = document.implementation.createDocument(null, 'x');"
          " const names = [];"
          " try { x.execCommand('bold'); names.push('ran'); } catch (e) { names.push(e.name); }"
          " try { x.queryCommandEnabled('bold'); names.push('ran'); }"
          " catch (e) { names.push(e.name); }"
          " return names.join(); })()"),
      "InvalidStateError,InvalidStateError");
  EXPECT_EQ(Html(), "abc");
}

TEST_F(EditingEntryPointsTest, ACommandRunFromAnotherCommandsEventsOnlyWarns) {
  Show("a|b|c");
  const size_t warnings_before = [&] {
    size_t count = 0;
    for (const ConsoleMessage& message : frame_->window()->console_messages()) {
      if (message.level == kConsoleLevelWarning) ++count;
    }
    return count;
  }();
  EXPECT_EQ(
      Run("(() => { const e = document.getElementById('e'); const inner = [];"
          " const nested = () => inner.push(document.execCommand('italic'));"
          " e.addEventListener('input', nested);"
          " e.addEventListener('DOMSubtreeModified', nested);"
          " const outer = document.execCommand('bold');"
          " e.removeEventListener('input', nested);"
          " e.removeEventListener('DOMSubtreeModified', nested);"
          " return outer + ':' + (inner.length > 0 && inner.every((r) => r === false)); })()"),
      "true:true");
  EXPECT_EQ(Html(), "a<b>b</b>c");
  std::vector<std::string> warnings;
  for (const ConsoleMessage& message : frame_->window()->console_messages()) {
    if (message.level == kConsoleLevelWarning) warnings.push_back(message.text);
  }
  ASSERT_GT(warnings.size(), warnings_before);
  EXPECT_NE(warnings.back().find("another command was running"), std::string::npos);
  // Once the command has finished, a new one runs.
  Run("getSelection().selectAllChildren(document.getElementById('e'))");
  EXPECT_EQ(Run("String(document.execCommand('italic'))"), "true");
}

// One nested call gives exactly one warning, whatever command it names, and the outer command
// still runs.
TEST_F(EditingEntryPointsTest, EachNestedExecCommandWarnsOnce) {
  for (const char* nested : {"italic", "noSuchCommand", "insertText"}) {
    SCOPED_TRACE(nested);
    Show("a|b|c");
    auto warnings = [&] {
      size_t count = 0;
      for (const ConsoleMessage& message : frame_->window()->console_messages()) {
        if (message.level == kConsoleLevelWarning && message.source == kConsoleSourceScript) {
          ++count;
        }
      }
      return count;
    };
    const size_t before = warnings();
    EXPECT_EQ(Run("(() => { const e = document.getElementById('e'); let inner = null;"
                  " const once = () => {"
                  "   e.removeEventListener('input', once);"
                  "   inner = document.execCommand('" +
                  std::string(nested) +
                  "', false, 'x'); };"
                  " e.addEventListener('input', once);"
                  " return document.execCommand('bold') + ':' + inner; })()"),
              "true:false");
    EXPECT_EQ(warnings(), before + 1);
    EXPECT_EQ(Html(), "a<b>b</b>c");
  }
}

// The text around a range in "abcdefgh", the range given by its two offsets.
TEST_F(EditingEntryPointsTest, TextAroundARangeTakesHalfBeforeAndTheRestAfter) {
  struct Case {
    uint32_t start;
    uint32_t end;
    uint32_t max_length;
    const char* text;
    int64_t start_offset;
    int64_t end_offset;
  };
  const Case cases[] = {
      {4, 4, 5, "cdefg", 2, 2},  // 2 back, 3 forward
      {4, 4, 4, "cdef", 2, 2},
      {3, 5, 4, "bcdefg", 2, 4},  // the range's own text besides
      // The start of the text limits the backward part (the root's block gives a newline).
      {1, 1, 6, "\nabcd", 2, 2},
      {6, 6, 10, "bcdefgh", 5, 5},
      // At the end of the text the part before the range is still given.
      {8, 8, 5, "gh", 2, 2},
      {6, 8, 4, "efgh", 2, 4},
  };
  Show("<p id=p>abcdefgh</p>");
  Node* text = ById("p")->firstChild();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + " max " +
                 std::to_string(c.max_length));
    Range* range = Range::CreateWithBoundaries(document(), text, c.start, text, c.end);
    TextAroundRange around;
    around.Compute(range, c.max_length);
    ASSERT_NE(around.range(), nullptr);
    EXPECT_EQ(RefStringToUtf8(around.Content()), c.text);
    EXPECT_EQ(around.start_offset(), c.start_offset);
    EXPECT_EQ(around.end_offset(), c.end_offset);
  }
}

TEST_F(EditingEntryPointsTest, NoTextAroundARangeGivesAnEmptyRecord) {
  Show("");
  Run("document.body.textContent = ''");
  Relayout();
  Element* body = document()->FirstBodyElement();
  TextAroundRange around;
  around.Compute(Range::CreateWithBoundaries(document(), body, 0, body, 0), 10);
  EXPECT_EQ(around.range(), nullptr);
  EXPECT_TRUE(around.Content().IsNull());
  EXPECT_EQ(around.start_offset(), 0);
  around.Compute(nullptr, 10);
  EXPECT_EQ(around.range(), nullptr);
}

TEST(CompositionSpanTest, EmptyAndInvertedSpansCoverOneCharacter) {
  struct Case {
    uint32_t start, end, want_start, want_end;
  };
  const Case cases[] = {
      {7, 3, 7, 8},
      {2, 2, 2, 3},
      {1, 5, 1, 5},
      {0xFFFFFFFFu, 0, 0xFFFFFFFEu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    const CompositionSpan span = CompositionSpan::Construct(c.start, c.end, 0xFF000000u, 1, 0x80);
    EXPECT_EQ(span.start, c.want_start) << c.start << "," << c.end;
    EXPECT_EQ(span.end, c.want_end) << c.start << "," << c.end;
    EXPECT_EQ(span.underline_color, 0xFF000000u);
    EXPECT_EQ(span.thick, 1);
    EXPECT_EQ(span.background_color, 0x80u);
  }
}

TEST_F(EditingEntryPointsTest, MarkerDetailsRecords) {
  MatchMarkerDetails* active = MatchMarkerDetails::Get(1);
  MatchMarkerDetails* other = MatchMarkerDetails::Get(0);
  ASSERT_NE(active, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(active, other);
  EXPECT_TRUE(active->active());
  EXPECT_FALSE(other->active());
  EXPECT_EQ(MatchMarkerDetails::Get(1), active);
  EXPECT_EQ(MatchMarkerDetails::Get(7), other);

  RefString note;
  MakeRefString(&note, "did you mean");
  EXPECT_EQ(RefStringToUtf8(MarkerDescription(MarkerTextDetails::Create(note))), "did you mean");
  CompositionMarkDetails* look = CompositionMarkDetails::Create(0xFF000000u, 1, 0x12345678u);
  EXPECT_EQ(look->underline_colour(), 0xFF000000u);
  EXPECT_EQ(look->thick(), 1u);
  EXPECT_EQ(look->background_colour(), 0x12345678u);
  EXPECT_TRUE(MarkerDescription(look).IsEmpty());
  EXPECT_FALSE(MarkerDescription(look).IsNull());
  EXPECT_TRUE(MarkerDescription(active).IsEmpty());
  EXPECT_TRUE(MarkerDescription(nullptr).IsEmpty());
}

}  // namespace
}  // namespace engine
