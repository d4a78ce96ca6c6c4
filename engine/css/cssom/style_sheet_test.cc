/*
 * Edits small parsed sheets through their script-facing objects and checks the results: returned
 * indexes, error codes, counts and the identity of rule objects. Most tests start from
 * ParsedSheet, while the access and sharing tests build the contents themselves because they vary
 * the context or mark the contents first. Rule objects are fetched before an edit and compared
 * after it, so moving a RuleAt or Item call past the edit would empty the check of meaning. Errors
 * arrive through a BindingErrorState, and a new one is used wherever an earlier code could hide
 * the outcome.
 */
#include "engine/css/cssom/style_sheet.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/dom/nodes/document.h"
#include "runtime_base/url/security_origin.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

ParsedStyleSheet* ParseStyleSheet(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  return sheet;
}

// The null owner keeps origins out of these tests: the access table expects an unowned sheet to be
// readable even with a foreign base URL.
StyleSheet* ParsedSheet(const std::string& text) {
  return StyleSheet::CreateWithOwnerNode(ParseStyleSheet(text), nullptr);
}

// Narrows each code unit to one char, so it suits ASCII only: a unit of 0x20AC would come out as
// the byte 0xAC.
std::string SheetText(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// An index may equal the rule count, which appends: two rules allow 0 to 2, so 3 fails, and an
// empty sheet allows only 0. The other rows use an index in range, so that their error comes from
// the rule text or kind. Both at-rules go after `a {}` at index 1, yet each has its own code.
TEST(StyleSheetTest, InsertRuleReportsEachFailureWithItsCode) {
  struct Case {
    const char* sheet;
    const char* rule;
    uint32_t index;
    int32_t code;
  } cases[] = {
      {"a {} b {}", "c {}", 3, kIndexSizeErrorCode},
      {"", "c {}", 1, kIndexSizeErrorCode},
      {"a {}", "c {} d {}", 0, kSyntaxErrorCode},
      {"a {}", "c {} junk", 0, kSyntaxErrorCode},
      {"a {}", "@namespace x url(y);", 1, kInvalidStateErrorCode},
      {"a {}", "@import 'x.css';", 1, kHierarchyRequestErrorCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " + " + c.rule);
    StyleSheet* sheet = ParsedSheet(c.sheet);
    uint32_t before = sheet->RuleCount();
    BindingErrorState errors;
    // A refused insertion answers 0, which is also the answer for a successful insertion at the
    // front, so only the error code tells the two apart.
    EXPECT_EQ(sheet->InsertRule(StyleText(c.rule), c.index, &errors), 0u);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(sheet->RuleCount(), before);
  }
  BindingErrorState errors;
  // The limit named in the message is the rule count, 2 here, not the last occupied index, 1.
  ParsedSheet("a {} b {}")->InsertRule(StyleText("c {}"), 3, &errors);
  EXPECT_NE(SheetText(errors.message()).find("largest allowed index, 2"), std::string::npos);
}

// A page reads the rules of its inline sheets and of sheets from its own origin; a sheet from
// another origin shows its rules only to the origin its download allowed.
TEST(StyleSheetTest, RulesAreReadableFromTheSheetsOwnOriginOrTheAllowedOne) {
  DocumentInit init = DocumentInit::Create("https://a.example/page", nullptr);
  init.origin = runtime_base::SecurityOrigin::ForUrl(runtime_base::ParsedUrl(init.url));
  Document* document = Document::Create(init);
  struct Case {
    const char* base_url;  // "" for none
    bool inline_sheet;
    bool owned;
    const char* allowed_origin;  // null for none
    bool readable;
  } cases[] = {
      {"https://a.example/s.css", false, true, nullptr, true},
      {"https://b.example/s.css", false, true, nullptr, false},
      {"http://a.example/s.css", false, true, nullptr, false},
      {"data:text/css,p{}", false, true, nullptr, false},
      {"https://b.example/s.css", true, true, nullptr, true},
      {"https://b.example/s.css", false, false, nullptr, true},
      {"", false, true, nullptr, true},
      {"https://b.example/s.css", false, true, "https://a.example/", true},
      {"https://b.example/s.css", false, true, "https://c.example/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base_url << " inline " << c.inline_sheet << " owned "
                                    << c.owned << " allowed "
                                    << (c.allowed_origin ? c.allowed_origin : "-"));
    const StyleParserContext* context =
        *c.base_url == 0 ? StyleParserContext::Create(kStandardParserMode, 0, document)
                         : StyleParserContext::ForDocument(
                               *document, runtime_base::ParsedUrl(c.base_url), RefString(), 0);
    ParsedStyleSheet* contents = ParsedStyleSheet::Create(nullptr, RefString(), context);
    contents->ParseText(StyleText("p { color: red }"));
    // Document is a Node, so it can act as the owner and no style element has to be built.
    Node* owner = c.owned ? document : nullptr;
    StyleSheet* sheet = c.inline_sheet ? StyleSheet::CreateInline(contents, owner, 0, 0)
                                       : StyleSheet::CreateWithOwnerNode(contents, owner);
    if (c.allowed_origin != nullptr) {
      sheet->SetAllowedRuleAccessOrigin(
          runtime_base::SecurityOrigin::ForUrl(runtime_base::ParsedUrl(c.allowed_origin)));
    }
    EXPECT_EQ(sheet->CanAccessRules(), c.readable);
  }
}

// The rules go from a b to a b c, then d a b c, and after DeleteRule(1) to d b c. The objects for
// a and b must follow their rules through these shifts, not stay with an index.
TEST(StyleSheetTest, InsertAndDeleteKeepRuleObjectsInStep) {
  StyleSheet* sheet = ParsedSheet("a {} b {}");
  RuleWrapper* first = sheet->RuleAt(0);
  RuleWrapper* second = sheet->RuleAt(1);
  EXPECT_EQ(sheet->RuleAt(0), first);
  EXPECT_EQ(sheet->RuleAt(2), nullptr);

  BindingErrorState errors;
  EXPECT_EQ(sheet->InsertRule(StyleText(" c {} "), 2, &errors), 2u);  // appends at the count
  EXPECT_EQ(sheet->InsertRule(StyleText("d {}"), 0, &errors), 0u);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(sheet->RuleAt(1), first);
  EXPECT_EQ(sheet->RuleAt(2), second);

  sheet->DeleteRule(1, &errors);
  EXPECT_FALSE(errors.HadError());
  // The object of a deleted rule outlives its place in the sheet, but both parent links are
  // cleared.
  EXPECT_EQ(first->ParentStyleSheet(), nullptr);
  EXPECT_EQ(first->ParentRule(), nullptr);
  EXPECT_EQ(sheet->RuleAt(1), second);
  EXPECT_EQ(second->ParentStyleSheet(), sheet);
  EXPECT_EQ(sheet->RuleCount(), 3u);
}

// An empty sheet has no deletable index, so even 0 is out of range. In the second sheet index 0
// exists, but the @namespace rule cannot be removed while a style rule is present, and both rules
// remain.
TEST(StyleSheetTest, DeleteRuleErrors) {
  BindingErrorState empty_errors;
  ParsedSheet("")->DeleteRule(0, &empty_errors);
  EXPECT_EQ(empty_errors.code(), kIndexSizeErrorCode);

  StyleSheet* sheet = ParsedSheet("@namespace x url(y); a {}");
  BindingErrorState errors;
  sheet->DeleteRule(0, &errors);
  EXPECT_EQ(errors.code(), kInvalidStateErrorCode);
  EXPECT_EQ(sheet->RuleCount(), 2u);
}

TEST(StyleSheetTest, AddRuleAlwaysAnswersMinusOne) {
  StyleSheet* sheet = ParsedSheet("");
  BindingErrorState errors;
  // Success and failure give the same -1, so the rule count proves this call worked and the error
  // code proves the later one failed: index 5 is past the single rule.
  EXPECT_EQ(sheet->AddRule(StyleText("a"), StyleText("color: red"), 0, &errors), -1);
  EXPECT_EQ(sheet->RuleCount(), 1u);
  BindingErrorState bad;
  EXPECT_EQ(sheet->AddRule(StyleText("a"), StyleText(""), 5, &bad), -1);
  EXPECT_EQ(bad.code(), kIndexSizeErrorCode);
}

TEST(StyleSheetTest, ChangingASharedSheetCopiesItAndReattachesRuleObjects) {
  ParsedStyleSheet* shared = ParseStyleSheet("a {} @media print { b {} }");
  // Must be set before the insertion below, which is expected to leave contents marked this way
  // untouched and work on a copy.
  shared->SetFlag(ParsedStyleSheet::kTextCached, true);
  StyleSheet* sheet = StyleSheet::CreateWithOwnerNode(shared, nullptr);
  RuleWrapper* style = sheet->RuleAt(0);
  auto* media = static_cast<GroupingRuleWrapper*>(sheet->RuleAt(1));
  // Item is called only once this holds, since the cast above checks nothing.
  ASSERT_TRUE(media->IsGrouping());
  RuleWrapper* inner = media->Item(0);

  BindingErrorState errors;
  EXPECT_EQ(sheet->InsertRule(StyleText("c {}"), 2, &errors), 2u);
  EXPECT_NE(sheet->contents(), shared);
  EXPECT_EQ(shared->RuleCount(), 2u);
  // Objects fetched before the copy must now point into it; otherwise a script holding one would
  // go on editing the shared contents.
  EXPECT_EQ(style->rule(), sheet->contents()->RuleAt(0));
  EXPECT_EQ(media->rule(), sheet->contents()->RuleAt(1));
  // Reattachment reaches nested rules as well, and the copy is deep: the child of the @media block
  // is a different rule from the one in the shared sheet.
  EXPECT_EQ(inner->rule(), media->group()->children().data()[0]);
  EXPECT_NE(inner->rule(), static_cast<GroupRule*>(shared->RuleAt(1))->children().data()[0]);

  // Later changes go to the copy in place.
  ParsedStyleSheet* copy = sheet->contents();
  // The change enters through a nested rule object, not the sheet. It makes no second copy, and
  // the shared block still holds only `b {}`.
  media->InsertRule(StyleText("d {}"), 1, &errors);
  EXPECT_EQ(sheet->contents(), copy);
  EXPECT_EQ(static_cast<GroupRule*>(shared->RuleAt(1))->children().size(), 1u);
}

TEST(GroupingRuleWrapperTest, InsertRuleErrorsAndDetachOnDelete) {
  StyleSheet* sheet = ParsedSheet("@supports (color: red) { a {} b {} }");
  auto* group = static_cast<GroupingRuleWrapper*>(sheet->RuleAt(0));
  struct Case {
    const char* rule;
    uint32_t index;
    int32_t code;
  } cases[] = {
      {"c {}", 3, kIndexSizeErrorCode},
      {"c {} d {}", 0, kSyntaxErrorCode},
      {"@namespace x url(y);", 0, kHierarchyRequestErrorCode},
      {"@import 'x.css';", 0, kHierarchyRequestErrorCode},
  };
  // Filled by the @namespace row and read by the @import row, so those rows must keep their order.
  // Both give the same code and differ only in message.
  RefString namespace_message;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    BindingErrorState errors;
    EXPECT_EQ(group->InsertRule(StyleText(c.rule), c.index, &errors), 0u);
    EXPECT_EQ(errors.code(), c.code);
    // The second character picks the row: 'n' for @namespace, 'i' for @import. In the style rule
    // rows it is a space, which matches neither.
    if (c.rule[1] == 'n') namespace_message = errors.message();
    if (c.rule[1] == 'i') {
      EXPECT_FALSE(errors.message() == namespace_message);
    }
    EXPECT_EQ(group->Length(), 2u);
  }

  RuleWrapper* a = group->Item(0);
  RuleWrapper* b = group->Item(1);
  EXPECT_EQ(a->ParentRule(), group);
  EXPECT_EQ(a->ParentStyleSheet(), sheet);
  BindingErrorState errors;
  // The children go from a b to a b c, then b c after the deletion. That leaves two, so the later
  // DeleteRule(2) is just past the end.
  EXPECT_EQ(group->InsertRule(StyleText("c {}"), 2, &errors), 2u);
  group->DeleteRule(0, &errors);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(a->ParentRule(), nullptr);
  EXPECT_EQ(a->ParentStyleSheet(), nullptr);
  EXPECT_EQ(group->Item(0), b);
  EXPECT_EQ(group->CssRules()->Length(), 2u);
  group->DeleteRule(2, &errors);
  EXPECT_EQ(errors.code(), kIndexSizeErrorCode);
}

// A group removed from its sheet keeps its children and stays editable through its own object.
// Index 1 appends after `a {}`.
TEST(GroupingRuleWrapperTest, InsertStillWorksOnceTheSheetIsGone) {
  StyleSheet* sheet = ParsedSheet("@media print { a {} }");
  auto* group = static_cast<GroupingRuleWrapper*>(sheet->RuleAt(0));
  BindingErrorState errors;
  sheet->DeleteRule(0, &errors);
  EXPECT_EQ(group->ParentStyleSheet(), nullptr);
  EXPECT_EQ(group->InsertRule(StyleText("b {}"), 1, &errors), 1u);
  EXPECT_EQ(group->Length(), 2u);
}

TEST(MediaListTest, AppendAndDeleteMedium) {
  StyleSheet* sheet = ParsedSheet("");
  EXPECT_EQ(sheet->Media(), nullptr);
  // Null queries leave the sheet without a media object; a parsed list gives it one, and repeated
  // calls return that same object.
  sheet->SetMediaQueries(nullptr);
  EXPECT_EQ(sheet->Media(), nullptr);
  sheet->SetMediaQueries(ParsedMediaQueryList::ParseText(StyleText("screen")));
  MediaList* media = sheet->Media();
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(sheet->Media(), media);

  BindingErrorState errors;
  // Ignored appends are silent: the same error state goes through all three calls and is still
  // clear after the first deletion.
  media->AppendMedium(StyleText("print"), &errors);
  media->AppendMedium(StyleText("screen"), &errors);      // already there
  media->AppendMedium(StyleText("tv, speech"), &errors);  // two media: ignored
  EXPECT_EQ(SheetText(media->MediaText()), "screen, print");
  EXPECT_EQ(media->Length(), 2u);
  EXPECT_EQ(SheetText(media->Item(1)), "print");
  EXPECT_TRUE(media->Item(2).IsNull());

  media->DeleteMedium(StyleText("screen, print"), &errors);  // two media: nothing removed
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(media->Length(), 2u);
  // A single medium that is not in the list is an error, unlike the two-media text above, which is
  // ignored.
  media->DeleteMedium(StyleText("tv"), &errors);
  EXPECT_EQ(errors.code(), kNotFoundErrorCode);
  EXPECT_NE(SheetText(errors.message()).find("'tv'"), std::string::npos);

  media->SetMediaText(StyleText("print, screen, print"));
  // A new state is needed because `errors` still holds the not-found code.
  BindingErrorState ok;
  media->DeleteMedium(StyleText("print"), &ok);  // every equal query goes
  EXPECT_FALSE(ok.HadError());
  EXPECT_EQ(SheetText(media->MediaText()), "screen");
  media->SetMediaText(StyleText(""));
  EXPECT_EQ(SheetText(media->MediaText()), "");
}

}  // namespace
}  // namespace engine
