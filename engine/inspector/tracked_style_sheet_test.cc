#include "engine/inspector/tracked_style_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

StyleSheet* Sheet(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  return StyleSheet::CreateWithOwnerNode(sheet, nullptr);
}

class TrackedStyleSheetTest : public ::testing::Test {
 protected:
  static constexpr char kText[] = "a ,b {\n  color: red; /* width: 1px; */\n}\nc { margin: 0 }";
  TrackedStyleSheetTest() : sheet_(Sheet(kText)), tracked_(sheet_.Get(), kRegularSheetOrigin) {
    tracked_.InnerSetText(StyleText(kText));
  }
  StyleRuleWrapper* Rule(uint32_t i) {
    return static_cast<StyleRuleWrapper*>(sheet_.Get()->RuleAt(i));
  }
  std::string Json(const ProtocolSerializable& record) {
    std::string text = RefStringToUtf8(record.ToJsonText());
    std::string id = RefStringToUtf8(tracked_.id());
    for (size_t at; (at = text.find(id)) != std::string::npos;) text.replace(at, id.size(), "ID");
    return text;
  }

  GcRootHandle<StyleSheet> sheet_;
  TrackedStyleSheet tracked_;
};

TEST_F(TrackedStyleSheetTest, RulesAreDescribedFromTheirText) {
  // Selectors and properties come from the text with their ranges; the commented-out declaration
  // is a disabled property over the whole comment.
  EXPECT_EQ(
      Json(*tracked_.BuildRuleObject(Rule(0))),
      R"({"sheetId":"ID","selectorList":{"selectors":[)"
      R"({"text":"a","range":{"startLine":0,"startColumn":0,"endLine":0,"endColumn":2}},)"
      R"({"text":"b","range":{"startLine":0,"startColumn":3,"endLine":0,"endColumn":4}}],)"
      R"("text":"a, b"},"origin":"regular","declaration":{"sheetId":"ID","properties":[)"
      R"({"name":"color","value":"red","implicit":false,"text":"color: red;",)"
      R"("disabled":false,"range":{"startLine":1,"startColumn":2,"endLine":1,"endColumn":13}},)"
      R"({"name":"width","value":"1px","text":"/* width: 1px; */","disabled":true,)"
      R"("range":{"startLine":1,"startColumn":14,"endLine":1,"endColumn":31}}],)"
      R"("shorthandEntries":[],"text":"\n  color: red; /* width: 1px; */\n",)"
      R"("range":{"startLine":0,"startColumn":6,"endLine":2,"endColumn":0}}})");
  // A rule's usage runs from its header to one past its body.
  EXPECT_EQ(Json(*tracked_.BuildRuleUsage(Rule(1))),
            R"({"sheetId":"ID","startOffset":41,"endOffset":56,"used":true})");
}

TEST_F(TrackedStyleSheetTest, ARuleAScriptChangedLosesItsRecord) {
  StyleRuleWrapper* rule = Rule(1);
  ASSERT_NE(tracked_.RecordForLiveRule(rule), nullptr);
  EXPECT_EQ(tracked_.LiveRuleForRecord(tracked_.RecordForLiveRule(rule)), rule);
  rule->Style()->SetProperty(StyleText("color"), StyleText("blue"), StyleText("important"));
  EXPECT_EQ(tracked_.RecordForLiveRule(rule), nullptr);
  EXPECT_EQ(tracked_.BuildRuleUsage(rule), nullptr);
  // Without a record the declaration's own properties are listed, without ranges; selectors are
  // serialised from the rule.
  std::string json = Json(*tracked_.BuildRuleObject(rule));
  EXPECT_NE(json.find(R"("selectors":[{"text":"c"}])"), std::string::npos) << json;
  EXPECT_NE(json.find(R"({"name":"color","value":"blue","important":true})"), std::string::npos)
      << json;
  EXPECT_EQ(json.find("range"), std::string::npos) << json;
  // A rule a script inserted before it leaves the other rules paired.
  BindingErrorState errors;
  sheet_.Get()->InsertRule(StyleText("x { }"), 0, &errors);
  EXPECT_EQ(tracked_.RecordForLiveRule(Rule(0)), nullptr);
  EXPECT_NE(tracked_.RecordForLiveRule(Rule(1)), nullptr);
}

// Rules are added where their location falls: at the sheet's end, or into the media rule whose
// body holds the location, before the first rule at or after it. Places inside a style rule's
// body or a header, non-empty locations and rules that are not style rules are refused with the
// text and the live rules as they were. Deleting by a range cuts the deleted rule's text only.
TEST(TrackedStyleSheetRuleEditsTest, RulesAreAddedWhereTheirLocationFallsAndDeletedByTheirText) {
  const std::string text = "p { color: red } @media screen { b { color: blue } }";
  GcRootHandle<StyleSheet> sheet(Sheet(text));
  TrackedStyleSheet tracked(sheet.Get(), kRegularSheetOrigin);
  tracked.InnerSetText(StyleText(text));
  auto current = [&] {
    RefString out;
    EXPECT_TRUE(tracked.GetText(&out));
    return RefStringToUtf8(out);
  };
  auto at = [&](const std::string& needle) {
    uint32_t offset = static_cast<uint32_t>(current().find(needle));
    return SourceOffsetRange{offset, offset};
  };
  struct Refusal {
    const char* rule;
    SourceOffsetRange location;
    int32_t code;
  } refusals[] = {
      {"i { margin: 0 }", at("color: red"), kNotFoundErrorCode},
      {"i { margin: 0 }", at("creen"), kNotFoundErrorCode},
      {"i { margin: 0 }", SourceOffsetRange{0, 1}, kNotFoundErrorCode},
      {"@font-face { font-family: x }", at("b {"), kSyntaxErrorCode},
      {"i { margin: 0", at("p {"), kSyntaxErrorCode},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.rule);
    NonThrowingErrorState errors;
    SourceOffsetRange added;
    EXPECT_EQ(tracked.InsertRuleAt(StyleText(r.rule), r.location, &added, &errors), nullptr);
    EXPECT_EQ(errors.code(), r.code);
    EXPECT_EQ(current(), text);
    EXPECT_EQ(sheet.Get()->RuleCount(), 2u);
    EXPECT_EQ(static_cast<GroupingRuleWrapper*>(sheet.Get()->RuleAt(1))->Length(), 1u);
  }

  NonThrowingErrorState errors;
  SourceOffsetRange in_media;
  RuleWrapper* added =
      tracked.InsertRuleAt(StyleText("u { margin: 1px } "), at("b {"), &in_media, &errors);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(current(), "p { color: red } @media screen { u { margin: 1px } b { color: blue } }");
  auto* media = static_cast<GroupingRuleWrapper*>(sheet.Get()->RuleAt(1));
  EXPECT_EQ(media->Item(0), added);
  SourceOffsetRange at_end;
  uint32_t length = static_cast<uint32_t>(current().size());
  ASSERT_NE(tracked.InsertRuleAt(StyleText(" i { margin: 0 }"), {length, length}, &at_end, &errors),
            nullptr);
  EXPECT_EQ(sheet.Get()->RuleCount(), 3u);

  // Taking back exactly what was added restores the text.
  ASSERT_TRUE(tracked.DeleteRule(at_end, &errors));
  ASSERT_TRUE(tracked.DeleteRule(in_media, &errors));
  EXPECT_EQ(current(), text);
  EXPECT_EQ(sheet.Get()->RuleCount(), 2u);
  EXPECT_EQ(media->Length(), 1u);

  // A range over the first rule and the start of the media rule deletes the first rule alone and
  // leaves the media rule's text whole; a range over no whole rule deletes nothing.
  uint32_t media_start = static_cast<uint32_t>(text.find("@media"));
  ASSERT_TRUE(tracked.DeleteRule({0, media_start + 4}, &errors));
  EXPECT_EQ(current(), "@media screen { b { color: blue } }");
  EXPECT_EQ(sheet.Get()->RuleCount(), 1u);
  NonThrowingErrorState none;
  EXPECT_FALSE(tracked.DeleteRule({0, 3}, &none));
  EXPECT_EQ(none.code(), kNotFoundErrorCode);
  EXPECT_EQ(current(), "@media screen { b { color: blue } }");
}

TEST(TrackedStyleSheetKeyframesTest, KeyframesCarryTheirKeyRange) {
  const char* text = "@keyframes k {\n  50% { opacity: 0 }\n}";
  GcRootHandle<StyleSheet> sheet(Sheet(text));
  TrackedStyleSheet tracked(sheet.Get(), kRegularSheetOrigin);
  tracked.InnerSetText(StyleText(text));
  auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet.Get()->RuleAt(0));
  std::string json = RefStringToUtf8(tracked.BuildKeyframeObject(keyframes->Item(0))->ToJsonText());
  std::string id = RefStringToUtf8(tracked.id());
  json.replace(json.find(id), id.size(), "ID");
  EXPECT_EQ(json.substr(0, json.find(R"(,"declaration")")),
            R"({"sheetId":"ID","origin":"regular","keyText":{"text":"50%","range":)"
            R"({"startLine":1,"startColumn":2,"endLine":1,"endColumn":5}})");
  EXPECT_NE(json.find(R"({"name":"opacity","value":"0","implicit":false,"text":"opacity: 0 ",)"),
            std::string::npos)
      << json;
}

TEST(TrackedStyleSheetClassNamesTest, ClassNamesOfTheTextsStyleRules) {
  GcRootHandle<StyleSheet> sheet(Sheet(""));
  TrackedStyleSheet tracked(sheet.Get(), kRegularSheetOrigin);
  tracked.InnerSetText(StyleText(".a.b > p, .c { } @media print { .d .a { } } #e { }"));
  std::vector<std::string> names;
  std::unique_ptr<std::vector<RefString>> found = tracked.CollectSelectorClassNames();
  for (const RefString& name : *found) {
    names.push_back(RefStringToUtf8(name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(TrackedStyleSheetIdentityTest, SheetsWithoutTextOrOfBuiltInOrigins) {
  GcRootHandle<StyleSheet> sheet(Sheet("p { color: red }"));
  TrackedStyleSheet plain(sheet.Get(), kOwnerlessSheetOrigin);
  TrackedStyleSheet other(sheet.Get(), kRegularSheetOrigin);
  EXPECT_FALSE(plain.id() == other.id());
  RefString text;
  EXPECT_FALSE(plain.GetText(&text));
  auto* rule = static_cast<StyleRuleWrapper*>(sheet.Get()->RuleAt(0));
  EXPECT_EQ(plain.RecordForLiveRule(rule), nullptr);
  // A rule of a built-in origin carries no sheet id.
  EXPECT_EQ(RefStringToUtf8(plain.BuildRuleObject(rule)->ToJsonText()),
            R"({"selectorList":{"selectors":[{"text":"p"}],"text":"p"},"origin":"default",)"
            R"("declaration":{"properties":[{"name":"color","value":"red"}],)"
            R"("shorthandEntries":[]}})");
}

TEST(TrackedStyleSheetHeaderTest, HeadersReportDirectivesAndInlinePositions) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  struct Case {
    StyleSheet* sheet;
    const char* origin;
    const char* text;
    const char* json;
  } cases[] = {
      // Directives of a regular sheet name its source and map.
      {StyleSheet::CreateWithOwnerNode(ParsedStyleSheet::Create(nullptr, RefString(), context),
                                       nullptr),
       kRegularSheetOrigin, "p{}\n/*# sourceMappingURL=app.map */ /*@ sourceURL=app.css */",
       R"({"sheetId":"ID","frameId":"","sourceURL":"app.css","sourceMapURL":"app.map",)"
       R"("origin":"regular","title":"","disabled":false,"hasSourceURL":true,"isInline":false,)"
       R"("startLine":0,"startColumn":0,"length":60})"},
      // An inline sheet at the very start of its document has no source URL; one further down
      // is inline.
      {StyleSheet::CreateInline(ParsedStyleSheet::Create(nullptr, RefString(), context), nullptr, 0,
                                0),
       kRegularSheetOrigin, "",
       R"({"sheetId":"ID","frameId":"","sourceURL":"",)"
       R"("origin":"regular","title":"","disabled":false,"isInline":false,"startLine":0,)"
       R"("startColumn":0,"length":0})"},
      {StyleSheet::CreateInline(ParsedStyleSheet::Create(nullptr, RefString(), context), nullptr, 3,
                                7),
       kRegularSheetOrigin, "",
       R"({"sheetId":"ID","frameId":"","sourceURL":"",)"
       R"("origin":"regular","title":"","disabled":false,"isInline":true,"startLine":3,)"
       R"("startColumn":7,"length":0})"},
      // Other origins report no URLs, whatever their text says.
      {StyleSheet::CreateWithOwnerNode(ParsedStyleSheet::Create(nullptr, RefString(), context),
                                       nullptr),
       kOwnerlessSheetOrigin, "/*# sourceURL=app.css */",
       R"({"sheetId":"ID","frameId":"","sourceURL":"","origin":"default","title":"",)"
       R"("disabled":false,"isInline":false,"startLine":0,"startColumn":0,"length":24})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GcRootHandle<StyleSheet> keep(c.sheet);
    TrackedStyleSheet tracked(c.sheet, c.origin);
    tracked.InnerSetText(StyleText(c.text));
    std::string json = RefStringToUtf8(tracked.BuildHeaderObject()->ToJsonText());
    std::string id = RefStringToUtf8(tracked.id());
    json.replace(json.find(id), id.size(), "ID");
    EXPECT_EQ(json, c.json);
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Properties without a source range tell which shorthand set them: one entry per shorthand, with
// the shorthand's text (or its explicit longhands' values when they no longer fold into it).
TEST(TrackedDeclarationShorthandTest, PropertiesWithoutRangesNameTheirShorthands) {
  struct Case {
    const char* declarations;
    const char* shorthands;
  } cases[] = {
      {"margin: 0", R"([{"name":"margin","value":"0px"}])"},
      {"padding: 1px 2px !important; color: red",
       R"([{"name":"padding","value":"1px 2px !important","important":true}])"},
      {"border-top: 1px; margin: 1px 2px",
       R"([{"name":"border-top","value":"1px"},{"name":"margin","value":"1px 2px"}])"},
      {"margin-top: 1px", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    // A script's rule has no text behind it, so nothing has a range.
    GcRootHandle<StyleSheet> sheet(Sheet(std::string("p { ") + c.declarations + " }"));
    TrackedStyleSheet tracked(sheet.Get(), kRegularSheetOrigin);
    auto* rule = static_cast<StyleRuleWrapper*>(sheet.Get()->RuleAt(0));
    std::string json = RefStringToUtf8(tracked.BuildRuleObject(rule)->ToJsonText());
    size_t at = json.find(R"("shorthandEntries":)");
    ASSERT_NE(at, std::string::npos) << json;
    EXPECT_EQ(json.substr(at + 19, json.find("]", at) - at - 18), c.shorthands) << json;
  }
  // A property with a source range names no shorthand: the text says how it was written.
  const char* text = "p { margin: 0 }";
  GcRootHandle<StyleSheet> sheet(Sheet(text));
  TrackedStyleSheet tracked(sheet.Get(), kRegularSheetOrigin);
  tracked.InnerSetText(StyleText(text));
  auto* rule = static_cast<StyleRuleWrapper*>(sheet.Get()->RuleAt(0));
  std::string json = RefStringToUtf8(tracked.BuildRuleObject(rule)->ToJsonText());
  EXPECT_NE(json.find(R"({"name":"margin","value":"0","implicit":false,)"), std::string::npos)
      << json;
  EXPECT_NE(json.find(R"({"name":"margin-top","value":"0px"},)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("shorthandEntries":[{"name":"margin","value":"0px"}])"), std::string::npos)
      << json;
}

}  // namespace
}  // namespace engine
