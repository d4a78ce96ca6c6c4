#include <string>

#include <gtest/gtest.h>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "engine/dom/names/document_locale.h"
#include "engine/dom/names/document_runtime_switches.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {
namespace {

class DocumentMetadataTest : public testing::Test {
 protected:
  DocumentMetadataTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_}) {}
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  Element* NewElement(Document* document, const char* tag) {
    return document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  static RefString Str(const char* text) {
    RefString made;
    MakeRefString(&made, text);
    return made;
  }
  static std::u16string Units(const RefString& text) {
    std::u16string units;
    for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
    return units;
  }
  static std::string Attribute(Element* element, const char* name) {
    int32_t index = element->FindAttributeIndexByName(Str(name));
    return index < 0 ? "(none)" : Utf8(element->AttributeAt(static_cast<uint32_t>(index)).value);
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  BindingErrorState errors_;
};

ViewportDescription DescriptionOfKind(int32_t kind, float zoom) {
  ViewportDescription description;
  description.kind = kind;
  description.zoom = zoom;
  return description;
}

// The legacy description counts only where the page allows legacy sources, and then only when
// its kind ranks above the document's own.
TEST_F(DocumentMetadataTest, TheEffectiveViewportDescriptionPrefersTheOwnUnlessLegacyRanksHigher) {
  struct Case {
    const char* name;
    bool legacy_allowed;
    int32_t own_kind;
    int32_t legacy_kind;
    float expected_zoom;  // own: 1, legacy: 2
  };
  const Case cases[] = {
      {"same kind", true, 2, 2, 1.0f},           {"legacy ranks higher", true, 2, 3, 2.0f},
      {"legacy not allowed", false, 2, 3, 1.0f}, {"no own description", true, 0, 1, 2.0f},
      {"own ranks higher", true, 3, 1, 1.0f},
  };
  TestFrame* frame = frames_.NewFrame("a");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames_.page_settings_flags = c.legacy_allowed ? kLegacyViewportSourcesSetting : 0;
    frame->document->SetLegacyViewportDescription(DescriptionOfKind(c.legacy_kind, 2.0f));
    frame->document->SetViewportDescription(DescriptionOfKind(c.own_kind, 1.0f));
    EXPECT_EQ(frame->document->EffectiveViewportDescription().zoom, c.expected_zoom);
  }
}

// Only the main frame's page client hears the description; calculated lengths survive the copy.
TEST_F(DocumentMetadataTest, OnlyTheMainFrameTellsItsViewportDescription) {
  TestFrame* main = frames_.NewFrame("main");
  TestFrame* child = frames_.NewFrame("child", main);
  log_.clear();
  ViewportDescription description = DescriptionOfKind(2, 1.0f);
  description.max_width = runtime_base::Length::Calculated(10, 50, false);
  child->document->SetViewportDescription(description);
  main->document->SetViewportDescription(description);
  EXPECT_EQ(log_, DomLog{"main: viewport kind 2"});
  ViewportDescription effective = main->document->EffectiveViewportDescription();
  EXPECT_TRUE(effective.max_width == description.max_width);
}

// A title read as Latin-1 is decoded again when the real encoding arrives; a title with element
// children, or a change that does not start from Latin-1, keeps its text.
TEST_F(DocumentMetadataTest, AnEncodingChangeFromLatin1DecodesTheTitleAgain) {
  struct Case {
    const char* name;
    bool element_child;
    bool from_latin1;
    std::u16string expected;
  };
  const std::u16string as_latin1 = u"Caf\u00C3\u00A9";  // the UTF-8 bytes of "Café"
  const Case cases[] = {
      {"text-only title", false, true, u"Caf\u00E9"},
      {"title with an element child", true, true, as_latin1},
      {"not from Latin-1", false, false, as_latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrame* frame = frames_.NewFrame(c.name);
    Document* document = frame->document;
    Element* html = NewElement(document, "html");
    document->AppendChild(html, &errors_);
    Element* title = NewElement(document, "title");
    html->AppendChild(title, &errors_);
    title->AppendChild(
        document->CreateTextNode(MakeRefString16(as_latin1.data(), as_latin1.size())), &errors_);
    if (c.element_child) title->AppendChild(NewElement(document, "b"), &errors_);
    document->SetTitleElement(title);

    DocumentEncodingData start;
    start.encoding = c.from_latin1 ? runtime_base::Latin1Encoding()
                                   : runtime_base::FindTextEncoding("iso-8859-2");
    document->SetEncodingData(start);
    DocumentEncodingData utf8;
    utf8.encoding = runtime_base::Utf8Encoding();
    document->SetEncodingData(utf8);
    EXPECT_EQ(Units(title->TextContent()), c.expected);
    EXPECT_TRUE(document->encoding_data().encoding == runtime_base::Utf8Encoding());
  }
}

// The visual Hebrew encoding orders text visually: switching to it and back restyles.
TEST_F(DocumentMetadataTest, VisualOrderingFollowsTheEncoding) {
  TestFrame* frame = frames_.NewFrame("a");
  Document* document = frame->document;
  DocumentEncodingData visual;
  visual.encoding = runtime_base::FindTextEncoding("iso-8859-8");
  ASSERT_TRUE(visual.encoding.IsValid());
  document->SetEncodingData(visual);
  EXPECT_TRUE(document->visually_ordered());
  DocumentEncodingData logical;
  logical.encoding = runtime_base::FindTextEncoding("iso-8859-8-i");
  document->SetEncodingData(logical);
  EXPECT_FALSE(document->visually_ordered());
}

// A srcdoc document under the default policy refers as its parent does; its own explicit
// policy wins.
TEST_F(DocumentMetadataTest, ASrcdocDocumentTakesItsParentsReferrerPolicyByDefault) {
  TestFrame* parent = frames_.NewFrame("parent");
  parent->document->StoreReferrerPolicy(5);
  TestFrame* child = frames_.NewFrame("child", parent, [&](DocumentInit* init) {
    init->parent_document = parent->document;
    init->treat_as_srcdoc = true;
  });
  TestFrame* plain = frames_.NewFrame("plain", parent);
  EXPECT_EQ(child->document->ReferrerPolicy(), 5);
  EXPECT_EQ(plain->document->ReferrerPolicy(), 1);
  child->document->StoreReferrerPolicy(3);
  EXPECT_EQ(child->document->ReferrerPolicy(), 3);
}

int32_t ReasonSamples(int32_t reason) {
  base::HistogramRoot* histogram =
      base::HistogramRegistry::FindHistogram(kDeferredLoadReasonHistogram);
  return histogram == nullptr ? 0 : histogram->CopySamples()->GetCount(reason);
}

// Each newly reached reason is sampled once, and only after the loader committed a real load.
TEST_F(DocumentMetadataTest, DeferredLoadReasonsAreSampledOncePerReasonReached) {
  base::HistogramRegistry::Instance();
  TestFrame* frame = frames_.NewFrame("a");
  Document* document = frame->document;
  int32_t before[4] = {ReasonSamples(0), ReasonSamples(1), ReasonSamples(2), ReasonSamples(3)};

  frame->loader_state = 1;
  document->RecordDeferredLoadReason(1);
  EXPECT_EQ(document->deferred_load_reason(), 0);

  frame->loader_state = 2;
  document->RecordDeferredLoadReason(1);
  document->RecordDeferredLoadReason(3);
  document->RecordDeferredLoadReason(2);
  EXPECT_EQ(document->deferred_load_reason(), 3);
  EXPECT_EQ(ReasonSamples(1) - before[1], 1);
  EXPECT_EQ(ReasonSamples(2) - before[2], 1);
  EXPECT_EQ(ReasonSamples(3) - before[3], 1);
  EXPECT_EQ(ReasonSamples(0) - before[0], 0);
}

// The owner's new margins reach the body's attributes, a new scrolling mode the view; values
// equal to the owner's change nothing, and a frame without an owner ignores the call.
TEST_F(DocumentMetadataTest, FrameOwnerPropertiesReachTheBodyAndTheView) {
  TestFrame* frame = frames_.NewFrame("a");
  Document* document = frame->document;
  Element* html = NewElement(document, "html");
  document->AppendChild(html, &errors_);
  Element* body = NewElement(document, "body");
  html->AppendChild(body, &errors_);

  document->WillChangeFrameOwnerProperties(10, 12, 2, false);
  EXPECT_EQ(Attribute(body, "marginwidth"), "(none)");

  frame->has_owner_properties = true;
  frame->owner_properties = {.margin_width = 8, .margin_height = 8, .scrolling_mode = 0};
  log_.clear();
  document->WillChangeFrameOwnerProperties(10, 8, 2, false);
  EXPECT_EQ(Attribute(body, "marginwidth"), "10");
  EXPECT_EQ(Attribute(body, "marginheight"), "(none)");
  EXPECT_EQ(log_, DomLog{"a: scrolling 2"});
}

// Only documents whose styles use viewport units have them resolved again; the viewport
// listeners hear of every change.
TEST_F(DocumentMetadataTest, AViewportChangeRestylesOnlyDocumentsWithViewportUnits) {
  TestFrame* frame = frames_.NewFrame("a");
  log_.clear();
  frame->document->ViewportDependentStylesChanged();
  EXPECT_EQ(log_, DomLog{"style: viewport listeners"});
  log_.clear();
  frame->document->set_has_viewport_units();
  frame->document->ViewportDependentStylesChanged();
  EXPECT_EQ(log_, (DomLog{"style: viewport listeners", "style: viewport units"}));
}

// A base URL of a refused scheme keeps the previous base and tells the console why.
TEST_F(DocumentMetadataTest, ARefusedBaseSchemeIsReportedToTheConsole) {
  RecordingHtmlHooks html;
  ScopedDomServices scope({.html = &html});
  TestFrame* frame =
      frames_.NewFrame("a", nullptr, [](DocumentInit* init) { init->url = "https://a.test/page"; });
  Document* document = frame->document;
  Element* root = NewElement(document, "html");
  document->AppendChild(root, &errors_);
  Element* base = NewElement(document, "base");
  base->SetAttribute(QualifiedNameRef::Adopt(AttributeName("href")).get(), Str("data:text/html,x"));
  root->AppendChild(base, &errors_);
  document->ProcessBaseElement();
  EXPECT_EQ(document->base_url().text(), "https://a.test/page");
  ASSERT_EQ(html.messages.size(), 1u);
  EXPECT_EQ(html.messages[0].source, kConsoleSourceSecurity);
  EXPECT_EQ(html.messages[0].level, kConsoleLevelError);
  EXPECT_NE(html.messages[0].text.find("'data'"), std::string::npos);
}

// Locales are kept per language tag while language-aware form controls are on; otherwise, and
// for an empty tag, every element formats in the application's locale.
TEST_F(DocumentMetadataTest, LocalesAreCachedPerLanguageTagWhileTheSwitchIsOn) {
  TestFrame* frame = frames_.NewFrame("a");
  Document* document = frame->document;
  const DocumentLocale& fallback = DocumentLocale::Default();
  EXPECT_EQ(&document->CachedLocale(Str("de")), &fallback);

  DocumentRuntimeSwitches::Current().language_aware_form_controls = true;
  const DocumentLocale& swiss = document->CachedLocale(Str("de_CH"));
  EXPECT_EQ(swiss.language_tag(), "de-CH");
  EXPECT_EQ(&document->CachedLocale(Str("de_CH")), &swiss);
  EXPECT_NE(&document->CachedLocale(Str("fr")), &swiss);
  EXPECT_EQ(&document->CachedLocale(RefString()), &fallback);
  // An element formats in the locale of the language it inherits.
  Element* outer = NewElement(document, "div");
  outer->SetAttribute(QualifiedNameRef::Adopt(AttributeName("lang")).get(), Str("de_CH"));
  Element* inner = NewElement(document, "span");
  outer->AppendChild(inner, &errors_);
  EXPECT_EQ(&inner->Locale(), &swiss);
  DocumentRuntimeSwitches::Current().language_aware_form_controls = false;
  EXPECT_EQ(&inner->Locale(), &fallback);
}

}  // namespace
}  // namespace engine
