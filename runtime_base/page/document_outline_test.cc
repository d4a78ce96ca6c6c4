/*
 * Checks the outline reader on whole documents, on line counting, on markup that ends early and on
 * character references. The tests call the two public functions directly and compare what they
 * return, so no page or engine is needed.
 */
#include "runtime_base/page/document_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

// Three items remain: the commented-out script, the template script and the script tag inside the
// style yield none. The text leaves out the title, the scripts, the iframe's fallback and the
// style.
TEST(DocumentOutlineTest, ReadsTitleTextScriptsAndFramesInOrder) {
  DocumentOutline outline = ReadDocumentOutline(
      "<!DOCTYPE html><!-- <script>no()</script> --><TITLE>\n A &amp;\tB </TITLE>"
      "<p class=x>one &lt;two&gt;</p><script type=\"text/javascript\">a()</script>"
      "<SCRIPT SRC=/lib.js></SCRIPT><script type=\"text/template\">skipped()</script>"
      "<iframe srcdoc=\"&lt;b&gt;in&quot;side\" src='x.html'><p>fallback</p></iframe>"
      "<style>p { content: '<script>' }</style><title>second</title>");
  ASSERT_TRUE(outline.title.has_value());
  EXPECT_EQ(*outline.title, u"A & B");
  EXPECT_EQ(outline.text, "one <two>");
  ASSERT_EQ(outline.items.size(), 3u);
  EXPECT_EQ(outline.items[0].kind, DocumentItem::Kind::kScript);
  EXPECT_EQ(outline.items[0].text, "a()");
  EXPECT_FALSE(outline.items[0].has_src);
  EXPECT_TRUE(outline.items[1].has_src);
  EXPECT_EQ(outline.items[1].src, "/lib.js");
  EXPECT_EQ(outline.items[2].kind, DocumentItem::Kind::kFrame);
  EXPECT_EQ(outline.items[2].srcdoc, "<b>in\"side");
  EXPECT_EQ(outline.items[2].src, "x.html");
}

// An inline script knows the document line its text starts on (from 0), line breaks inside
// skipped markup and earlier scripts counted.
TEST(DocumentOutlineTest, ScriptsKnowTheLineTheyStartOn) {
  DocumentOutline outline = ReadDocumentOutline(
      "<title>\nT</title>\n<script>\na()\nb()</script>\n<!--\n-->\n"
      "<style>\n</style><script\nsrc=x.js></script><script>c()</script>");
  ASSERT_EQ(outline.items.size(), 3u);
  // One break inside the title and one after it come before the first script's text.
  EXPECT_EQ(outline.items[0].line, 2);
  // Seven more breaks follow: three up to the end of the first script's line, two around the
  // comment, one in the style and one inside the second script's tag.
  EXPECT_EQ(outline.items[2].line, 9);
}

// The inputs stop inside a tag, a value, a comment or a raw-text element, or hold references that
// cannot be decoded.
TEST(DocumentOutlineTest, UnfinishedMarkupStillReads) {
  const char* cases[] = {
      "<",       "<script>never closed", "<iframe srcdoc='open",       "<!-- open", "a < b",
      "<title>", "<a href=\"x",          "&#xZZ; &#1114112; &unknown;"};
  for (const char* markup : cases) {
    SCOPED_TRACE(markup);
    ReadDocumentOutline(markup);  // must not crash or loop
  }
  EXPECT_EQ(ReadDocumentOutline("a < b").text, "a < b");
  // An unclosed script still becomes an item; at() throws if the list is empty instead of reading
  // past it.
  EXPECT_EQ(ReadDocumentOutline("<script>x()").items.at(0).text, "x()");
}

// 1114112 is 0x110000, one past the last code point, so it gives U+FFFD like NUL and the
// surrogate. An unknown name and an empty one stay as written.
TEST(DocumentOutlineTest, DecodesCharacterReferences) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#x20AC;", "\xE2\x82\xAC"},
      {"&#0;&#xD800;&#1114112;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&nosuch; & &;", "&nosuch; & &;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(DecodeCharacterReferences(c.in), c.out);
  }
}

}  // namespace
}  // namespace runtime_base
