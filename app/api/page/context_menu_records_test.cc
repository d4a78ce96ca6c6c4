#include "app/api/page/context_menu_records.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class ContextMenuRecordsTest : public ScriptEngineTest {
 protected:
  // `value` as JSON text (functions show as absent, so a "click" is tested by `typeof`).
  std::string Json(const char* name, v8::Local<v8::Value> value) {
    SetGlobal(name, value);
    v8::Local<v8::Value> text = Run(std::string("JSON.stringify(") + name + ")");
    EXPECT_FALSE(text.IsEmpty()) << LastErrorMessage();
    return text.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(text);
  }
  std::string RunToText(const std::string& source) {
    v8::Local<v8::Value> result = Run(source);
    EXPECT_FALSE(result.IsEmpty()) << LastErrorMessage();
    return result.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(result);
  }

  std::vector<std::pair<uint32_t, std::string>> ran_;
  MenuCommandRunner runner_ = [this](uint32_t id, const MenuCommandContext& context) {
    ran_.emplace_back(id, context.url.text());
  };
};

MenuItemRecord Item(int32_t kind, const char16_t* label, uint32_t command = 0) {
  MenuItemRecord item;
  item.kind = kind;
  item.label = label;
  item.command_id = command;
  return item;
}

// Each kind carries only its own properties: toggles their checked state, labelled kinds their
// label and enabled state, a separator its type alone; a submenu's children sit under its type
// text and it never runs a command, while any other item with a command id gets its click.
TEST_F(ContextMenuRecordsTest, ItemsCarryThePropertiesOfTheirKind) {
  struct Case {
    MenuItemRecord item;
    const char* json;
    bool clicks;
  };
  MenuItemRecord check = Item(kMenuItemCheck, u"Spell", 7);
  check.checked = true;
  MenuItemRecord disabled = Item(kMenuItemPlain, u"Gone");
  disabled.enabled = false;
  MenuItemRecord submenu = Item(kMenuItemSubmenu, u"More", 9);
  submenu.children = {Item(kMenuItemRadio, u"One", 10), Item(kMenuItemSeparator, u"")};
  const Case kCases[] = {
      {Item(kMenuItemPlain, u"Copy", 3), R"({"label":"Copy","enabled":true,"type":"normal"})",
       true},
      {check, R"({"checked":true,"label":"Spell","enabled":true,"type":"checkbox"})", true},
      {disabled, R"({"label":"Gone","enabled":false,"type":"normal"})", false},
      {Item(kMenuItemSeparator, u"ignored", 4), R"({"type":"separator"})", true},
      {Item(17, u"odd", 0), R"({"type":"normal"})", false},
      {submenu,
       R"({"label":"More","enabled":true,"type":"submenu","submenu":[)"
       R"({"checked":false,"label":"One","enabled":true,"type":"radio"},{"type":"separator"}]})",
       false},
  };
  MenuCommandContext context;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Json("item", ConvertMenuItem(isolate(), runner_, context, c.item)), c.json);
    EXPECT_EQ(RunToText("typeof item.click"), c.clicks ? "function" : "undefined");
  }
  EXPECT_EQ(RunToText("typeof item.submenu[0].click"), "function");
}

// A click runs the page's command once with the item's id and the menu's context; a second call
// throws and runs nothing.
TEST_F(ContextMenuRecordsTest, AClickRunsThePagesCommandOnce) {
  PageContextRecord record;
  record.custom_context.present = true;
  record.custom_context.url = runtime_base::ParsedUrl("http://a.test/menu");
  record.custom_items = {Item(kMenuItemPlain, u"Run", 42)};
  SetGlobal("params", ConvertPageContextRecord(isolate(), record, runner_));
  EXPECT_EQ(RunToText("params.menu[0].click(); 'ran'"), "ran");
  EXPECT_EQ(RunToText("try { params.menu[0].click(); 'again' } catch (e) { e.message }"),
            "The callback may only be called once");
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_[0], std::make_pair(42u, std::string("http://a.test/menu")));
}

// The record's properties in their order, with the codes as texts; the image-contents flag only
// for the image kind, and the menu only when the page gave one.
TEST_F(ContextMenuRecordsTest, TheRecordShowsItsFieldsInOrderAndTheMenuOnlyWhenGiven) {
  PageContextRecord record;
  record.kind = kContextVideo;
  record.x = 12;
  record.y = -3;
  record.link_url = runtime_base::ParsedUrl("http://a.test/link");
  record.link_text = u"a link";
  record.source_url = runtime_base::ParsedUrl("http://a.test/v.webm");
  record.has_image_contents = true;  // not an image: shown false
  record.page_url = runtime_base::ParsedUrl("http://a.test/");
  record.frame_url = runtime_base::ParsedUrl("http://a.test/frame");
  record.media_flags = kMediaPaused | kMediaCanRotate;
  record.selection_text = u"chosen";
  record.title_text = u"hint";
  record.misspelled_word = u"wrod";
  record.is_editable = true;
  record.edit_flags = kEditCanCopy | kEditCanSelectAll;
  record.frame_encoding = "UTF-8";
  record.custom_items = {Item(kMenuItemPlain, u"hidden", 1)};
  record.input_field_kind = 2;
  record.source_kind = 4;
  EXPECT_EQ(Json("params", ConvertPageContextRecord(isolate(), record, runner_)),
            R"({"x":12,"y":-3,"linkRef":"http://a.test/link","linkName":"a link",)"
            R"("pageRef":"http://a.test/","frameRef":"http://a.test/frame",)"
            R"("source":"http://a.test/v.webm","mediaKind":"movie","mediaState":{"failed":false,)"
            R"("paused":true,"muted":false,"audible":false,"looping":false,"controlsShown":false,)"
            R"("controlsToggleable":false,"rotatable":true},)"
            R"("imageHasContents":false,"isWritable":true,"editState":{"undoable":false,)"
            R"("redoable":false,"cuttable":false,"copyable":true,"pasteable":false,)"
            R"("deletable":false,"selectable":true},"selectedWords":"chosen","titleLine":"hint",)"
            R"("misspelledText":"wrod","textEncoding":"UTF-8","inputFieldKind":"password",)"
            R"("menuOriginKind":"touchMenu"})");
  record.kind = kContextImage;
  record.custom_context.present = true;
  SetGlobal("params", ConvertPageContextRecord(isolate(), record, runner_));
  EXPECT_EQ(RunToText("String([params.imageHasContents, params.menu.length])"), "true,1");
}

TEST(ContextMenuTextsTest, CodesOutsideTheTablesShareTheirDefaults) {
  struct Case {
    std::string_view (*text)(int32_t);
    int32_t code;
    const char* expected;
  };
  const Case kCases[] = {
      {&MenuItemTypeText, 1, "checkbox"},      {&MenuItemTypeText, 2, "radio"},
      {&MenuItemTypeText, 3, "separator"},     {&MenuItemTypeText, 4, "submenu"},
      {&MenuItemTypeText, 0, "normal"},        {&MenuItemTypeText, -1, "normal"},
      {&InputFieldKindText, 1, "plainText"},   {&InputFieldKindText, 2, "password"},
      {&InputFieldKindText, 3, "other"},       {&InputFieldKindText, 0, "none"},
      {&MenuOriginKindText, 1, "mouse"},       {&MenuOriginKindText, 2, "keyboard"},
      {&MenuOriginKindText, 3, "touch"},       {&MenuOriginKindText, 4, "touchMenu"},
      {&MenuOriginKindText, 5, "none"},        {&ContextKindText, 1, "picture"},
      {&ContextKindText, 6, "embeddedObject"}, {&ContextKindText, 7, "none"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text(c.code), c.expected);
  }
}

}  // namespace
}  // namespace app
