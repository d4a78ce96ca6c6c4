/*
 * Checks the evaluator on its own and then through the parser that uses it for preloading. The
 * first test sends several scripts through one evaluator and compares the text each writes; the
 * second gives the parser the same script with the switch off and then on, and reads its counters
 * and dispatched preloads. The fixture holds the document and parser in root handles and puts the
 * process-wide switch back afterwards.
 */
#include "engine/dom/parser/document_write_evaluator.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

class DocumentWriteEvaluatorTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    document_ = GcRootHandle<Document>(
        HtmlDocument::Create(DocumentInit::Create("https://a.test/d/page.html", nullptr)));
  }
  void TearDown() override {
    SetDocumentWriteEvaluationEnabled(enabled_);
    if (parser_.Get() != nullptr) parser_->Detach();
    parser_ = GcRootHandle<MarkupDocumentParser>();
    document_ = GcRootHandle<Document>();
    BindingTest::TearDown();
  }

  GcRootHandle<Document> document_;
  GcRootHandle<MarkupDocumentParser> parser_;
  // Read when the fixture is constructed, before a test body can change the switch, so TearDown
  // restores the value found at the start.
  bool enabled_ = DocumentWriteEvaluationEnabled();
};

TEST_F(DocumentWriteEvaluatorTest, AScriptWritesIntoItsOwnContextOnly) {
  DocumentWriteEvaluator evaluator(*document_);
  ASSERT_TRUE(evaluator.HasCapturedTexts());
  EXPECT_TRUE(evaluator.EnsureEvaluationContext(isolate()));
  EXPECT_FALSE(evaluator.EnsureEvaluationContext(isolate()));
  const struct {
    const char16_t* source;
    const char16_t* written;
  } cases[] = {
      {u"document.write('<p>', 'a', '</p>')", u"<p>a</p>"},
      {u"document.writeln(1); document.write(2)", u"1\n2"},
      {u"window.document.write(self === window, ' ', location.hostname)", u"true a.test"},
      // What it wrote before it threw counts; a syntax error writes nothing.
      {u"document.write(location.href); throw new Error('x'); document.write('no')",
       u"https://a.test/d/page.html"},
      {u"document.write(", u""},
      // A script that never ends is stopped, and the next one runs.
      {u"document.write('a'); for (;;) {}", u"a"},
      {u"var leaked = 1; document.write(typeof leaked)", u"number"},
  };
  // The cases run in order in one context, so the case after the endless loop also proves that the
  // termination was cancelled; otherwise it would not write "number".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source)));
    EXPECT_EQ(evaluator.Evaluate(isolate(), c.source), c.written);
  }
  // The page's own context saw none of it and still runs.
  EXPECT_EQ(RunString("typeof leaked + ' ' + typeof document"), "undefined undefined");
}

TEST_F(DocumentWriteEvaluatorTest, TheParserPreloadsWhatAWritingScriptWouldWriteWhenSwitchedOn) {
  parser_ = GcRootHandle<MarkupDocumentParser>(document_->ImplicitOpen());
  // The closing tag is joined from two strings, as an inline script in markup needs, since a whole
  // one would end the script element early.
  const std::u16string source = u"document.write('<script src=\"w.js\"></' + 'script><p>')";
  SetDocumentWriteEvaluationEnabled(false);
  parser_->PreloadFromDocumentWriteScript(source);
  // With the switch off the script is still counted as considered, but it is not evaluated and
  // yields no preload.
  EXPECT_EQ(parser_->document_write_scripts_considered(), 1u);
  EXPECT_EQ(parser_->document_write_scripts_evaluated(), 0u);
  EXPECT_TRUE(parser_->dispatched_preloads().empty());

  SetDocumentWriteEvaluationEnabled(true);
  parser_->PreloadFromDocumentWriteScript(source);
  EXPECT_EQ(parser_->document_write_scripts_evaluated(), 1u);
  EXPECT_EQ(parser_->document_write_preloads_found(), 1u);
  ASSERT_EQ(parser_->dispatched_preloads().size(), 1u);
  // The relative w.js resolves against the document's /d/page.html, giving /d/w.js.
  EXPECT_EQ(parser_->dispatched_preloads()[0].url, "https://a.test/d/w.js");
  EXPECT_EQ(parser_->dispatched_preloads()[0].kind, runtime_base::kPreloadScript);
}

}  // namespace
}  // namespace engine
