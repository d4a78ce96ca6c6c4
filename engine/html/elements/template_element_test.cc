/*
 * Checks how template elements keep their contents apart from the page and how title elements
 * report to their document. The first fixture installs the frame and HTML element hooks, then
 * hangs a root div in the test document; template tests parse markup below it and compare nodes,
 * owning documents and serialized text. The title fixture builds on it but works in the document
 * of a test frame, and reads title changes from the log that the frame hooks write to.
 */
#include "engine/html/elements/template_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/text/utf_conversion.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/title_element.h"

namespace engine {
namespace {

// The member order matters: `frames_` is built with the address of `log_`, and `scope_` is given
// the address of `frames_`, so each is destroyed before what it points to.
class TemplateElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // Installed before the first NewElement call, so the root div is already made with the HTML
    // hooks in place.
    scope_ = std::make_unique<ScopedDomServices>(
        DomServices{.frame = &frames_, .html = GetHtmlElementFactoryHooks()});
    root_ = NewElement("div");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the frames go while the services are still installed, and the base
    // fixture comes last.
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }

  // `markup` parsed as the children of a new div below the root; the div.
  Element* Parse(const char* markup) {
    // The holder joins the tree before its markup is set, so parsed nodes are connected and can be
    // found by id. A failure is recorded with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    Element* holder = NewElement("div");
    root_->AppendChild(holder, &errors_);
    holder->SetInnerHtml(Str(markup), &errors_);
    EXPECT_FALSE(errors_.HadError());
    return holder;
  }
  // Looks at direct children alone, so a template nested in another's contents takes a second call
  // on `Content()`. Null when there is none.
  static TemplateElement* FirstTemplate(Node* parent) {
    for (Node* n = parent->firstChild(); n != nullptr; n = n->nextSibling()) {
      if (TemplateElement* t = ToTemplateElement(n)) return t;
    }
    return nullptr;
  }
  static std::string Markup(Element* element) { return Utf8(element->InnerHtml()); }

  DomLog log_;
  TestFrameHooks frames_{&log_};
  std::unique_ptr<ScopedDomServices> scope_;
  Element* root_ = nullptr;
};

// URL attribute values (an image's source) as the serializer's settings write them: as they are,
// or resolved against the document's base; script URLs keep readable quotes.
TEST_F(TemplateElementTest, SerializerSettingsResolveUrlAttributes) {
  document()->SetUrl("https://a.example/dir/page.html");
  Element* holder = Parse(
      "<img src=\"pic.png?a=1&amp;b=2\"><img src='javascript:f(\"x\")'>"
      "<img src=\"javascript:f(&quot;x&quot;, 'y') &amp;&amp; 1<2\">");
  // The expected strings have no div around them: the last argument leaves out the holder's own
  // tag.
  auto serialize = [&](int32_t mode) {
    MarkupSerializer serializer({.url_resolution = mode, .serialization_kind = 0});
    return Utf8(SerializeNodeToString(&serializer, *holder, true));
  };
  // The first value holds only double quotes and is written between single quotes. The second
  // holds both kinds, so it stays between double quotes with the inner ones escaped, and its bare
  // `<` comes back as `&lt;`.
  const char* scripts =
      "<img src='javascript:f(\"x\")'>"
      "<img src=\"javascript:f(&quot;x&quot;, 'y') &amp;&amp; 1&lt;2\">";
  EXPECT_EQ(serialize(0), std::string("<img src=\"pic.png?a=1&amp;b=2\">") + scripts);
  EXPECT_EQ(serialize(1),
            std::string("<img src=\"https://a.example/dir/pic.png?a=1&amp;b=2\">") + scripts);
  // Mode 2 resolves for a document that is no local file.
  EXPECT_EQ(serialize(2), serialize(1));
  // Nothing is parsed again here; changing the document's URL is enough, since mode 2 looks at it
  // while serializing.
  document()->SetUrl("file:///tmp/page.html");
  EXPECT_EQ(serialize(2), std::string("<img src=\"pic.png?a=1&amp;b=2\">") + scripts);
}

TEST_F(TemplateElementTest, TheContentIsMadeOnceInTheInertDocument) {
  TemplateElement* made = ToTemplateElement(NewElement("template"));
  ASSERT_NE(made, nullptr);
  // Has to come before the first `Content()` call, which makes the fragment; this getter reports
  // without making it.
  EXPECT_EQ(made->TemplateContentIfMade(), nullptr);
  TemplateContentFragment* content = made->Content();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(made->Content(), content);
  EXPECT_TRUE(content->IsTemplateContent());
  EXPECT_EQ(content->TemplateContentOwner(), made);
  Document* inert = document()->EnsureTemplateDocument();
  EXPECT_NE(inert, document());
  EXPECT_EQ(content->document(), inert);
  // The inert document is its own template document, so templates nested in contents share it and
  // no chain of further documents arises.
  EXPECT_EQ(inert->EnsureTemplateDocument(), inert);
  EXPECT_EQ(inert->frame(), nullptr);
}

TEST_F(TemplateElementTest, ParsedChildrenGoIntoTheContentAndMarkupComesFromIt) {
  Element* holder = Parse("<template id=t><b>bold</b><template><i>inner</i></template></template>");
  TemplateElement* outer = FirstTemplate(holder);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->firstChild(), nullptr);
  Node* bold = outer->Content()->firstChild();
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(NodeLabel(bold), "b");
  EXPECT_EQ(bold->document(), document()->EnsureTemplateDocument());
  // Skips the `b` element, and searches the contents because the outer template has no children of
  // its own.
  TemplateElement* inner = FirstTemplate(outer->Content());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(NodeLabel(inner->Content()->firstChild()), "i");
  // The inert contents are no part of the document: id lookups do not see them.
  EXPECT_EQ(document()->GetElementById(InternedString("t")), outer);

  EXPECT_EQ(Markup(holder),
            "<template id=\"t\"><b>bold</b><template><i>inner</i></template></template>");
  EXPECT_EQ(Markup(outer), "<b>bold</b><template><i>inner</i></template>");
  // The XML form writes the contents too.
  EXPECT_EQ(base::ConvertWideToUtf8(CreateXmlMarkupText(*outer, MarkupScope::kIncludeNode,
                                                        /*require_well_formed=*/true, nullptr)),
            "<template xmlns=\"http://www.w3.org/1999/xhtml\" id=\"t\"><b>bold</b>"
            "<template><i>inner</i></template></template>");
  // Setting a template's markup replaces its contents, not its children.
  outer->SetInnerHtml(Str("<tr><td>cell</td></tr>"), &errors_);
  EXPECT_EQ(outer->firstChild(), nullptr);
  // With a div as the context, the HTML parser would ignore the `tr` and `td` tags; they survive
  // because the template itself is the context.
  EXPECT_EQ(Markup(outer), "<tr><td>cell</td></tr>");
}

TEST_F(TemplateElementTest, ClonesCopyTheContentsOnlyWhenDeep) {
  Element* holder = Parse("<template><p>one</p><template><i>two</i></template></template>");
  TemplateElement* source = FirstTemplate(holder);
  // A child of the template itself (not of its contents) is copied as a child.
  source->AppendChild(NewElement("span"), &errors_);

  auto* shallow = ToTemplateElement(source->Clone(/*deep=*/false));
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(shallow->TemplateContentIfMade(), nullptr);
  EXPECT_EQ(shallow->firstChild(), nullptr);

  auto* deep = ToTemplateElement(source->Clone(/*deep=*/true));
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(NodeLabel(deep->firstChild()), "span");
  EXPECT_EQ(Markup(deep), Markup(source));
  // Equal markup would also result if both templates shared one fragment, so the nodes themselves
  // are compared.
  EXPECT_NE(deep->Content()->firstChild(), source->Content()->firstChild());
  EXPECT_EQ(deep->Content()->firstChild()->document(), document()->EnsureTemplateDocument());

  // A template below a cloned element takes its contents along, nested ones too.
  auto* copy = static_cast<Element*>(holder->Clone(/*deep=*/true));
  EXPECT_EQ(Markup(copy), Markup(holder));
  TemplateElement* nested = FirstTemplate(FirstTemplate(copy)->Content());
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(Markup(nested), "<i>two</i>");
}

TEST_F(TemplateElementTest, ContentsFollowTheTemplateIntoAnotherDocument) {
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  // Two templates are needed: adoption takes the first out of the holder, so the later
  // `FirstTemplate(holder)` finds the one with `y`.
  Element* holder = Parse("<template><b>x</b></template><template><i>y</i></template>");
  TemplateElement* moved = FirstTemplate(holder);
  TemplateContentFragment* content = moved->Content();
  Node* bold = content->firstChild();

  // Adoption moves the contents into the other document's inert document.
  ASSERT_NE(other->AdoptNode(moved, &errors_), nullptr);
  Document* other_inert = other->EnsureTemplateDocument();
  EXPECT_EQ(moved->document(), other.Get());
  // The fragment and its nodes are moved, not rebuilt, so the pointers taken before the adoption
  // still name them.
  EXPECT_EQ(moved->Content(), content);
  EXPECT_EQ(content->document(), other_inert);
  EXPECT_EQ(bold->document(), other_inert);

  // Importing copies the contents into the importing document's inert document.
  TemplateElement* kept = FirstTemplate(holder);
  auto* imported = ToTemplateElement(other->ImportNode(kept, /*deep=*/true, &errors_));
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(Markup(imported), "<i>y</i>");
  EXPECT_EQ(imported->Content()->firstChild()->document(), other_inert);
  EXPECT_EQ(kept->Content()->firstChild()->document(), document()->EnsureTemplateDocument());
}

TEST_F(TemplateElementTest, AContentCloneJoinsThePage) {
  Element* holder = Parse("<template><p id=made>copy</p></template>");
  TemplateElement* source = FirstTemplate(holder);
  Node* copy = source->Content()->Clone(/*deep=*/true);
  // Appending a fragment moves its children, so `root_` gains the paragraph and not `copy`, and
  // the paragraph is then looked up by id.
  root_->AppendChild(copy, &errors_);
  Element* made = document()->GetElementById(InternedString("made"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->document(), document());
  EXPECT_TRUE(made->IsConnected());
  // The source stays as it was.
  EXPECT_EQ(Markup(source), "<p id=\"made\">copy</p>");
}

// Uses the document of frame "a" rather than `document()`, which is why the expected log lines
// start with "a: ".
class TitleElementTest : public TemplateElementTest {
 protected:
  void SetUp() override {
    TemplateElementTest::SetUp();
    frame_ = frames_.NewFrame("a");
    Element* html = frame_->document->CreateElement(Str("html"), &errors_);
    frame_->document->AppendChild(html, &errors_);
    head_ = frame_->document->CreateElement(Str("head"), &errors_);
    html->AppendChild(head_, &errors_);
    // Drops whatever building the skeleton logged, so tests see their own entries alone.
    log_.clear();
  }
  TitleElement* NewTitle() {
    return ToTitleElement(frame_->document->CreateElement(Str("title"), &errors_));
  }

  TestFrame* frame_ = nullptr;
  Element* head_ = nullptr;
};

TEST_F(TitleElementTest, SetTextUpdatesTheDocumentTitleOnce) {
  TitleElement* title = NewTitle();
  ASSERT_NE(title, nullptr);
  // Inserting the still empty title adds no entry; the two expected below come from the text
  // nodes, one for each append.
  head_->AppendChild(title, &errors_);
  title->AppendChild(frame_->document->CreateTextNode(Str("a")), &errors_);
  title->AppendChild(frame_->document->CreateTextNode(Str("b")), &errors_);
  EXPECT_EQ(log_, (DomLog{"a: title a", "a: title ab"}));

  log_.clear();
  // Removing "a" and "b" is suppressed and the append reports, hence one entry. The document's
  // title has its spaces trimmed and collapsed, while `TitleText()` keeps them.
  title->SetText(Str("  new   title "));
  EXPECT_EQ(log_, DomLog{"a: title new title"});
  EXPECT_EQ(Utf8(title->TitleText()), "  new   title ");
  // The empty text leaves no children and updates once, from the removal.
  log_.clear();
  title->SetText(Str(""));
  EXPECT_EQ(title->firstChild(), nullptr);
  EXPECT_EQ(log_, DomLog{"a: title "});
  // textContent goes through the element the same way, and so does document.title.
  log_.clear();
  title->SetTextContent(Str("via text"));
  EXPECT_EQ(log_, DomLog{"a: title via text"});
  log_.clear();
  frame_->document->SetTitle(Str("set"));
  EXPECT_EQ(log_, DomLog{"a: title set"});
  EXPECT_EQ(Utf8(frame_->document->title()), "set");
}

TEST_F(TitleElementTest, OnlyConnectedTitlesOutsideShadowTreesCount) {
  Element* host = frame_->document->CreateElement(Str("div"), &errors_);
  head_->AppendChild(host, &errors_);
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  TitleElement* hidden = NewTitle();
  shadow->AppendChild(hidden, &errors_);
  hidden->SetText(Str("shadow"));
  TitleElement* detached = NewTitle();
  detached->SetText(Str("detached"));
  // Both titles have text, but `hidden` is in a shadow tree and `detached` is not connected, so
  // neither reaches the document.
  EXPECT_TRUE(log_.empty());

  TitleElement* shown = NewTitle();
  // Set before the insertion, so the text is reported once, by the insertion.
  shown->SetText(Str("shown"));
  head_->AppendChild(shown, &errors_);
  EXPECT_EQ(log_, DomLog{"a: title shown"});
  // No other title counts by now, so the removal leaves the document's title empty.
  head_->RemoveChild(shown, &errors_);
  EXPECT_EQ(log_, (DomLog{"a: title shown", "a: title "}));
}

}  // namespace
}  // namespace engine
