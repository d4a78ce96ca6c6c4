#include "engine/dom/parser/markup_document_parser.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/markup/markup_text.h"

namespace engine {
namespace {

// A script layer for tests: each prepared script calls `on_prepare`.
class TestScriptHook final : public runtime_base::ParserScriptHook {
 public:
  TestScriptHook() : previous_(runtime_base::SetParserScriptHook(this)) {}
  ~TestScriptHook() override { runtime_base::SetParserScriptHook(previous_); }

  void PrepareScript(runtime_base::ParserScriptRunner* runner, runtime_base::MarkupNode, uint32_t,
                     uint32_t) override {
    ++prepared;
    if (on_prepare) on_prepare(runner);
  }
  void ExecuteScript(runtime_base::ParserScriptRunner*, void*) override { ++executed; }

  std::function<void(runtime_base::ParserScriptRunner*)> on_prepare;
  int prepared = 0;
  int executed = 0;

 private:
  runtime_base::ParserScriptHook* previous_;
};

class MarkupDocumentParserTest : public DomTest {
 protected:
  MarkupDocumentParser* Open() {
    parser_ = GcRootHandle<MarkupDocumentParser>(document()->ImplicitOpen());
    return parser_.Get();
  }
  std::string Tree() { return DumpNodeTree(*document()); }

  DomLog log_;
  GcRootHandle<MarkupDocumentParser> parser_;
};

TEST_F(MarkupDocumentParserTest, AnEmptyDocumentEndsWithHtmlHeadAndBody) {
  RecordEvents(document(), &log_, {"readystatechange", "DOMContentLoaded"});
  MarkupDocumentParser* parser = Open();
  EXPECT_EQ(document()->ready_state(), kReadyStateLoading);
  parser->Finish();
  EXPECT_EQ(parser->state(), kParserStopped);
  EXPECT_EQ(Tree(), "#document\n  <html>\n    <head>\n    <body>\n");
  EXPECT_TRUE(document()->InQuirksMode());
  EXPECT_EQ(document()->ready_state(), kReadyStateComplete);
  EXPECT_EQ(document()->parsing_state(), kParsingStateFinished);
  EXPECT_EQ(log_, (DomLog{"event readystatechange at #document (script forbidden: 0)",
                          "event DOMContentLoaded at #document (script forbidden: 0)",
                          "event readystatechange at #document (script forbidden: 0)"}));
}

TEST_F(MarkupDocumentParserTest, BuildsRealNodesThroughTheTreeBuilder) {
  MarkupDocumentParser* parser = Open();
  parser->Append(Str("<!DOCTYPE html><table>x<tr><td>1</table><p>a<b>b<i>c</b>d"));
  parser->Finish();
  EXPECT_FALSE(document()->InQuirksMode());
  EXPECT_EQ(Tree(),
            "#document\n"
            "  <!DOCTYPE html>\n"
            "  <html>\n"
            "    <head>\n"
            "    <body>\n"
            "      \"x\"\n"
            "      <table>\n"
            "        <tbody>\n"
            "          <tr>\n"
            "            <td>\n"
            "              \"1\"\n"
            "      <p>\n"
            "        \"a\"\n"
            "        <b>\n"
            "          \"b\"\n"
            "          <i>\n"
            "            \"c\"\n"
            "        <i>\n"
            "          \"d\"\n");
  EXPECT_GT(parser->parse_errors().count(), 0u);
}

TEST_F(MarkupDocumentParserTest, TextInManyChunksBecomesOneTextNode) {
  MarkupDocumentParser* parser = Open();
  for (const char* piece : {"<p>one ", "two ", "&amp; three"}) parser->Append(Str(piece));
  parser->Finish();
  Element* body = static_cast<Element*>(document()->documentElement()->lastChild());
  ASSERT_NE(body->firstChild(), nullptr);
  Node* text = body->firstChild()->firstChild();
  EXPECT_EQ(text->nextSibling(), nullptr);
  EXPECT_TRUE(static_cast<Text*>(text)->data().EqualsCString("one two & three"));
}

// Text the tree builder hands over in pieces (runs of one kind of character read after the head,
// tokens of separate appends, tokens around an end tag that closes nothing) joins into one node:
// the pieces in order, narrow only when every piece fits 8 bits.
TEST_F(MarkupDocumentParserTest, TextPiecesOfMixedWidthsJoinInOrder) {
  struct Case {
    std::u16string markup;  // given in two appends, split at '|'
    std::u16string data;
    bool narrow;
  } cases[] = {
      {u"<title></title>\u20AC |x", u"\u20AC x", false},
      {u"<title></title>a |\u20AC", u"a \u20AC", false},
      {u"<title></title>\u00E9 |&amp; z", u"\u00E9 & z", true},
      {u"<title></title>one|", u"one", true},
      {u"<p>\u20AC</i>|x", u"\u20ACx", false},
      {u"<p>\u20AC</i>x|", u"\u20ACx", false},
  };
  // Each case twice: every piece as 16-bit input, then every piece that fits as 8-bit input
  // (whose text tokens reach the document without being widened).
  for (bool narrow_input : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(base::ConvertWideToUtf8(c.data) + (narrow_input ? " (8-bit input)" : ""));
      GcRootHandle<Document> page(
          HtmlDocument::Create(DocumentInit::Create("https://parser.test/", nullptr)));
      GcRootHandle<MarkupDocumentParser> parser(page->ImplicitOpen());
      size_t split = c.markup.find(u'|');
      for (const std::u16string& piece : {c.markup.substr(0, split), c.markup.substr(split + 1)}) {
        const uint32_t length = static_cast<uint32_t>(piece.size());
        parser->Append(narrow_input ? RefString::Adopt(runtime_base::MakeMarkupRecordFromUtf16(
                                          piece.data(), length))
                                    : MakeRefString16(piece.data(), length));
      }
      parser->Finish();
      Node* body = page->documentElement()->lastChild();
      Node* text = body->firstChild();
      if (text != nullptr && text->IsElementNode()) text = text->firstChild();
      ASSERT_NE(text, nullptr);
      ASSERT_EQ(text->nodeType(), Node::kTextNode);
      EXPECT_EQ(text->nextSibling(), nullptr);
      const RefString& data = static_cast<Text*>(text)->data();
      EXPECT_EQ(data, MakeRefString16(c.data.data(), static_cast<uint32_t>(c.data.size())));
      EXPECT_EQ(data.record()->Is8Bit(), c.narrow);
      page->DetachParser();
    }
  }
}

TEST_F(MarkupDocumentParserTest, TextIsStoredNarrowUnlessACharacterNeedsSixteenBits) {
  MarkupDocumentParser* parser = Open();
  std::u16string markup = u"<!--\u00FF\u00E9--><!--a\u0100--><p>\u00FF<p>b\u20AC";
  parser->Append(MakeRefString16(markup.data(), static_cast<uint32_t>(markup.size())));
  parser->Finish();
  Node* first = document()->firstChild();
  ASSERT_EQ(first->nodeType(), Node::kCommentNode);
  EXPECT_TRUE(static_cast<CharacterData*>(first)->data().record()->Is8Bit());
  EXPECT_FALSE(static_cast<CharacterData*>(first->nextSibling())->data().record()->Is8Bit());
  Node* body = document()->documentElement()->lastChild();
  EXPECT_TRUE(static_cast<Text*>(body->firstChild()->firstChild())->data().record()->Is8Bit());
  EXPECT_FALSE(static_cast<Text*>(body->lastChild()->firstChild())->data().record()->Is8Bit());
}

// Short text runs repeat across a page; each text node still reads its own run, whether the runs
// are equal, differ in one unit, end at the same place or pass the length the parser shares, and
// changing one node's text leaves the others that read the same run as they were.
TEST_F(MarkupDocumentParserTest, RepeatedShortRunsReadTheirOwnTextAndChangeAlone) {
  std::vector<std::string> runs = {" ",
                                   "\n  ",
                                   "ab",
                                   "ba",
                                   "ab",
                                   "\n  ",
                                   "a&amp;b",
                                   "a&b",
                                   std::string(24, 'x'),
                                   std::string(24, 'x'),
                                   std::string(25, 'x'),
                                   std::string(25, 'x'),
                                   std::string(23, 'x') + "y",
                                   "\xE9t\xE9",
                                   "\xE9t\xE9"};
  // Many different runs of each short length, so that runs meet in the parser's lookup.
  for (int i = 0; i < 300; ++i) runs.push_back("r" + std::to_string(i * 7919 % 1000));
  for (int i = 0; i < 300; ++i) runs.push_back(runs[(i * 13) % runs.size()]);
  std::string markup = "<!DOCTYPE html><body>";
  for (const std::string& run : runs) markup += "<p>" + run;
  auto widen = [](const std::string& text) {
    std::u16string out;
    for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
  };
  auto expected = [&](std::string run) {
    size_t at = run.find("&amp;");
    if (at != std::string::npos) run.replace(at, 5, "&");
    return widen(run);
  };
  for (bool narrow_input : {false, true}) {
    SCOPED_TRACE(narrow_input ? "8-bit input" : "16-bit input");
    GcRootHandle<Document> page(
        HtmlDocument::Create(DocumentInit::Create("https://parser.test/", nullptr)));
    GcRootHandle<MarkupDocumentParser> parser(page->ImplicitOpen());
    std::u16string wide = widen(markup);
    const auto length = static_cast<uint32_t>(wide.size());
    parser->Append(narrow_input ? RefString::Adopt(
                                      runtime_base::MakeMarkupRecordFromUtf16(wide.data(), length))
                                : MakeRefString16(wide.data(), length));
    parser->Finish();
    std::vector<Text*> texts;
    for (Node* p = page->documentElement()->lastChild()->firstChild(); p != nullptr;
         p = p->nextSibling()) {
      ASSERT_NE(p->firstChild(), nullptr);
      ASSERT_EQ(p->firstChild()->nodeType(), Node::kTextNode);
      texts.push_back(static_cast<Text*>(p->firstChild()));
    }
    ASSERT_EQ(texts.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      const std::u16string want = expected(runs[i]);
      EXPECT_EQ(texts[i]->data(), MakeRefString16(want.data(), static_cast<uint32_t>(want.size())))
          << "paragraph " << i;
      EXPECT_TRUE(texts[i]->data().record()->Is8Bit()) << "paragraph " << i;
    }
    // Equal short runs share their record; the parser's sharing never shows in their text.
    EXPECT_EQ(texts[2]->data().record(), texts[4]->data().record());
    texts[2]->AppendData(Str("c"));
    texts[1]->SetData(Str("changed"));
    texts[13]->ReplaceData(0, 1, Str("e"), &errors_);
    EXPECT_EQ(RefStringToUtf8(texts[2]->data()), "abc");
    EXPECT_EQ(RefStringToUtf8(texts[4]->data()), "ab");
    EXPECT_EQ(RefStringToUtf8(texts[1]->data()), "changed");
    EXPECT_EQ(RefStringToUtf8(texts[5]->data()), "\n  ");
    EXPECT_EQ(RefStringToUtf8(texts[13]->data()), "et\u00e9");
    EXPECT_EQ(RefStringToUtf8(texts[14]->data()), "\u00e9t\u00e9");
    page->DetachParser();
  }
}

// Each paragraph of the body in order: its class value and its class tokens' key ("" for none).
std::vector<std::pair<std::string, std::string>> ClassesOfParagraphs(Document* document) {
  std::vector<std::pair<std::string, std::string>> classes;
  for (Node* node = document->documentElement()->lastChild()->firstChild(); node != nullptr;
       node = node->nextSibling()) {
    auto* element = static_cast<Element*>(node);
    const SharedTokenSet* tokens = element->attribute_store()->class_tokens();
    classes.emplace_back(RefStringToUtf8(element->GetStoredAttribute(GetDomNames().class_attr)),
                         tokens != nullptr ? RefStringToUtf8(tokens->key().string()) : "");
  }
  return classes;
}

// Class values of the same length and end units are told apart, and a repeated value gives
// every element the same tokens.
TEST_F(MarkupDocumentParserTest, ClassValuesOfTheSameLengthAndEndsKeepTheirOwnTokens) {
  MarkupDocumentParser* parser = Open();
  parser->Append(Str("<!DOCTYPE html><p class=ab-c><p class=ax-c><p class=ab-c><p class='ab-c x'>"
                     "<p class=AB-C><p class=''><p class=\xE9" "b-c><p class=ab-c>"));
  parser->Finish();
  using Classes = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ClassesOfParagraphs(document()),
            (Classes{{"ab-c", "ab-c"},
                     {"ax-c", "ax-c"},
                     {"ab-c", "ab-c"},
                     {"ab-c x", "ab-c x"},
                     {"AB-C", "AB-C"},
                     {"", ""},
                     {"\u00e9b-c", "\u00e9b-c"},
                     {"ab-c", "ab-c"}}));
}

// In quirks mode the tokens of a class value fold its case however often the value repeats.
TEST_F(MarkupDocumentParserTest, QuirksModeFoldsTheCaseOfRepeatedClassValues) {
  MarkupDocumentParser* parser = Open();
  parser->Append(Str("<p class=Ab-C><p class=ab-c><p class=Ab-C>"));
  parser->Finish();
  ASSERT_TRUE(document()->InQuirksMode());
  using Classes = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ClassesOfParagraphs(document()),
            (Classes{{"Ab-C", "ab-c"}, {"ab-c", "ab-c"}, {"Ab-C", "ab-c"}}));
}

TEST_F(MarkupDocumentParserTest, TextAppendedDuringAPumpWaitsForTheOuterPump) {
  TestScriptHook hook;
  MarkupDocumentParser* parser = Open();
  std::string tree_during;
  uint32_t nesting_during = 0;
  hook.on_prepare = [&](runtime_base::ParserScriptRunner*) {
    nesting_during = parser->pump_nesting_level();
    parser->Append(Str("<p>nested</p>"));
    tree_during = Tree();
  };
  parser->Append(Str("<script></script>"));
  EXPECT_EQ(hook.prepared, 1);
  EXPECT_EQ(nesting_during, 1u);
  EXPECT_EQ(tree_during.find("nested"), std::string::npos);
  EXPECT_NE(Tree().find("\"nested\""), std::string::npos);
}

TEST_F(MarkupDocumentParserTest, FinishWhileAScriptBlocksDelaysTheEnd) {
  RecordEvents(document(), &log_, {"readystatechange", "DOMContentLoaded"});
  TestScriptHook hook;
  int blocking_script = 0;
  hook.on_prepare = [&](runtime_base::ParserScriptRunner* runner) {
    runner->BlockParser(&blocking_script);
  };
  MarkupDocumentParser* parser = Open();
  parser->Append(Str("<script></script><p>after"));
  EXPECT_TRUE(parser->IsPaused());
  EXPECT_EQ(Tree().find("after"), std::string::npos);
  parser->Finish();
  EXPECT_TRUE(parser->end_was_delayed());
  EXPECT_EQ(parser->state(), kParserParsing);
  EXPECT_TRUE(log_.empty());
  // The script loads: it runs, parsing resumes and the delayed end follows.
  parser->NotifyScriptLoaded(&blocking_script);
  EXPECT_EQ(hook.executed, 1);
  EXPECT_EQ(parser->state(), kParserStopped);
  EXPECT_NE(Tree().find("\"after\""), std::string::npos);
  EXPECT_EQ(document()->ready_state(), kReadyStateComplete);
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(MarkupDocumentParserTest, AFragmentParserLeavesTheReadyStateAndDropsScripts) {
  RecordEvents(document(), &log_, {"readystatechange", "DOMContentLoaded"});
  TestScriptHook hook;
  int32_t ready_state = document()->ready_state();
  DocumentFragment* fragment = document()->CreateDocumentFragment();
  Element* context = NewElement("div");
  GcRootHandle<MarkupDocumentParser> parser(
      MarkupDocumentParser::CreateForFragment(fragment, context, 0));
  parser->Append(Str("<script>x()</script><p>a<p>b"));
  parser->Finish();
  parser->Detach();
  EXPECT_EQ(hook.prepared, 0);
  EXPECT_EQ(document()->ready_state(), ready_state);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(DumpNodeTree(*fragment),
            "#document-fragment\n  <script>\n    \"x()\"\n  <p>\n    \"a\"\n  <p>\n    \"b\"\n");
}

TEST_F(MarkupDocumentParserTest, FragmentTokenizersStartInTheContextElementsState) {
  struct Case {
    const char* context;
    runtime_base::MarkupTokenizerState state;
  };
  const Case cases[] = {{"textarea", runtime_base::MarkupTokenizerState::kRcdata},
                        {"title", runtime_base::MarkupTokenizerState::kRcdata},
                        {"style", runtime_base::MarkupTokenizerState::kPlaintext},
                        {"script", runtime_base::MarkupTokenizerState::kPlaintext},
                        // Scripting is off for a document without a frame.
                        {"noscript", runtime_base::MarkupTokenizerState::kData},
                        {"div", runtime_base::MarkupTokenizerState::kData}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    GcRootHandle<MarkupDocumentParser> parser(MarkupDocumentParser::CreateForFragment(
        document()->CreateDocumentFragment(), NewElement(c.context), 0));
    EXPECT_EQ(parser->tokenizer_state(), c.state);
    EXPECT_EQ(static_cast<int32_t>(parser->tokenizer_state()),
              c.state == runtime_base::MarkupTokenizerState::kRcdata      ? 2
              : c.state == runtime_base::MarkupTokenizerState::kPlaintext ? 6
                                                                          : 0);
  }
}

TEST_F(MarkupDocumentParserTest, SvgContextsThatHoldHtmlReadTheirFragmentsAsHtml) {
  // foreignObject, desc and title read start tags and text as HTML, so a figure inside them is an
  // HTML element, and so does a MathML annotation-xml whose encoding names HTML (in any case);
  // under any other foreign element a tag that does not leave foreign content stays foreign.
  struct Case {
    const char* ns;
    const char* context;
    const char* encoding;
    bool html;
  };
  const char* const svg = "http://www.w3.org/2000/svg";
  const char* const math = "http://www.w3.org/1998/Math/MathML";
  const Case cases[] = {
      {svg, "foreignObject", nullptr, true},
      {svg, "desc", nullptr, true},
      {svg, "title", nullptr, true},
      {svg, "g", nullptr, false},
      {svg, "svg", nullptr, false},
      {math, "annotation-xml", "text/html", true},
      {math, "annotation-xml", "Application/XHTML+XML", true},
      {math, "annotation-xml", "image/svg+xml", false},
      {math, "annotation-xml", nullptr, false},
      {math, "mrow", "text/html", false},
  };
  const DomNames& names = GetDomNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.context) + " " + (c.encoding ? c.encoding : "-"));
    Element* context = document()->CreateElementNS(Str(c.ns), Str(c.context), &errors_);
    ASSERT_NE(context, nullptr);
    if (c.encoding != nullptr) {
      context->SetAttributeNS(RefString(), Str("encoding"), Str(c.encoding), &errors_);
    }
    DocumentFragment* fragment = document()->CreateDocumentFragment();
    GcRootHandle<MarkupDocumentParser> parser(
        MarkupDocumentParser::CreateForFragment(fragment, context, 0));
    parser->Append(Str("<figure>a</figure>"));
    parser->Finish();
    parser->Detach();
    ASSERT_NE(fragment->firstChild(), nullptr);
    ASSERT_TRUE(fragment->firstChild()->IsElementNode());
    const auto* figure = static_cast<const Element*>(fragment->firstChild());
    EXPECT_EQ(figure->namespaceURI() == names.html_namespace, c.html);
    EXPECT_EQ(figure->namespaceURI() == context->namespaceURI(), !c.html);
    EXPECT_EQ(DumpNodeTree(*fragment), "#document-fragment\n  <figure>\n    \"a\"\n");
  }
}

TEST_F(MarkupDocumentParserTest, BytesAreDecodedInTheEncodingTheDocumentDeclares) {
  MarkupDocumentParser* parser = Open();
  std::string bytes = "<meta charset=koi8-r><p>\xC1\xC2";
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  parser->Finish();
  EXPECT_STREQ(parser->decoder()->encoding().name(), "KOI8-R");
  EXPECT_STREQ(document()->encoding_data().encoding.name(), "KOI8-R");
  EXPECT_NE(Tree().find("\"\xD0\xB0\xD0\xB1\""), std::string::npos);  // "аб" in UTF-8
  EXPECT_EQ(parser->ignored_encoding_declarations(), 0u);
}

// Bytes are decoded into pieces, narrow around the odd wide character: text nodes, attribute
// values and comments that span pieces read as they would from one string, and text of a node
// that needs no wide character stays narrow.
TEST_F(MarkupDocumentParserTest, BytesDecodedInPiecesBuildTheSameTree) {
  const std::string a(80, 'a');
  const std::string bytes = "<meta charset=utf-8><p title='" + a + "\xE2\x86\x92" + a + "'>" + a +
                            "\xE2\x86\x92" + a + "\r\n" + a + "<!--" + a + "\xC3\xA9\xE2\x82\xAC" +
                            a + "--><p>" + a + "</p>";
  std::u16string text;
  base::ConvertUtf8ToWideInto(bytes.data(), bytes.size(), &text);
  GcRootHandle<Document> other(
      HtmlDocument::Create(DocumentInit::Create("https://other.test/", nullptr)));
  GcRootHandle<MarkupDocumentParser> whole(other->ImplicitOpen());
  whole->Append(MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
  whole->Finish();
  const std::string expected = DumpNodeTree(*other);
  other->DetachParser();
  MarkupDocumentParser* parser = Open();
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  parser->Finish();
  EXPECT_EQ(Tree(), expected);
  Node* body = document()->documentElement()->lastChild();
  EXPECT_TRUE(static_cast<Text*>(body->lastChild()->firstChild())->data().record()->Is8Bit());
}

TEST_F(MarkupDocumentParserTest, ADeclarationCutOffByTheEndOfTheDataLeavesTheDefault) {
  // The data ends inside the attribute's value: the prescan takes nothing, and neither does the
  // tree builder, which never sees a finished meta tag.
  MarkupDocumentParser* parser = Open();
  std::string bytes = "<meta charset=euc-jp";
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  parser->Finish();
  EXPECT_STREQ(parser->decoder()->encoding().name(), "windows-1252");
  EXPECT_STREQ(document()->encoding_data().encoding.name(), "windows-1252");
}

TEST_F(MarkupDocumentParserTest, ADeclarationPastThePrescanSwitchesOnlyWhileAllWasAscii) {
  // Past the prescan's 1024 bytes the tree builder meets the meta element; the chunk after it is
  // decoded in the declared encoding when nothing before it needed another reading.
  struct Case {
    const char* name;
    std::string before;  // after the padding, before the declaration
    const char* text;    // the paragraph's text in UTF-8
    uint32_t ignored;
  };
  const Case cases[] = {
      {"ascii so far", "", "\xD0\xB0", 0},
      {"a byte already read as windows-1252", "<title>\xC1</title>", "\xC3\x81", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GcRootHandle<Document> document(
        HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
    GcRootHandle<MarkupDocumentParser> parser(document->ImplicitOpen());
    std::vector<std::string> chunks = {"<!DOCTYPE html>" + std::string(1100, ' ') + c.before,
                                       "<meta charset=koi8-r>", "<p>\xC1"};
    for (const std::string& chunk : chunks) {
      parser->AppendBytes(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
    }
    parser->Finish();
    std::string tree = DumpNodeTree(*document);
    EXPECT_NE(tree.find("<p>\n        \"" + std::string(c.text) + "\""), std::string::npos) << tree;
    EXPECT_EQ(parser->ignored_encoding_declarations(), c.ignored);
    // The document's encoding follows the decoder's, switched or not.
    EXPECT_TRUE(document->encoding_data().encoding == parser->decoder()->encoding());
  }
}

}  // namespace
}  // namespace engine
