// The editing command table over laid-out pages: name lookup, the handle's gates, the selection
// commands' results at the edges of editable content, the page step, and key downs reaching the
// commands through the frame's key handling.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/events/ui_event.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/commands/selection_commands.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/editor_key_bindings.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/html/events/static_range.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// The name table is sorted under the lookup's comparison and every name finds its own id, in
// any letter case; names before, between and after the entries find nothing.
TEST(EditingCommandNameTableTest, LookupFindsEveryNameAndNothingBetween) {
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  for (size_t i = 0; i < kEditingCommandNameCount; ++i) {
    const std::string name = EditingCommandNameTable[i].name;
    SCOPED_TRACE(name);
    if (i > 0) {
      EXPECT_LT(lower(EditingCommandNameTable[i - 1].name), lower(name));
    }
    EXPECT_EQ(LookupEditingCommandId(name), EditingCommandNameTable[i].id);
    EXPECT_EQ(LookupEditingCommandId(lower(name)), EditingCommandNameTable[i].id);
    EXPECT_NE(EditingCommandRecordOf(EditingCommandNameTable[i].id), nullptr);
    // Between this entry and the next.
    EXPECT_EQ(LookupEditingCommandId(name + "!"), 0);
  }
  for (const char* unknown : {"", "A", "zzz", "MoveCharacter", "MoveCharacterForwardX"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(LookupEditingCommandId(unknown), 0);
  }
  EXPECT_EQ(EditingCommandRecordOf(0), nullptr);
}

class EditingCommandTableTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Caret(Node* node, int32_t offset) {
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = Position::Make(node, offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  int32_t ExtentOffset() {
    return Owner().DisplaySelectionAfterUpdate().extent().OffsetInContainer();
  }
};

// An unknown name's handle is neither supported nor enabled and does not run; a command without
// a selection is disabled; a script's handle is gated by is-supported as the user's is not.
TEST_F(EditingCommandTableTest, HandlesGateTheirCommands) {
  ShowTextPage("<p id=p contenteditable>ab</p>");
  EditingCommand unknown = CreateCommand(Editor(), "NoSuchCommand");
  EXPECT_EQ(unknown.record(), nullptr);
  EXPECT_EQ(unknown.frame(), nullptr);
  EXPECT_FALSE(unknown.IsEnabled(nullptr));
  EXPECT_FALSE(unknown.Execute(RefString(), nullptr));
  EXPECT_EQ(unknown.State(nullptr), kCommandStateFalse);

  EditingCommand move = CreateCommand(Editor(), "movecharacterforward");
  ASSERT_NE(move.record(), nullptr);
  Owner().Clear();
  EXPECT_FALSE(move.IsEnabled(nullptr));
  EXPECT_FALSE(move.Execute(RefString(), nullptr));
  Caret(TextOf("p"), 0);
  EXPECT_TRUE(move.IsEnabled(nullptr));
  const uint64_t runs = EditingCommandUseCount(move.record()->id);
  EXPECT_TRUE(move.Execute(RefString(), nullptr));
  EXPECT_EQ(EditingCommandUseCount(move.record()->id), runs + 1);
  EXPECT_EQ(ExtentOffset(), 1);
  // The selection commands are the user's: a script's handle is not supported, so not enabled,
  // although the user's is.
  EditingCommand scripted(move.record(), kCommandOriginScript, frame_);
  EXPECT_FALSE(scripted.IsSupported());
  EXPECT_FALSE(scripted.IsEnabled(nullptr));
  EXPECT_FALSE(scripted.Execute(RefString(), nullptr));
  // Another source is never supported.
  EditingCommand other(move.record(), 7, frame_);
  EXPECT_FALSE(other.IsEnabled(nullptr));
  EXPECT_FALSE(other.Execute(RefString(), nullptr));
  // The selection commands fire no before-input event and have no value.
  EXPECT_EQ(InputKindForCommand(move.record()->id, *frame_), 0);
  EXPECT_EQ(InputKindForCommand(6, *frame_), 25);
  EXPECT_EQ(InputKindForCommand(14, *frame_), 20);
  EXPECT_TRUE(move.Value(nullptr).IsEmpty());
}

// A recording command of a given id, for the protocol around the executors.
int g_runs = 0;
bool RecordRun(InProcessFrame&, Event*, uint32_t, const RefString&) {
  ++g_runs;
  return true;
}
bool Supported(InProcessFrame&) { return true; }
bool Disabled(InProcessFrame&, Event*, uint32_t) { return false; }
bool Enabled(InProcessFrame&, Event*, uint32_t) { return true; }
int32_t NoState(InProcessFrame&, Event*) { return kCommandStateFalse; }
EditingCommandRecord MakeRecord(uint32_t id, bool enabled, uint8_t allow_when_disabled) {
  return {id,       &RecordRun,         &Supported, enabled ? &Enabled : &Disabled,
          &NoState, &EmptyCommandValue, 0,          allow_when_disabled};
}

// A disabled command runs only with allow-when-disabled; a user command whose id has an input
// kind fires a before-input event first, whose cancel (kinds other than insertions and deletions
// only) reports true without running the command.
TEST_F(EditingCommandTableTest, ExecuteGatesAndAnnouncesUserCommands) {
  ShowTextPage("<p id=p contenteditable>ab</p>");
  Run("document.getElementById('p').focus(); window.kinds = []; window.cancel = false;"
      "addEventListener('beforeinput', e => { kinds.push(e.cancelable);"
      "  if (cancel) e.preventDefault(); });");
  Caret(TextOf("p"), 1);
  g_runs = 0;
  const EditingCommandRecord disabled = MakeRecord(45, false, 0);
  const EditingCommandRecord allowed = MakeRecord(45, false, 1);
  EXPECT_FALSE(EditingCommand(&disabled, kCommandOriginUser, frame_).Execute(RefString(), nullptr));
  EXPECT_TRUE(EditingCommand(&allowed, kCommandOriginUser, frame_).Execute(RefString(), nullptr));
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(Run("kinds.join()"), "");

  const EditingCommandRecord cut = MakeRecord(6, true, 0);
  const EditingCommandRecord forward_delete = MakeRecord(14, true, 0);
  Run("cancel = true");
  EXPECT_TRUE(EditingCommand(&cut, kCommandOriginUser, frame_).Execute(RefString(), nullptr));
  EXPECT_EQ(g_runs, 1);
  EXPECT_TRUE(
      EditingCommand(&forward_delete, kCommandOriginUser, frame_).Execute(RefString(), nullptr));
  EXPECT_EQ(g_runs, 2);
  Run("cancel = false");
  EXPECT_TRUE(EditingCommand(&cut, kCommandOriginUser, frame_).Execute(RefString(), nullptr));
  EXPECT_EQ(g_runs, 3);
  // A script's command fires nothing.
  EXPECT_TRUE(EditingCommand(&cut, kCommandOriginScript, frame_).Execute(RefString(), nullptr));
  EXPECT_EQ(g_runs, 4);
  EXPECT_EQ(Run("kinds.join()"), "true,false,true");
  // The forward deletion's target range is the character after the caret.
  const std::optional<StaticRangeList> ranges =
      TargetRangesForCommand(EditingCommand(&forward_delete, kCommandOriginUser, frame_));
  ASSERT_TRUE(ranges.has_value());
  ASSERT_EQ(ranges->size(), 1u);
  EXPECT_EQ((*ranges)[0]->start_offset(), 1);
  EXPECT_EQ((*ranges)[0]->end_offset(), 2);
}

// Each selection command hands its own alter, direction and granularity to the owner: moves
// collapse, extensions keep the base; a move that cannot go anywhere leaves the caret in place
// (the user's answer is true: the page setting that turns it into false does not exist yet).
TEST_F(EditingCommandTableTest, SelectionCommandsMoveByTheirUnit) {
  ShowTextPage(
      "<div id=e contenteditable style='width:200px'><p id=p>one two</p>"
      "<p id=q>three</p></div>");
  struct Case {
    const char* name;
    int32_t from;
    const char* shown;
  } cases[] = {
      {"MoveCharacterForward", 1, "p@2 p@2"},  {"ExtendCharacterBackward", 1, "p@1 p@0"},
      {"MoveCharacterRight", 7, "q@0 q@0"},    {"MoveWordForward", 3, "p@7 p@7"},
      {"ExtendWordRight", 0, "p@0 p@3"},       {"MoveWordBackward", 5, "p@4 p@4"},
      {"MoveLineDown", 2, "q@2 q@2"},          {"ExtendLineDown", 2, "p@2 q@2"},
      {"MoveToLineEnd", 1, "p@7 p@7"},         {"ExtendToLineStart", 5, "p@5 p@0"},
      {"MoveToParagraphEnd", 0, "p@7 p@7"},    {"MoveToDocumentEnd", 0, "q@5 q@5"},
      {"ExtendToDocumentStart", 4, "p@4 p@0"}, {"MoveParagraphForward", 1, "q@1 q@1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Caret(TextOf("p"), c.from);
    EXPECT_TRUE(ExecuteCommand(Editor(), c.name));
    const DisplaySelection& s = Owner().DisplaySelectionAfterUpdate();
    auto at = [this](const Position& p) {
      return std::string(p.ContainerNode() == TextOf("p") ? "p" : "q") + "@" +
             std::to_string(p.OffsetInContainer());
    };
    EXPECT_EQ(at(s.base()) + " " + at(s.extent()), c.shown);
  }
}

// The user entry points' own names: outside editable content the document moves given a value
// scroll the frame to the document's end or start instead of moving the selection; deleting to
// the paragraph's end into the kill ring takes the rest of the paragraph.
TEST_F(EditingCommandTableTest, EntryPointsTreatTheirOwnNamesFirst) {
  ShowTextPage("<p id=p>ab</p><div style='height:5000px'></div><p id=e contenteditable>xyz</p>");
  Caret(TextOf("p"), 1);
  RefString value;
  MakeRefString(&value, "");
  EXPECT_TRUE(ExecuteCommand(Editor(), "MoveToDocumentEnd", value));
  EXPECT_NE(Run("String(scrollY)"), "0");
  EXPECT_EQ(ExtentOffset(), 1);
  EXPECT_TRUE(ExecuteCommand(Editor(), "movetodocumentstart", value));
  EXPECT_EQ(Run("String(scrollY)"), "0");

  // Inside the paragraph the rest of it goes; at its end the character after the caret (the
  // next paragraph's first) goes instead.
  Caret(TextOf("e"), 1);
  EXPECT_TRUE(ExecuteCommand(Editor(), "DeleteToParagraphEndIntoKillRing"));
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "x");
}

// The document's command queries answer for the script source: the selection commands are the
// user's (not supported for scripts, so neither enabled nor with a value), unknown names answer
// false and the empty string, and a document that is not HTML raises InvalidStateError.
TEST_F(EditingCommandTableTest, ScriptQueriesAnswerForTheScriptSource) {
  ShowTextPage("<p id=p contenteditable>ab</p>");
  Caret(TextOf("p"), 1);
  EXPECT_EQ(Run("[document.queryCommandSupported('MoveCharacterForward'),"
                "document.queryCommandEnabled('MoveCharacterForward'),"
                "document.queryCommandState('MoveCharacterForward'),"
                "document.queryCommandIndeterm('nothing'),"
                "JSON.stringify(document.queryCommandValue('nothing'))].join()"),
            "false,false,false,false,\"\"");
  EXPECT_EQ(Run("(() => { const d = document.implementation.createDocument(null, 'x');"
                "try { d.queryCommandSupported('MoveCharacterForward'); return 'none'; }"
                "catch (e) { return e.name; } })()"),
            "InvalidStateError");
}

// The page step comes from the focused box: nothing without focus or for a box that neither
// scrolls nor is editable, the view's height for a taller box, the box's own for a shorter one,
// and at least a pixel.
TEST_F(EditingCommandTableTest, PageStepComesFromTheFocusedBox) {
  ShowTextPage(
      "<div id=plain tabindex=0 style='height:50px'>a</div>"
      "<div id=short contenteditable style='height:100px'>a</div>"
      "<div id=tall contenteditable style='height:5000px'>a</div>"
      "<div id=flat contenteditable style='height:0px'></div>");
  EXPECT_EQ(PageStepDistance(*frame_), 0);
  EXPECT_FALSE(ExecuteCommand(Editor(), "MovePageDown"));
  Run("document.getElementById(\'plain\').focus()");
  EXPECT_EQ(PageStepDistance(*frame_), 0);
  Run("document.getElementById(\'short\').focus()");
  EXPECT_EQ(PageStepDistance(*frame_), 87);
  Run("document.getElementById(\'tall\').focus()");
  const int32_t visible = VisibleContentHeight(*frame_);
  ASSERT_GT(visible, 100);
  EXPECT_EQ(PageStepDistance(*frame_),
            std::max(static_cast<int32_t>(visible * 0.875f), visible - 40));
  Run("document.getElementById(\'flat\').focus()");
  EXPECT_EQ(PageStepDistance(*frame_), 1);
}

// The key bindings: arrows move, Shift extends, Control takes the larger unit, Control with B, I
// or U toggles a style; Alt and Meta and unbound keys name nothing.
TEST(EditorKeyBindingsTest, KeysNameTheirCommands) {
  struct Case {
    const char* key;
    uint32_t modifiers;
    const char* command;
  } cases[] = {
      {"ArrowRight", 0, "MoveCharacterRight"},
      {"ArrowRight", kModifierShift, "ExtendCharacterRight"},
      {"ArrowRight", kModifierControl, "MoveWordRight"},
      {"ArrowLeft", kModifierControl | kModifierShift, "ExtendWordLeft"},
      {"ArrowDown", 0, "MoveLineDown"},
      {"Home", kModifierControl, "MoveToDocumentStart"},
      {"End", kModifierShift, "ExtendToLineEnd"},
      {"PageUp", kModifierShift, "ExtendPageUp"},
      {"PageUp", kModifierControl, nullptr},
      {"ArrowRight", kModifierAlt, nullptr},
      {"a", 0, nullptr},
      {"b", kModifierControl, "ToggleBold"},
      {"i", kModifierControl, "ToggleItalic"},
      {"u", kModifierControl, "ToggleUnderline"},
      {"b", 0, nullptr},
      {"b", kModifierControl | kModifierShift, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.modifiers));
    const char* name = EditingCommandNameForKey(c.key, c.modifiers);
    if (c.command == nullptr) {
      EXPECT_EQ(name, nullptr);
      continue;
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), c.command);
    EXPECT_NE(LookupEditingCommandId(name), 0);
  }
}

}  // namespace
}  // namespace engine
