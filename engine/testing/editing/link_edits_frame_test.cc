// The create-link and unlink edits in laid-out pages: a link inserted at a caret with the URL as
// its text and selected, a selection wrapped in a link, links removed from a selection, and a
// caret that unlink leaves alone.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/edits/create_link_edit.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/edits/unlink_edit.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/testing/editing/paragraph_edit_fixture.h"

namespace engine {
namespace {

using LinkEditsTest = ParagraphEditTest;

RefString Url(const char* text) {
  RefString url;
  MakeRefString(&url, text);
  return url;
}

TEST_F(LinkEditsTest, CreateLinkOnACaretInsertsTheUrlAsALink) {
  Show("ab|cd");
  EXPECT_EQ(
      ApplyAndUndo(MakeGarbageCollected<CreateLinkEdit>(document(), Url("https://x.example/"))),
      "ab<a href=\"https://x.example/\">https://x.example/</a>cd");
  EXPECT_EQ(Caret(), "https://x.example/@0 range");
  EXPECT_EQ(Selected(), "https://x.example/");
}

// The styling edit given to a range: the link element to wrap with (or the kind of element to
// remove), and whether it only removes.
struct StylingRequest {
  std::string element;
  bool remove_only = false;
};

StylingRequest RequestOf(CompoundEdit* edit) {
  for (uint32_t i = 0; i < edit->child_count(); ++i) {
    EditOperation* child = edit->child(i);
    if (child->IsSimpleStep()) continue;
    auto* styling = static_cast<StylingEdit*>(child);
    if (styling->element() == nullptr) continue;
    Element* element = styling->element();
    std::string href;
    const RefString value = element->GetAttributeByName(Url("href"));
    for (uint32_t c = 0; c < value.Length(); ++c) href += static_cast<char>(value[c]);
    static const InternedString& link_tag = PermanentTagName("a");
    const std::string tag = element->HasHtmlTagName(link_tag) ? "a" : "other";
    return {tag + (href.empty() ? "" : " " + href), styling->remove_only()};
  }
  return {};
}

TEST_F(LinkEditsTest, ARangeIsStyledWithTheLinkElement) {
  Show("a|bc|d");
  auto* create = MakeGarbageCollected<CreateLinkEdit>(document(), Url("https://x.example/"));
  ASSERT_TRUE(create->Apply());
  EXPECT_EQ(RequestOf(create).element, "a https://x.example/");
  EXPECT_FALSE(RequestOf(create).remove_only);

  Show("<a href=u>a|bc|d</a>");
  auto* unlink = MakeGarbageCollected<UnlinkEdit>(document());
  ASSERT_TRUE(unlink->Apply());
  EXPECT_EQ(RequestOf(unlink).element, "a");
  EXPECT_TRUE(RequestOf(unlink).remove_only);
}

// The markup a range gets: the link wraps exactly the selected text (across other inline
// elements too), and unlink takes links out of the selected text only, leaving the parts outside
// it linked.
TEST_F(LinkEditsTest, RangesLinkedAndUnlinkedInTheMarkup) {
  struct Case {
    const char* inside;
    bool create;
    const char* after;
  } cases[] = {
      {"a|bc|d", true, "a<a href=\"https://x.example/\">bc</a>d"},
      {"|abcd|", true, "<a href=\"https://x.example/\">abcd</a>"},
      {"a|b<b>c|d</b>", true,
       "a<a href=\"https://x.example/\">b</a><b><a href=\"https://x.example/\">c</a>d</b>"},
      {"<a href=\"u\">a|bc|d</a>", false, "<a href=\"u\">a</a>bc<a href=\"u\">d</a>"},
      {"<a href=\"u\">|abcd|</a>", false, "abcd"},
      {"x|y<a href=\"u\">ab|cd</a>", false, "xyab<a href=\"u\">cd</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inside);
    Show(c.inside);
    CompoundEdit* edit = c.create ? static_cast<CompoundEdit*>(MakeGarbageCollected<CreateLinkEdit>(
                                        document(), Url("https://x.example/")))
                                  : MakeGarbageCollected<UnlinkEdit>(document());
    EXPECT_EQ(ApplyAndUndo(edit), c.after);
  }
}

TEST_F(LinkEditsTest, UnlinkOnACaretDoesNothing) {
  Show("<a href=\"u\">ab|cd</a>");
  auto* unlink = MakeGarbageCollected<UnlinkEdit>(document());
  EXPECT_EQ(ApplyAndUndo(unlink), "<a href=\"u\">abcd</a>");
  EXPECT_EQ(unlink->child_count(), 0u);
}

TEST_F(LinkEditsTest, NoSelectionNothingHappens) {
  Show("ab");
  Run("getSelection().removeAllRanges()");
  auto* create = MakeGarbageCollected<CreateLinkEdit>(document(), Url("u"));
  (void)create->Apply();
  EXPECT_EQ(Html(), "ab");
  EXPECT_EQ(create->child_count(), 0u);
}

}  // namespace
}  // namespace engine
