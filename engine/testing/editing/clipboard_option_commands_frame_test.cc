// The clipboard and option commands of the command table on a laid-out page: the script access
// gates of copy, cut and paste (page settings, the process's permission and the embedder's
// editor client), the clipboard events the commands fire, paste as plain text, the style-with-CSS
// and paragraph separator options, ignore spelling and the clipboard key bindings.

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "engine/dom/events/ui_event.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/editor/clipboard_option_commands.h"
#include "engine/editing/editor/default_paragraph.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/editor_key_bindings.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/frame/editor_client.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/ref_string.h"
#include "engine/testing/editing/paragraph_edit_fixture.h"
#include "runtime_base/ui/clipboard.h"

namespace engine {
namespace {

// An editor client that answers as it is told, or passes the engine's default on.
class FixedEditorClient final : public EditorClient {
 public:
  enum Answer { kDefault, kAllow, kDeny };
  Answer answer = kDefault;
  int32_t asked = 0;

  bool MayScriptCopyOrCut(InProcessFrame&, bool default_answer) override {
    return Decide(default_answer);
  }
  bool MayScriptPaste(InProcessFrame&, bool default_answer) override {
    return Decide(default_answer);
  }

 private:
  bool Decide(bool default_answer) {
    ++asked;
    return answer == kDefault ? default_answer : answer == kAllow;
  }
};

class ClipboardOptionCommandsTest : public ParagraphEditTest {
 protected:
  void TearDown() override {
    SetProcessClipboardPermission(false);
    if (frame_ != nullptr && frame_->page() != nullptr) frame_->page()->set_editor_client(nullptr);
    ParagraphEditTest::TearDown();
  }
  PageSettings& Settings() { return *frame_->GetSettings(); }
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  bool RunUserCommand(const char* name, const char* value = "") {
    RefString text;
    MakeRefString(&text, value);
    return CreateCommand(Editor(), name).Execute(text, nullptr);
  }
  static std::string ClipboardText() {
    std::u16string text;
    runtime_base::Clipboard::ReadText(runtime_base::kClipboardBufferStandard, &text);
    return std::string(text.begin(), text.end());
  }
  static void SetClipboard(const std::u16string& text, const std::u16string& markup = u"") {
    runtime_base::Clipboard::Clear(runtime_base::kClipboardBufferStandard);
    runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
    if (!markup.empty()) writer.WriteHtml(markup, std::string());
    writer.WriteText(text);
  }
  // Records the clipboard events the editable root hears, as "type:text/plain data" for paste.
  void ListenForClipboardEvents() {
    Run("window.heard = []; const e = document.getElementById('e');"
        "for (const type of ['beforecopy', 'copy', 'beforecut', 'cut', 'paste'])"
        "  e.addEventListener(type, (event) => heard.push(type + (type == 'paste' ?"
        "      ':' + event.clipboardData.getData('text/plain') : '')));");
  }
  std::string Heard() { return Run("heard.join()"); }
};

// A script's copy runs only when the page's setting or the process's permission gives the
// default and the editor client keeps it, or when the client allows it anyway; a refused copy
// fires no event and leaves the clipboard as it was.
TEST_F(ClipboardOptionCommandsTest, ScriptCopyFollowsTheSettingsThePermissionAndTheClient) {
  FixedEditorClient client;
  struct Case {
    bool setting;
    bool permission;
    FixedEditorClient::Answer answer;
    bool allowed;
  };
  const Case cases[] = {
      {false, false, FixedEditorClient::kDefault, false},
      {false, false, FixedEditorClient::kAllow, true},
      {true, false, FixedEditorClient::kDefault, true},
      {false, true, FixedEditorClient::kDefault, true},
      {true, true, FixedEditorClient::kDeny, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + std::to_string(c.permission) +
                 std::to_string(c.answer));
    Show("a|bc|d");
    frame_->page()->set_editor_client(&client);
    Settings().SetScriptCopyCutAllowed(c.setting);
    SetProcessClipboardPermission(c.permission);
    client.answer = c.answer;
    EXPECT_EQ(CopyCutAllowedForSource(*frame_, kCommandOriginScript), c.allowed);
    EXPECT_TRUE(CopyCutAllowedForSource(*frame_, kCommandOriginUser));
    SetClipboard(u"before");
    ListenForClipboardEvents();
    EXPECT_EQ(Run("String(document.execCommand('copy'))"), c.allowed ? "true" : "false");
    EXPECT_EQ(Heard(), c.allowed ? "beforecopy,copy" : "");
    EXPECT_EQ(ClipboardText(), c.allowed ? "bc" : "before");
  }
}

// The user's copy and cut pass the gate with every setting off and never ask the client.
TEST_F(ClipboardOptionCommandsTest, TheUsersCopyAndCutAlwaysRun) {
  FixedEditorClient client;
  client.answer = FixedEditorClient::kDeny;
  Show("a|bc|d");
  frame_->page()->set_editor_client(&client);
  SetClipboard(u"before");
  EXPECT_TRUE(RunUserCommand("Copy"));
  EXPECT_EQ(ClipboardText(), "bc");
  EXPECT_EQ(Html(), "abcd");
  Show("a|bc|d");
  SetClipboard(u"before");
  EXPECT_TRUE(RunUserCommand("Cut"));
  EXPECT_EQ(ClipboardText(), "bc");
  EXPECT_EQ(Html(), "ad");
  EXPECT_EQ(client.asked, 0);
  // A script's cut with the same client is refused and removes nothing.
  Show("a|bc|d");
  EXPECT_EQ(Run("String(document.execCommand('cut'))"), "false");
  EXPECT_EQ(Html(), "abcd");
}

// A script's paste needs both the clipboard-read and the paste setting (or the client's leave);
// the paste event carries the clipboard's text.
TEST_F(ClipboardOptionCommandsTest, ScriptPasteNeedsBothSettingsOrTheClient) {
  FixedEditorClient client;
  struct Case {
    bool read;
    bool paste;
    FixedEditorClient::Answer answer;
    bool allowed;
  };
  const Case cases[] = {
      {false, false, FixedEditorClient::kDefault, false},
      {true, false, FixedEditorClient::kDefault, false},
      {false, true, FixedEditorClient::kDefault, false},
      {true, true, FixedEditorClient::kDefault, true},
      {true, true, FixedEditorClient::kDeny, false},
      {false, false, FixedEditorClient::kAllow, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.read) + std::to_string(c.paste) + std::to_string(c.answer));
    Show("a|b");
    frame_->page()->set_editor_client(&client);
    Settings().SetScriptClipboardReadAllowed(c.read);
    Settings().SetScriptPasteAllowed(c.paste);
    // The copy permission of the process says nothing about pasting.
    SetProcessClipboardPermission(true);
    client.answer = c.answer;
    EXPECT_EQ(PasteAllowedForSource(*frame_, kCommandOriginScript), c.allowed);
    SetClipboard(u"XY");
    ListenForClipboardEvents();
    EXPECT_EQ(Run("String(document.execCommand('paste'))"), c.allowed ? "true" : "false");
    EXPECT_EQ(Heard(), c.allowed ? "paste:XY" : "");
    EXPECT_EQ(Html(), c.allowed ? "aXYb" : "ab");
  }
}

// A page that cancels the before-copy (before-cut) event enables the command with nothing
// selected, so that its copy handler can supply the data.
TEST_F(ClipboardOptionCommandsTest, ACancelledBeforeCopyEnablesTheCommand) {
  Show("ab|");
  EXPECT_FALSE(CreateCommand(Editor(), "Copy").IsEnabled(nullptr));
  EXPECT_FALSE(CreateCommand(Editor(), "Cut").IsEnabled(nullptr));
  Run("for (const type of ['beforecopy', 'beforecut'])"
      "  document.getElementById('e').addEventListener(type, (e) => e.preventDefault());");
  EXPECT_TRUE(CreateCommand(Editor(), "Copy").IsEnabled(nullptr));
  EXPECT_TRUE(CreateCommand(Editor(), "Cut").IsEnabled(nullptr));
  // The script gate still comes first.
  EXPECT_EQ(Run("String(document.queryCommandEnabled('copy'))"), "false");
  Settings().SetScriptCopyCutAllowed(true);
  EXPECT_EQ(Run("String(document.queryCommandEnabled('copy'))"), "true");
}

// Paste as plain text takes only the clipboard's text, and nothing when the page cancels the
// paste event; scripts may not run it. Pasting the selection buffer needs an editing behaviour
// above 1.
TEST_F(ClipboardOptionCommandsTest, PasteAsPlainTextAndTheSelectionBuffer) {
  Show("a|b");
  SetClipboard(u"XY", u"<b>XY</b>");
  EXPECT_TRUE(RunUserCommand("PasteAsPlainText"));
  EXPECT_EQ(Html(), "aXYb");
  Show("a|b");
  Run("document.getElementById('e').addEventListener('paste', (e) => e.preventDefault())");
  EXPECT_TRUE(RunUserCommand("PasteAsPlainText"));
  EXPECT_EQ(Html(), "ab");
  Show("a|b");
  Settings().SetScriptClipboardReadAllowed(true);
  Settings().SetScriptPasteAllowed(true);
  EXPECT_EQ(Run("String(document.execCommand('pasteAsPlainText'))"), "false");
  EXPECT_FALSE(RunUserCommand("PasteSelectionBuffer"));
  EXPECT_EQ(Html(), "ab");
  EXPECT_EQ(CurrentClipboardBuffer(), runtime_base::kClipboardBufferStandard);
}

TEST_F(ClipboardOptionCommandsTest, DefaultParagraphSeparatorTakesDivAndPInAnyCase) {
  struct Case {
    const char* value;
    const char* result;
  };
  // Each starts from a division separator.
  const Case cases[] = {
      {"P", "p"}, {"p", "p"}, {"div", "div"}, {"DIV", "div"}, {"h1", "div"}, {"", "div"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Show("ab|");
    Editor().set_default_paragraph_separator(kDivisionParagraphSeparator);
    EXPECT_EQ(Run("String(document.execCommand('defaultParagraphSeparator', false, '" +
                  std::string(c.value) + "'))"),
              "true");
    EXPECT_EQ(Run("document.queryCommandValue('defaultParagraphSeparator')"), c.result);
  }
  // The separator a new paragraph is made of.
  Show("ab|");
  Run("document.execCommand('defaultParagraphSeparator', false, 'P');"
      "document.execCommand('insertParagraph')");
  EXPECT_NE(Html().find("<p>"), std::string::npos) << Html();
  // A separator of no known kind reads as no value.
  Editor().set_default_paragraph_separator(7);
  EXPECT_EQ(Run("String(document.queryCommandValue('defaultParagraphSeparator'))"), "");
}

TEST_F(ClipboardOptionCommandsTest, StyleWithCssIsClearedOnlyByFalse) {
  struct Case {
    const char* value;
    bool style_with_css;
  };
  const Case cases[] = {
      {"FALSE", false}, {"false", false}, {"fAlSe", false},
      {"", true},       {"true", true},   {"no", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Show("ab|");
    const std::string value = std::string("'") + c.value + "'";
    Editor().set_style_with_css(!c.style_with_css);
    EXPECT_EQ(Run("String(document.execCommand('styleWithCSS', false, " + value + "))"), "true");
    EXPECT_EQ(Editor().style_with_css(), c.style_with_css);
    EXPECT_EQ(Editor().StyleWithCss(), c.style_with_css);
    EXPECT_EQ(Run("String(document.queryCommandState('styleWithCSS'))"),
              c.style_with_css ? "true" : "false");
    // Use CSS says the opposite.
    EXPECT_EQ(Run("String(document.execCommand('useCSS', false, " + value + "))"), "true");
    EXPECT_EQ(Editor().style_with_css(), !c.style_with_css);
  }
}

// The flag decides whether the style commands write tags or inline style.
TEST_F(ClipboardOptionCommandsTest, StyleWithCssMakesBoldInlineStyle) {
  Show("a|b|c");
  Run("document.execCommand('styleWithCSS', false, 'true'); document.execCommand('bold')");
  EXPECT_EQ(Html(), "a<span style=\"font-weight: bold;\">b</span>c");
  Show("a|b|c");
  Run("document.execCommand('styleWithCSS', false, 'false'); document.execCommand('bold')");
  EXPECT_EQ(Html(), "a<b>b</b>c");
}

// Ignore spelling removes the spelling markers the selection covers and keeps the others.
TEST_F(ClipboardOptionCommandsTest, IgnoreSpellingRemovesTheSelectedSpellingMarkers) {
  Show("<span id=s>wrnog tset</span>");
  Node* text = ById("s")->firstChild();
  DocumentMarkers* markers = DocumentMarkers::Of(*document());
  ASSERT_NE(markers, nullptr);
  markers->AddMarkerWithDescription(Position::Make(text, 0), Position::Make(text, 5),
                                    MarkerType::Spelling, RefString());
  markers->AddMarkerWithDescription(Position::Make(text, 6), Position::Make(text, 10),
                                    MarkerType::Spelling, RefString());
  markers->AddMarkerWithDescription(Position::Make(text, 0), Position::Make(text, 5),
                                    MarkerType::Grammar, RefString());
  Run("getSelection().setBaseAndExtent(document.getElementById('s').firstChild, 1,"
      " document.getElementById('s').firstChild, 3)");
  EXPECT_EQ(Run("String(document.execCommand('ignoreSpelling'))"), "false");
  EXPECT_EQ(markers->MarkersFor(text, MarkerTypes::kSpelling).size(), 2u);
  EXPECT_TRUE(RunUserCommand("IgnoreSpelling"));
  const auto left = markers->MarkersFor(text, MarkerTypes::kSpelling);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->start(), 6u);
  EXPECT_EQ(markers->MarkersFor(text, MarkerTypes::kGrammar).size(), 1u);
}

TEST(ClipboardKeyBindingsTest, ControlWithCXAndVNameTheClipboardCommands) {
  struct Case {
    const char* key;
    uint32_t modifiers;
    const char* command;
  };
  const Case cases[] = {
      {"c", kModifierControl, "Copy"},
      {"x", kModifierControl, "Cut"},
      {"v", kModifierControl, "Paste"},
      {"V", kModifierControl | kModifierShift, "PasteAsPlainText"},
      {"c", 0, nullptr},
      {"v", kModifierControl | kModifierAlt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.modifiers));
    const char* name = EditingCommandNameForKey(c.key, c.modifiers);
    if (c.command == nullptr) {
      EXPECT_EQ(name, nullptr);
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, c.command);
    }
  }
}

}  // namespace
}  // namespace engine
