/*
 * Checks which icons and which manifest a document offers for the links in its tree. A test gets
 * its document from Parsed or assembles the nodes by hand, then compares IconUrls, usually
 * flattened to strings by Listed, or ManifestLink with what the links should yield. What a link
 * declares is decided by LinkStandIn, which the fixture installs as the html hooks, so the
 * expectations rest on its reduced reading of rel and sizes.
 */
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Link elements as the HTML layer reads them, reduced to what these tests declare: rel "icon",
// "touch", "touch-precomposed" or "manifest", and sizes as numbers apart.
class LinkStandIn final : public DomHtmlHooks {
 public:
  Element* CreateHtmlElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  Element* CreateSvgElement(QualifiedName*, Document&, int32_t) override { return nullptr; }
  // The rel value is compared as a whole, so a link with several words in rel declares no icon
  // kind and no manifest here.
  LinkDeclaration DescribeLink(Element& link) override {
    LinkDeclaration declared;
    std::string rel = Utf8(link.GetAttributeByName(InternedString("rel").string()));
    if (rel == "icon") declared.icon_kind = kFaviconIcon;
    if (rel == "touch") declared.icon_kind = kTouchIcon;
    if (rel == "touch-precomposed") declared.icon_kind = kTouchPrecomposedIcon;
    if (rel == "manifest") declared.rel_flags = kLinkRelManifest;
    std::string sizes = Utf8(link.GetAttributeByName(InternedString("sizes").string()));
    // After each number strtol leaves end just behind it, and one space is stepped over: "57 72"
    // yields 57, then 72, then stops at the terminator. The value must hold only numbers and
    // spaces, since strtol does not advance on a letter.
    for (const char* p = sizes.c_str(); *p != '\0';) {
      char* end = nullptr;
      declared.icon_sizes.push_back(static_cast<int32_t>(strtol(p, &end, 10)));
      p = *end == ' ' ? end + 1 : end;
    }
    return declared;
  }
};

class DocumentIconLinksTest : public DomTest {
 protected:
  DocumentIconLinksTest() : services_({.html = &links_}) {}

  // The new document takes the place of the previous one in parsed_, so a pointer from an earlier
  // call is no longer kept alive by the fixture.
  Document* Parsed(const char* url, const char* markup) {
    parsed_ = GcRootHandle<Document>(HtmlDocument::Create(DocumentInit::Create(url, nullptr)));
    MarkupDocumentParser* parser = parsed_->ImplicitOpen();
    parser->Append(Str(markup));
    parser->Finish();
    return parsed_.Get();
  }
  // "kind url" per icon.
  static std::vector<std::string> Listed(const std::vector<IconUrl>& icons) {
    std::vector<std::string> out;
    for (const IconUrl& icon : icons) {
      out.push_back(std::to_string(icon.kind) + " " + icon.url.text() +
                    (icon.is_default ? " default" : ""));
    }
    return out;
  }
  // The document is released first, so the fixture no longer holds it while the base class tears
  // down.
  void TearDown() override {
    parsed_ = GcRootHandle<Document>();
    DomTest::TearDown();
  }

  // Declared before services_, which is given its address: members are destroyed in reverse order,
  // so the hooks outlive the scope that installed them.
  LinkStandIn links_;
  ScopedDomServices services_;
  GcRootHandle<Document> parsed_;
};

TEST_F(DocumentIconLinksTest, LaterIconsOfAKindComeFirstAndTheReplacedOnesLast) {
  Document* document = Parsed("https://site.test/dir/page.html",
                              "<head><link rel=icon href=first.ico>"
                              "<link rel=touch-precomposed href=p.png>"
                              "<link rel=touch href=t1.png><link rel=icon href=''>"
                              "<link rel=touch href=t2.png sizes='57 72' type=image/png>"
                              "<link rel=icon href=second.ico></head>"
                              "<body><link rel=icon href=body.ico>");
  // The kinds print as 1, 2 and 4 below: they are separate bits, so they can be combined into one
  // mask.
  std::vector<IconUrl> icons =
      document->IconUrls(kFaviconIcon | kTouchIcon | kTouchPrecomposedIcon);
  EXPECT_EQ(Listed(icons), (std::vector<std::string>{
                               "1 https://site.test/dir/second.ico",
                               "2 https://site.test/dir/t2.png",
                               "4 https://site.test/dir/p.png",
                               // Replaced icons, the last replaced first.
                               "1 https://site.test/dir/first.ico",
                               "2 https://site.test/dir/t1.png",
                           }));
  // Index 1 is t2.png, because the touch slot follows the favicon slot.
  EXPECT_EQ(icons[1].sizes, (std::vector<int32_t>{57, 72}));
  EXPECT_EQ(Utf8(icons[1].mime_type), "image/png");
  // The mask picks kinds.
  EXPECT_EQ(Listed(document->IconUrls(kTouchIcon)),
            (std::vector<std::string>{"2 https://site.test/dir/t2.png",
                                      "2 https://site.test/dir/t1.png"}));
}

TEST_F(DocumentIconLinksTest, AWebPageWithoutFaviconsOffersItsSitesDefault) {
  struct Case {
    const char* url;
    int32_t mask;
    std::vector<std::string> expected;
  } cases[] = {
      {"https://site.test/a/b.html", kFaviconIcon, {"1 https://site.test/favicon.ico default"}},
      {"http://site.test:8080/a", kFaviconIcon, {"1 http://site.test:8080/favicon.ico default"}},
      // Only favicons have a default, and only for web pages.
      {"https://site.test/", kTouchIcon, {}},
      {"kiln-app://main/index.html", kFaviconIcon, {}},
  };
  for (const Case& c : cases) {
    // The markup does hold an icon link, but one without an href. It is skipped, so the default
    // must still be offered where the case expects one.
    Document* document = Parsed(c.url, "<head><link rel=icon><title>t</title></head>");
    EXPECT_EQ(Listed(document->IconUrls(c.mask)), c.expected) << c.url;
  }
}

TEST_F(DocumentIconLinksTest, AnSvgDocumentOffersLinksAnywhereUnderItsRoot) {
  // Parsed only makes HTML documents, so this one is created directly and its tree is built node
  // by node.
  GcRootHandle<Document> svg(
      XmlDocument::Create(DocumentInit::Create("file:///pic.svg", nullptr), 0x60));
  RefString svg_ns = GetDomNames().svg_namespace.string();
  Element* root = svg->CreateElementNS(svg_ns, Str("svg"), &errors_);
  Element* group = svg->CreateElementNS(svg_ns, Str("g"), &errors_);
  // The link is made from an HTML tag name because IsLink asks for an HTML element, even inside an
  // svg tree.
  Element* link = svg->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("link")).get());
  link->SetAttributeByName(Str("rel"), Str("icon"), &errors_);
  link->SetAttributeByName(Str("href"), Str("pic.ico"), &errors_);
  svg->AppendChild(root, &errors_);
  root->AppendChild(group, &errors_);
  // The link sits two levels below the root, so looking only at the root's children would miss it.
  group->AppendChild(link, &errors_);
  EXPECT_EQ(Listed(svg->IconUrls(kFaviconIcon)), std::vector<std::string>{"1 file:///pic.ico"});
  // The same tree under another root offers nothing.
  GcRootHandle<Document> xml(
      XmlDocument::Create(DocumentInit::Create("file:///pic.xml", nullptr), 0x40));
  Element* other_root = xml->CreateElementNS(svg_ns, Str("svg"), &errors_);
  xml->AppendChild(other_root, &errors_);
  // The link belongs to the svg document until AdoptNode moves it over. The root is again an svg
  // element in the svg namespace, so the kind of document is what makes the difference.
  other_root->AppendChild(xml->AdoptNode(link, &errors_), &errors_);
  EXPECT_TRUE(xml->IconUrls(kFaviconIcon).empty());
}

TEST_F(DocumentIconLinksTest, TheManifestIsTheFirstHeadLinkThatNamesOne) {
  Document* document = Parsed("https://site.test/",
                              "<head><link rel=icon href=a.ico><link rel=manifest href=m1>"
                              "<link rel=manifest href=m2></head>");
  // The icon link is passed over and the walk returns at m1, so m2 is not reached.
  Element* manifest = document->ManifestLink();
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(Utf8(manifest->GetAttributeByName(Str("href"))), "m1");
  // ManifestLink looks only at the head's children, and this link is declared in the body.
  EXPECT_EQ(Parsed("https://site.test/", "<body><link rel=manifest href=m>")->ManifestLink(),
            nullptr);
}

}  // namespace
}  // namespace engine
