/*
 * Checks how base elements decide a document's base URL and base target, along with a few related
 * document settings. The fixture turns on the HTML element factory, so that tag names create the
 * real element classes, and puts an html element into the document. The tests then add, change and
 * remove base elements under it and read the outcome back from the document. A new base has its
 * attributes before it is inserted, so it takes effect at the moment it is connected.
 */
#include "engine/html/elements/base_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class BaseElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The hooks are in place before the first element is created, since they decide which class a
    // tag name gets.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
  }
  void TearDown() override {
    // The services go before DomTest's own teardown, in the reverse order of SetUp.
    scope_.reset();
    DomTest::TearDown();
  }

  // A connected base element with the attributes given (null: absent).
  Element* AddBase(const char* href, const char* target = nullptr) {
    Element* base = NewElement("base");
    if (href != nullptr) base->SetAttributeByName(Str("href"), Str(href), &errors_);
    if (target != nullptr) base->SetAttributeByName(Str("target"), Str(target), &errors_);
    html_->AppendChild(base, &errors_);
    return base;
  }

  std::string Base() const { return document()->base_url().text(); }

  std::unique_ptr<ScopedDomServices> scope_;
  Element* html_ = nullptr;
};

TEST_F(BaseElementTest, TheFirstHrefInTreeOrderWinsAndFollowsChangesAndRemoval) {
  // The casts and expectations in these tests depend on the factory making a BaseElement for the
  // tag.
  ASSERT_NE(dynamic_cast<BaseElement*>(NewElement("base")), nullptr);
  EXPECT_EQ(Base(), "https://a.test/");
  Element* no_href = AddBase(nullptr, "frame1");
  Element* first = AddBase("/dir/");
  AddBase("https://other.test/");
  // The first base in the tree has no href and is passed over; of the two that have one, /dir/
  // comes first.
  EXPECT_EQ(Base(), "https://a.test/dir/");
  // The target comes from the first base that has one, even without an href.
  EXPECT_TRUE(document()->base_target().EqualsCString("frame1"));

  first->SetAttributeByName(Str("href"), Str("sub/"), &errors_);
  EXPECT_EQ(Base(), "https://a.test/sub/");
  // Relative hrefs resolve against the document URL, not the previous base.
  first->SetAttributeByName(Str("href"), Str("sub/"), &errors_);
  // Resolved against the previous base, the repeated sub/ would have ended in /sub/sub/.
  EXPECT_EQ(Base(), "https://a.test/sub/");

  html_->RemoveChild(first, &errors_);
  EXPECT_EQ(Base(), "https://other.test/");
  html_->RemoveChild(no_href, &errors_);
  // The one base left has no target, so the document goes back to null instead of keeping frame1.
  EXPECT_TRUE(document()->base_target().IsNull());
}

TEST_F(BaseElementTest, BlankInvalidAndRefusedHrefs) {
  struct Case {
    const char* document_url;
    const char* href;
    const char* base;
  };
  // An empty expected base is not the same as a kept one: an href that does not resolve still
  // takes effect, as the empty URL, while a blank or refused one leaves the document's URL in
  // force.
  const Case cases[] = {
      // Whitespace only: the document URL stays the base.
      {"https://a.test/page", " \t\n ", "https://a.test/page"},
      {"https://a.test/page", "", "https://a.test/page"},
      // An href that does not resolve makes the base empty rather than the bad text.
      {"https://a.test/page", "http://[bad", ""},
      {"about:blank", "relative", ""},
      // Schemes that never serve as a base keep the previous one.
      {"https://a.test/page", "data:text/html,x", "https://a.test/page"},
      {"https://a.test/page", "JavaScript:alert(1)", "https://a.test/page"},
      {"https://a.test/page", "  https://b.test/x  ", "https://b.test/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    document()->SetUrl(c.document_url);
    Element* base = AddBase(c.href);
    EXPECT_EQ(Base(), c.base);
    // Left in place, this element would stay first in tree order and could decide the next case.
    html_->RemoveChild(base, &errors_);
    EXPECT_EQ(Base(), c.document_url);
  }
  // Compared as a difference, because the table above already contains refused schemes.
  int32_t refusals = document()->FeatureUseCount(kBaseUrlSchemeRefusedFeature);
  AddBase("data:text/html,x");
  EXPECT_EQ(document()->FeatureUseCount(kBaseUrlSchemeRefusedFeature), refusals + 1);
}

TEST_F(BaseElementTest, HrefResolvesAgainstTheDocumentUrlNotTheBase) {
  document()->SetUrl("https://a.test/dir/page?q#f");
  // This base on another host stays in force for the whole test, so an href wrongly resolved
  // against it would show that host.
  AddBase("https://b.test/");
  struct Case {
    const char* href;  // null: absent
    const char* resolved;
  };
  // A blank href is an empty reference: it keeps the path and ?q but loses #f, unlike an absent
  // one, which gives the document URL whole.
  const Case cases[] = {
      {nullptr, "https://a.test/dir/page?q#f"},
      {" \t\n ", "https://a.test/dir/page?q"},
      {" x ", "https://a.test/dir/x"},
      {"http://[bad", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href == nullptr ? "absent" : c.href);
    auto* base = static_cast<BaseElement*>(AddBase(c.href));
    EXPECT_EQ(base->Href().text(), c.resolved);
  }
}

TEST_F(BaseElementTest, TargetsWithLineBreaksAreKeptAndCounted) {
  // One value holds both a line break and a less-than sign, so a single insertion brings both
  // counters to 1 while the text is kept unchanged.
  AddBase(nullptr, "a\nb<");
  EXPECT_TRUE(document()->base_target().EqualsCString("a\nb<"));
  EXPECT_EQ(document()->FeatureUseCount(kBaseTargetWithLineBreakFeature), 1);
  EXPECT_EQ(document()->FeatureUseCount(kBaseTargetWithLessThanFeature), 1);
}

TEST_F(BaseElementTest, DocumentUrlChangesAndTheOverride) {
  document()->SetUrl("");
  EXPECT_EQ(document()->url(), "about:blank");
  // The override applies while no base element is present; the element added next takes precedence
  // over it.
  document()->SetBaseUrlOverride("https://override.test/");
  EXPECT_EQ(Base(), "https://override.test/");
  AddBase("https://element.test/");
  EXPECT_EQ(Base(), "https://element.test/");
}

TEST_F(BaseElementTest, DesignModeTakesOnAndOffIgnoringCase) {
  struct Step {
    const char* value;
    bool on;
  };
  // The steps build on each other: "yes" and the empty text are neither on nor off, so they leave
  // the state set by the step before.
  const Step steps[] = {{"ON", true}, {"yes", true}, {"Off", false}, {"", false}, {"on", true}};
  for (const Step& step : steps) {
    document()->SetDesignMode(Str(step.value));
    EXPECT_EQ(document()->InDesignMode(), step.on) << step.value;
  }
}

}  // namespace
}  // namespace engine
