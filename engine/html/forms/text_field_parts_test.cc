/*
 * Checks the shadow parts of text inputs: parts made by hand and put into a host's shadow tree,
 * the trees that inputs build for themselves, and the style functions applied to bare styles. The
 * fixture turns a shadow tree into a string of part ids, so that a whole structure is compared at
 * once, and reads the text the inner editor holds. Events are handed straight to
 * DefaultEventHandler instead of being dispatched, so a test sees the part's own reaction without
 * listeners on a path. Change events fired by a field are collected in events_, which the fixture
 * brings along.
 */
#include "engine/html/forms/text_field_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/input_types.h"
#include "engine/html/forms/shadow_part_names.h"
#include "engine/html/forms/test/form_test_support.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// A host that records the editing events handed to it and handles them.
class RecordingHost final : public HtmlElement {
 public:
  // A host can be other than an input; a span has no input behaviour that could act on the events
  // itself.
  explicit RecordingHost(Document* document) : HtmlElement(HtmlTagName("span"), document) {}
  void DefaultEventHandler(Event* event) override {
    handed.push_back(RefStringToUtf8(event->type()));
    if (handle) event->SetFlag(kEventDefaultHandled);
  }
  std::vector<std::string> handed;
  // While true, a recorded event also leaves here marked as handled; false only records it.
  bool handle = true;
};

class TextFieldPartsTest : public FormTest {
 protected:
  // The ids of the element's shadow tree in document order, children in brackets.
  static std::string PartTree(Node* node) {
    // Siblings are parted by a space and text data stands in single quotes, so a search field
    // showing ab reads container[viewport[editor['ab']] clear], with the real ids in place of
    // these words. A node that is not text is cast to Element unchecked, so the tree must hold
    // nothing else, such as a comment node.
    std::string out;
    for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (!out.empty()) out += " ";
      if (child->IsTextNode()) {
        out += "'" + Utf8Of(static_cast<Text*>(child)->data()) + "'";
        continue;
      }
      auto* element = static_cast<Element*>(child);
      out += Utf8Of(element->GetStoredAttribute(AttributeName("id")));
      if (child->firstChild() != nullptr) out += "[" + PartTree(child) + "]";
    }
    return out;
  }
  std::string ShadowOf(Element* host) {
    ShadowRoot* root = host->FirstShadowRoot();
    // A host without a shadow root reads (none), while a root that holds no parts reads as the
    // empty string.
    return root != nullptr ? PartTree(root) : "(none)";
  }
  // The text the inner editor of `input` holds.
  std::string EditorText(InputElement* input) {
    // A type whose behavior is not a TextFieldInputBehavior answers (no editor), and so does an
    // editor without a child. An empty result therefore means that the editor still holds a text
    // node, one with no characters.
    auto* behavior = dynamic_cast<TextFieldInputBehavior*>(input->behavior());
    Element* editor = behavior != nullptr ? behavior->InnerEditor() : nullptr;
    if (editor == nullptr || editor->firstChild() == nullptr) return "(no editor)";
    return Utf8Of(static_cast<Text*>(editor->firstChild())->data());
  }
  template <typename Part>
  Part* AddPart(Element* host, Part* part) {
    // The part has to be in the shadow root before its handler runs, because it finds its host
    // through the tree scope. Returning the concrete type lets a test call members that Element
    // lacks.
    host->EnsureBuiltInShadowRoot()->AppendChild(part, &errors_);
    EXPECT_FALSE(errors_.HadError());
    return part;
  }
  MouseEvent* Click(int16_t button) {
    MouseEventInit init;
    init.bubbles = true;
    // 0 is the primary button, the one that clears a search field.
    init.button = button;
    auto* event = MakeGarbageCollected<MouseEvent>();
    event->ConstructFromInit(Str("click"), init);
    return event;
  }
};

// The expected ids are read from GetShadowPartNames, so this checks which name a part takes and
// not how the name is spelled.
TEST_F(TextFieldPartsTest, PartsCarryTheirNames) {
  const ShadowPartNames& names = GetShadowPartNames();
  auto id = [](Element* element) {
    return Utf8Of(element->GetStoredAttribute(AttributeName("id")));
  };
  EXPECT_EQ(id(TextFieldContainerElement::Create(*document())),
            Utf8Of(names.text_field_container.string()));
  Element* scroller = TextFieldScrollerElement::Create(*document());
  EXPECT_EQ(id(scroller), Utf8Of(names.editing_view_port.string()));
  // The view port and the editor override CustomStyleForLayout, and the flag marks them as
  // elements that style themselves.
  EXPECT_TRUE(scroller->HasFlag(kNodeHasOwnStyleHooks));
  Element* editor = TextFieldEditorElement::Create(*document());
  EXPECT_EQ(id(editor), Utf8Of(names.inner_editor.string()));
  EXPECT_TRUE(editor->HasFlag(kNodeHasOwnStyleHooks));
  Element* clear = SearchClearButtonElement::Create(*document());
  EXPECT_EQ(id(clear), Utf8Of(names.clear_button.string()));
  EXPECT_FALSE(clear->GetStoredAttribute(AttributeName("part")).IsEmpty());
  EXPECT_EQ(ShadowPartHost(*clear), nullptr);  // not in a shadow tree
}

TEST_F(TextFieldPartsTest, ClearButtonEmptiesOnlyAWritableFieldOnAPrimaryClick) {
  struct Case {
    const char* attribute;  // set on the host, or null
    int16_t button;
    bool clears;
  } cases[] = {
      {nullptr, 0, true},  {"readonly", 0, false}, {"disabled", 0, false},
      {nullptr, 1, false}, {nullptr, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute ? c.attribute : "-") + " " + std::to_string(c.button));
    InputElement* search = Append(Root(), NewInput({{"type", "search"}}));
    // The search input has already built a clear button of its own; this second one is added
    // directly under the root and driven by hand.
    auto* clear = AddPart(search, SearchClearButtonElement::Create(*document()));
    // This call fires no change event, and recording starts only further down, so the count at the
    // end of the loop belongs to the click alone.
    search->SetValue(Str("query"), ValueChangeEventBehavior::kNone);
    // Set so that clearing has something to reset: a click that empties the field must also end
    // the autofilled state, and a refused one must keep it.
    search->SetAutofilled(true);
    if (c.attribute != nullptr) SetAttr(search, c.attribute, "");
    events_.clear();
    RecordEvents(search, &events_, {"change"});
    // The answer depends on the field and not on the button pressed: with button 1 and no
    // attribute it is true, yet the click below clears nothing.
    EXPECT_EQ(clear->RespondsToClicks(), c.attribute == nullptr);

    MouseEvent* click = Click(c.button);
    clear->DefaultEventHandler(click);
    EXPECT_EQ(Utf8Of(search->Value()), c.clears ? "" : "query");
    EXPECT_EQ(click->HasFlag(kEventDefaultHandled), c.clears);
    EXPECT_EQ(search->autofilled(), !c.clears);
    EXPECT_EQ(events_.size(), c.clears ? 1u : 0u);
  }
}

// The click is consumed even when the value is already empty; only the change event depends on
// there being something to clear.
TEST_F(TextFieldPartsTest, ClearingAnEmptyFieldFiresNoChange) {
  InputElement* search = Append(Root(), NewInput({{"type", "search"}}));
  auto* clear = AddPart(search, SearchClearButtonElement::Create(*document()));
  RecordEvents(search, &events_, {"change"});
  MouseEvent* click = Click(0);
  clear->DefaultEventHandler(click);
  EXPECT_TRUE(click->HasFlag(kEventDefaultHandled));
  EXPECT_TRUE(events_.empty());
}

TEST_F(TextFieldPartsTest, InnerEditorHandsEditingEventsToItsHost) {
  auto* host = Append(Root(), MakeNode<RecordingHost>(document()));
  auto* editor = AddPart(host, TextFieldEditorElement::Create(*document()));
  // The third type is the counter-example: keydown reaches the editor but must not show up in the
  // host's list.
  for (const char* type : {"beforetextinserted", "editablecontentchanged", "keydown"}) {
    Event* event = Event::CreateWithCurrentTime(Str(type), true, false);
    editor->DefaultEventHandler(event);
  }
  EXPECT_EQ(host->handed,
            (std::vector<std::string>{"beforetextinserted", "editablecontentchanged"}));
  // A part without a host skips the hand-over.
  Element* loose = TextFieldEditorElement::Create(*document());
  loose->DefaultEventHandler(Event::CreateWithCurrentTime(Str("beforetextinserted"), true, false));
  // Still 2: the loose editor ran without a host and nothing reached the earlier one.
  EXPECT_EQ(host->handed.size(), 2u);
}

// Of the seven rows only the first gives a box: the host has one, draws nothing natively, and the
// part's display is neither 20 nor 22. The other rows break one or more of these conditions.
TEST_F(TextFieldPartsTest, AppearanceDrivenPartsGetBoxesOnlyWithoutAppearance) {
  struct Case {
    bool host_has_box;
    bool host_has_appearance;
    int32_t display;
    bool needs_layout;
  } cases[] = {
      {true, false, 1, true},    // block
      {true, false, 20, false},  // display: contents is never boxed
      {false, false, 20, false}, {true, true, 20, false}, {true, false, 22, false},  // none
      {true, true, 1, false},    // the host draws the part itself
      {false, false, 1, false},  // no host box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + (c.host_has_box ? " box" : "") +
                 (c.host_has_appearance ? " appearance" : ""));
    EXPECT_EQ(PartNeedsLayout(c.host_has_box, c.host_has_appearance, c.display), c.needs_layout);
  }
  // A part whose host has no box: none.
  InputElement* host = Append(Root(), NewInput());
  auto* part = AddPart(host, TextFieldContainerElement::Create(*document()));
  EXPECT_FALSE(AppearanceDrivenPartNeedsLayout(*part, nullptr));
}

TEST_F(TextFieldPartsTest, TextLikeTypesBuildTheirPartsAroundTheValue) {
  const ShadowPartNames& names = GetShadowPartNames();
  const std::string container = Utf8Of(names.text_field_container.string());
  const std::string view_port = Utf8Of(names.editing_view_port.string());
  const std::string editor = Utf8Of(names.inner_editor.string());
  const std::string clear = Utf8Of(names.clear_button.string());
  const std::string plain = container + "[" + view_port + "[" + editor + "['ab']]]";
  struct Case {
    const char* type;
    std::string tree;
  } cases[] = {
      {"text", plain},
      {"email", plain},
      {"url", plain},
      {"tel", plain},
      {"search", container + "[" + view_port + "[" + editor + "['ab']] " + clear + "]"},
      // The secret itself never reaches the shadow tree.
      {"password", container + "[" + view_port + "[" + editor + "['\u2022\u2022']]]"},
      {"checkbox", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The input is not put into the document, so its parts have to come from creation and its
    // attributes, not from insertion.
    InputElement* input = NewInput({{"type", c.type}, {"value", "ab"}});
    // The checkbox row expects an empty string and not (none): the shadow root exists but holds no
    // parts.
    EXPECT_EQ(ShadowOf(input), c.tree);
  }
}

TEST_F(TextFieldPartsTest, InnerEditorFollowsTheValue) {
  InputElement* input = Append(Root(), NewInput({{"value", "first"}}));
  EXPECT_EQ(EditorText(input), "first");
  SetAttr(input, "value", "second");
  EXPECT_EQ(EditorText(input), "second");
  input->SetValueFromScript(Str("line\nbreak"), &errors_);
  EXPECT_EQ(EditorText(input), "linebreak");  // sanitised first
  // Once the value is dirty the attribute no longer shows.
  SetAttr(input, "value", "third");
  EXPECT_EQ(EditorText(input), "linebreak");
  input->SetValueByUserEdit(Str("typed"));
  EXPECT_EQ(EditorText(input), "typed");
  // A clone shows the value it copied.
  auto* copy = static_cast<InputElement*>(input->CloneWithoutChildren());
  // The copy has parts of its own, filled from the edited value and not from the attribute, which
  // says third by now.
  EXPECT_EQ(EditorText(copy), "typed");
}

TEST_F(TextFieldPartsTest, ANewTypeReplacesTheOldParts) {
  InputElement* input = Append(Root(), NewInput({{"type", "search"}, {"value", "q"}}));
  SetAttr(input, "type", "checkbox");
  // The parts go with the old type while the shadow root stays, as a shadow root cannot be taken
  // off its host again.
  EXPECT_EQ(ShadowOf(input), "");
  SetAttr(input, "type", "text");
  // The value outlives the checkbox in between, and the new editor is filled from it.
  EXPECT_EQ(EditorText(input), "q");
  ShadowRoot* root = input->FirstShadowRoot();
  ASSERT_NE(root, nullptr);
  // Equal first and last children mean at most one child; that there is one follows from the
  // editor found above.
  EXPECT_EQ(root->firstChild(), root->lastChild());  // one container, not one per type change
  // The clear button of a search field empties what the editor shows.
  SetAttr(input, "type", "search");
  auto* behavior = dynamic_cast<TextFieldInputBehavior*>(input->behavior());
  ASSERT_NE(behavior, nullptr);
  // Up from the editor to the view port, then across to its sibling, which in a search field is
  // the clear button.
  Node* button = behavior->InnerEditor()->parentNode()->nextSibling();
  ASSERT_NE(dynamic_cast<SearchClearButtonElement*>(button), nullptr);
  button->DefaultEventHandler(Click(0));
  EXPECT_EQ(EditorText(input), "");
}

// The size 23 stands for an inherited value that must survive, while the minimum width 40 and the
// inline box are there to be overwritten.
TEST_F(TextFieldPartsTest, ViewPortStyleKeepsInheritedValuesAndSetsItsOwn) {
  runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
  style->MutableFont()->font.computed_size = 23;
  style->MutableSize()->min_width = runtime_base::Length::Fixed(40);
  style->SetBoxKind(0);  // inline
  ApplyViewPortStyle(style);
  EXPECT_EQ(style->FontSize(), 23);
  EXPECT_EQ(style->extra().flex->grow, 1);
  // The kind is checked as well as the number, since a zero percentage would be a different
  // length.
  EXPECT_TRUE(style->size().min_width.IsFixed());
  EXPECT_EQ(style->size().min_width.Value(), 0);
  EXPECT_EQ(style->BoxKind(), 1u);  // block
  runtime_base::ComputedStyle::Release(style);
}

TEST_F(TextFieldPartsTest, EditingKeepsTheSpacesOfPlainTextOnly) {
  // A style stores small numbers and not keyword ids; the field's record converts between the two,
  // by StoredValueOf on the way in and KeywordOf on the way out.
  const KeywordField* white_space = KeywordFieldFor(kPropertyWhiteSpace);
  const KeywordField* user_modify = KeywordFieldFor(kPropertyWebkitUserModify);
  ASSERT_NE(white_space, nullptr);
  ASSERT_NE(user_modify, nullptr);
  struct Case {
    int32_t before;
    uint32_t user_modify;  // 0 read-only, 1 read-write, 2 plain text
    int32_t after;
  } cases[] = {
      {kKeywordNormal, 2, kKeywordPreWrap},  {kKeywordPreLine, 2, kKeywordPreWrap},
      {kKeywordNowrap, 2, kKeywordPre},      {kKeywordPre, 2, kKeywordPre},
      {kKeywordPreWrap, 2, kKeywordPreWrap}, {kKeywordNormal, 1, kKeywordNormal},
      {kKeywordNowrap, 0, kKeywordNowrap},
  };
  // Only user modify 2 triggers the change: normal with 2 reads back as pre-wrap, while normal
  // with 1 stays normal.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.user_modify));
    runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
    uint32_t stored = 0;
    ASSERT_TRUE(white_space->StoredValueOf(c.before, &stored));
    WriteKeywordField(*white_space, style, stored);
    WriteKeywordField(*user_modify, style, c.user_modify);
    AdjustStyleForEditing(style);
    EXPECT_EQ(white_space->KeywordOf(ReadKeywordField(*white_space, *style)), c.after);
    runtime_base::ComputedStyle::Release(style);
  }
  // The editor's own settings: one line, edited as plain text only while writable.
  for (bool writable : {true, false}) {
    runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
    style->MutableFont()->font.computed_size = 17;
    ApplyInnerEditorStyle(style, writable);
    EXPECT_EQ(style->FontSize(), 17);
    EXPECT_EQ(style->BoxKind(), 1u);  // block
    EXPECT_EQ(ReadKeywordField(*user_modify, *style), writable ? 2u : 0u);
    // The editor sets nowrap for its single line. When writable, the adjustment for plain-text
    // editing turns that into pre; when not, user modify is 0 and nowrap stays.
    EXPECT_EQ(white_space->KeywordOf(ReadKeywordField(*white_space, *style)),
              writable ? kKeywordPre : kKeywordNowrap);
    for (int32_t property : {kPropertyOverflowX, kPropertyOverflowY}) {
      const KeywordField* overflow = KeywordFieldFor(property);
      EXPECT_EQ(overflow->KeywordOf(ReadKeywordField(*overflow, *style)), kKeywordHidden);
    }
    runtime_base::ComputedStyle::Release(style);
  }
}

}  // namespace
}  // namespace engine
