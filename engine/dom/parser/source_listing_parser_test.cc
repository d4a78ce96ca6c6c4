// The source listing parser: which tokens the listing hears for HTML, XML and other resources,
// the exact source text of each, and a parser detached before its end.

#include "engine/dom/parser/source_listing_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/utf_conversion.h"

namespace engine {
namespace {

using runtime_base::MarkupToken;

class ListingSink final : public SourceListingSink {
 public:
  void AddSource(const std::u16string& source, const MarkupToken& token, bool flagged) override {
    entries.push_back(std::to_string(token.type()) + ":" + base::ConvertWideToUtf8(source) +
                      (flagged ? "!" : ""));
  }
  void DidFinishParsing() override { ++finished; }
  std::u16string RequestText() const override { return request; }

  std::string Joined() const {
    std::string joined;
    for (const std::string& entry : entries) joined += (joined.empty() ? "" : "|") + entry;
    return joined;
  }
  std::vector<std::string> entries;
  int finished = 0;
  std::u16string request;
};

constexpr char16_t kPage[] = u"<p class=a>x<script>if (a<b) {}</script><!--c-->";

TEST(SourceListingParserTest, TokensCarryTheirSourceAndTheMimeTypeChoosesTheStates) {
  struct Case {
    const char* mime_type;
    const char* listing;
  } cases[] = {
      // 2 start tag, 3 end tag, 4 comment, 5 characters, 6 end of file. The script's text is one
      // character token, as a tree builder would have switched the tokenizer.
      {"text/html", "2:<p class=a>|5:x|2:<script>|5:if (a<b) {}|3:</script>|4:<!--c-->|6:"},
      {"application/xhtml+xml",
       "2:<p class=a>|5:x|2:<script>|5:if (a<b) {}|3:</script>|4:<!--c-->|6:"},
      // Anything else is plain text: all characters, the script tag too (one token for each
      // piece of input).
      {"text/plain", "5:<p cl|5:ass=a>x<script>if (a<b) {}</script><!--c-->|6:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime_type);
    ListingSink sink;
    SourceListingParser parser(&sink, c.mime_type, {});
    // In two pieces, split inside a tag: the tag waits for its end.
    std::u16string page = kPage;
    parser.Append(std::u16string_view(page).substr(0, 5));
    parser.Append(std::u16string_view(page).substr(5));
    parser.Finish();
    EXPECT_EQ(sink.Joined(), c.listing);
    EXPECT_EQ(sink.finished, 1);
  }
}

// The name of a start tag picks the tokenizer's state for what follows: a tag inside text-only
// content is text, and only exact known names count.
TEST(SourceListingParserTest, AStartTagsNameChoosesTheStateOfWhatFollows) {
  struct Case {
    const char* tag;
    bool scripting;
    bool plugins;
    bool inner_tag_is_text;
  } cases[] = {
      {"title", false, false, true},     {"textarea", false, false, true},
      {"style", false, false, true},     {"xmp", false, false, true},
      {"iframe", false, false, true},    {"noframes", false, false, true},
      {"script", false, false, true},    {"plaintext", false, false, true},
      {"noscript", false, false, false}, {"noscript", true, false, true},
      {"noembed", false, false, false},  {"noembed", false, true, true},
      {"div", true, true, false},        {"titles", false, false, false},
      {"scrip", false, false, false},    {"made-up", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ListingSink sink;
    runtime_base::MarkupParserOptions options;
    options.scripting_enabled = c.scripting;
    options.plugins_enabled = c.plugins;
    SourceListingParser parser(&sink, "text/html", options);
    const std::string page = std::string("<") + c.tag + "><b>x";
    parser.Append(base::ConvertUtf8ToWide(page));
    parser.Finish();
    bool inner_is_tag = false;
    for (const std::string& entry : sink.entries) inner_is_tag |= entry == "2:<b>";
    EXPECT_EQ(!inner_is_tag, c.inner_tag_is_text) << sink.Joined();
  }
}

TEST(SourceListingParserTest, ADetachedParserNeitherPumpsNorReportsTheEnd) {
  ListingSink sink;
  SourceListingParser parser(&sink, "text/html", {});
  parser.Append(u"<p>tail");
  const size_t heard = sink.entries.size();
  parser.Detach();
  parser.Append(u"<b>");
  parser.Finish();
  EXPECT_EQ(sink.entries.size(), heard);
  EXPECT_EQ(sink.finished, 0);
  EXPECT_EQ(parser.state(), SourceListingParser::kDetached);
}

TEST(SourceListingParserTest, XmlTypes) {
  for (const char* type : {"text/xml", "application/xml", "image/svg+xml"}) {
    EXPECT_TRUE(SourceListingParser::IsXmlMimeType(type)) << type;
  }
  for (const char* type : {"text/html", "text/plain", "application/xmlish", ""}) {
    EXPECT_FALSE(SourceListingParser::IsXmlMimeType(type)) << type;
  }
}

// Tokens that repeat script carried by the request are flagged ("!"); the same markup with a
// request that does not carry it, or markup that is not script, is not.
TEST(SourceListingParserTest, TokensRepeatingScriptFromTheRequestAreFlagged) {
  struct Case {
    const char16_t* request;
    const char16_t* page;
    const char* listing;
  } cases[] = {
      // A script tag and its text echoed from an escaped query.
      {u"https://h/find?q=%3Cscript%3Ealert(1)%3C%2Fscript%3E", u"<p>hi<script>alert(1)</script>",
       "2:<p>|5:hi|2:<script>!|5:alert(1)!|3:</script>|6:"},
      // Case, '+' for a space and a second escape do not hide it.
      {u"https://h/?q=%253CSCRIPT+src%3Dx.js%253E", u"<script src=x.js>",
       "2:<script src=x.js>!|6:"},
      // An event handler attribute echoed from the query.
      {u"https://h/?name=%22%20onmouseover%3Dsteal()", u"<b onmouseover=steal()>",
       "2:<b onmouseover=steal()>!|6:"},
      {u"https://h/?go=javascript:run()", u"<a href=javascript:run()>x",
       "2:<a href=javascript:run()>!|5:x|6:"},
      // The same value in an ordinary attribute or in text outside a script is not script.
      {u"https://h/?q=alert(1)", u"<p title=alert(1)>alert(1)",
       "2:<p title=alert(1)>|5:alert(1)|6:"},
      // Script the request does not carry.
      {u"https://h/?q=hello", u"<script>alert(1)</script>", "2:<script>|5:alert(1)|3:</script>|6:"},
      // Too short to tell.
      {u"https://h/?q=%3Cscript%3Ea", u"<script>a</script>", "2:<script>!|5:a|3:</script>|6:"},
      // No request: nothing is flagged.
      {u"", u"<script>alert(1)</script>", "2:<script>|5:alert(1)|3:</script>|6:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(c.page));
    ListingSink sink;
    sink.request = c.request;
    SourceListingParser parser(&sink, "text/html", {});
    parser.Append(c.page);
    parser.Finish();
    EXPECT_EQ(sink.Joined(), c.listing);
  }
}

}  // namespace
}  // namespace engine
