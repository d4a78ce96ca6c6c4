/*
 * Checks meta elements against a document built on fake frame, style and layout hooks. Tests
 * either call Parse, which runs the viewport parser alone, or put elements into the head and look
 * at the document afterwards. Two records show the side effects: log_ collects what the fakes were
 * told, and html_.messages the console messages. Both keep growing during a test, so cases that
 * count messages clear them first.
 */
#include "engine/html/elements/meta_element.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/link_element.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;

// The HTML layer's element classes, keeping the console messages documents add.
class ConsoleKeepingHtmlHooks final : public HtmlElementFactoryHooks {
 public:
  // Keeps a copy, because the tests read the messages after the call that produced them has
  // returned.
  void AddConsoleMessage(Document&, const ConsoleMessage& message) override {
    messages.push_back(message);
  }
  std::vector<ConsoleMessage> messages;
};

// Gives each test a fresh frame whose document holds an html root with an empty head. The order of
// the members matters, since they are built in that order and destroyed in reverse.
class MetaElementTest : public testing::Test {
 protected:
  MetaElementTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_, .html = &html_}) {}
  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    // The page lets markup's legacy descriptions size it, so reports show what the meta set.
    frames_.page_settings_flags = kLegacyViewportSourcesSetting;
    Element* root = NewElement("html");
    document()->AppendChild(root, &errors_);
    head_ = NewElement("head");
    root->AppendChild(head_, &errors_);
    // Building the tree may have left entries, so the log is emptied here and tests can compare it
    // with exact lists.
    log_.clear();
  }
  // The frames are cleared before the collection, so that it runs on a heap they no longer take
  // part in.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  Document* document() const { return frame_->document; }
  Element* NewElement(const char* tag) {
    // The temporary reference owns the tag name until the end of this statement, so the pointer
    // from get() stays valid throughout the CreateElement call.
    return document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  static RefString Str(const char* text) {
    RefString made;
    MakeRefString(&made, text);
    return made;
  }
  // A meta element with the attributes given (null: absent), not yet inserted.
  Element* NewMeta(const char* name, const char* content) {
    Element* meta = NewElement("meta");
    if (name != nullptr) meta->SetAttributeByName(Str("name"), Str(name), &errors_);
    if (content != nullptr) meta->SetAttributeByName(Str("content"), Str(content), &errors_);
    return meta;
  }
  // The attributes are in place before the append, and a detached element does not act, so the
  // element takes effect once, at its insertion.
  Element* AddMeta(const char* name, const char* content) {
    Element* meta = NewMeta(name, content);
    head_->AppendChild(meta, &errors_);
    return meta;
  }
  // Goes around ProcessViewportContent, so no default zoom limits are filled in and an undeclared
  // zoom stays kViewportAuto. The document has a frame, without which the parser's warnings would
  // not be written.
  ViewportDescription Parse(const char* content, bool zero_quirk = false) {
    ViewportDescription description;
    MetaElement::ParseViewportContent(Str(content), &description, document(), zero_quirk);
    return description;
  }
  // Joins the messages as "[level] text" lines, for comparisons and for failure output. Each call
  // also checks that every message came from the rendering source.
  std::string Warnings() const {
    std::string text;
    for (const ConsoleMessage& message : html_.messages) {
      EXPECT_EQ(message.source, kConsoleSourceRendering);
      text += "[" + std::to_string(message.level) + "] " + message.text + "\n";
    }
    return text;
  }

  // Holds no useful value. Being the first member, its initialiser sets up the engine heap before
  // the others are built; the comma expression only turns that call into an int.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ConsoleKeepingHtmlHooks html_;
  // Declared after the hooks it points to, so it is built when they exist and destroyed while they
  // still do.
  ScopedDomServices services_;
  BindingErrorState errors_;
  TestFrame* frame_ = nullptr;
  Element* head_ = nullptr;
};

// Each row is parsed on its own and compared on widths, zoom and warnings. The number of warnings
// must match as well, so an extra message fails a row just as a missing one does.
TEST_F(MetaElementTest, ViewportDeclarationsAndTheirWarnings) {
  struct Case {
    const char* content;
    bool zero_quirk;
    Length min_width;
    Length max_width;
    float zoom;
    uint8_t zoom_is_explicit;
    // A piece of each warning, in order, joined by '|'; empty for none.
    const char* warnings;
  };
  // An accepted width puts kExtendToZoom into min_width and the length into max_width. Rows
  // expecting `unset` for both are those where no width was declared or a negative one was
  // refused.
  const Length unset = Length::Auto();
  const Length extend(LengthType::kExtendToZoom);
  // In the "colour=red, minimal-ui" row only the first key warns, since the second is known and
  // ignored. The " , = ," row holds nothing but separators, so no pair is made and nothing warns.
  const Case cases[] = {
      // The value before ';' keeps the ';': no keyword, no number, so the smallest length. No
      // pair warns once a ';' was seen; one warning about ';' follows.
      {"width=device-width; initial-scale=1", false, extend, Length::Fixed(1), 1, 1,
       "separates its pairs with ';'"},
      {"width=device-width, initial-scale=1", false, extend, Length(LengthType::kDeviceWidth), 1, 1,
       ""},
      {"WIDTH = 320 , Initial-Scale = 2", false, extend, Length::Fixed(320), 2, 1, ""},
      // Out of range zooms are clamped and are not explicit.
      {"initial-scale=20", false, unset, unset, 10, 0, "brought within its bounds"},
      {"initial-scale=0", false, unset, unset, 0.1f, 0, ""},
      {"initial-scale=0", true, unset, unset, kViewportAuto, 0, ""},
      {"initial-scale=-3", false, unset, unset, kViewportAuto, 0, ""},
      {"initial-scale=yes", false, unset, unset, 1, 0, ""},
      {"initial-scale=abc", false, unset, unset, 0.1f, 0,
       "The viewport key \"initial-scale\" cannot take \"abc\", so it was skipped."},
      // A number followed by letters is read as its number, with a warning.
      {"width=5000x", false, extend, Length::Fixed(5000), kViewportAuto, 0,
       "\"width\" took only the number at the start of \"5000x\""},
      {"width=20000", false, extend, Length::Fixed(10000), kViewportAuto, 0, ""},
      // A negative width leaves the widths as they were.
      {"width=-5", false, unset, unset, kViewportAuto, 0, ""},
      {"colour=red, minimal-ui", false, unset, unset, kViewportAuto, 0,
       "The viewport key \"colour\" is not known"},
      {"target-densitydpi=device-dpi", false, unset, unset, kViewportAuto, 0,
       "\"target-densitydpi\" has no effect here"},
      {"", false, unset, unset, kViewportAuto, 0, ""},
      {" , = ,", false, unset, unset, kViewportAuto, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // The rows share one list of messages; without this, the count below would include those of
    // earlier rows.
    html_.messages.clear();
    ViewportDescription d = Parse(c.content, c.zero_quirk);
    EXPECT_EQ(d.min_width, c.min_width);
    EXPECT_EQ(d.max_width, c.max_width);
    EXPECT_FLOAT_EQ(d.zoom, c.zoom);
    EXPECT_EQ(d.zoom_is_explicit, c.zoom_is_explicit);
    std::vector<std::string> expected;
    // Cuts the text at each '|'. For "a|b" the first round stores "a" and leaves "b"; the second
    // finds no bar, stores "b" and leaves nothing. An empty text gives no pieces.
    for (std::string rest = c.warnings; !rest.empty();) {
      size_t bar = rest.find('|');
      expected.push_back(rest.substr(0, bar));
      rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
    // Has to be an ASSERT: the loop below indexes the messages by the expected count and would
    // read past the end if there were fewer.
    ASSERT_EQ(html_.messages.size(), expected.size()) << Warnings();
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NE(html_.messages[i].text.find(expected[i]), std::string::npos) << Warnings();
      EXPECT_EQ(html_.messages[i].level, kConsoleLevelWarning);
    }
  }
}

TEST_F(MetaElementTest, UserZoomLimitsAndDensity) {
  // Parses several keys at once to show that each writes its own fields. The height follows the
  // same rule as a width: the minimum extends to the zoom and the maximum takes the declared
  // length.
  ViewportDescription d = Parse(
      "user-scalable=no, minimum-scale=0.5, maximum-scale=3, height=device-height, "
      "target-densitydpi=high-dpi");
  EXPECT_EQ(d.user_zoom, 0);
  EXPECT_EQ(d.user_zoom_is_explicit, 1);
  EXPECT_FLOAT_EQ(d.min_zoom, 0.5f);
  EXPECT_EQ(d.min_zoom_is_explicit, 1);
  EXPECT_FLOAT_EQ(d.max_zoom, 3);
  EXPECT_EQ(d.max_height, Length(LengthType::kDeviceHeight));
  EXPECT_EQ(d.min_height, Length(LengthType::kExtendToZoom));
  EXPECT_EQ(d.target_density, kTargetDensityHigh);

  // A number switches user zoom on from 1 (either sign) without making it explicit; densities
  // outside the accepted range are unset.
  d = Parse("user-scalable=-2, target-densitydpi=1000");
  // The value -2 counts by its size, 2, which is at least 1. Below, 0.5 falls short of 1 and gives
  // 0.
  EXPECT_EQ(d.user_zoom, 1);
  EXPECT_EQ(d.user_zoom_is_explicit, 0);
  EXPECT_EQ(d.target_density, kViewportAuto);
  d = Parse("user-scalable=0.5, target-densitydpi=160");
  EXPECT_EQ(d.user_zoom, 0);
  // 160 lies between the limits 70 and 400, so it is stored as given, while the 1000 above was
  // over the upper one.
  EXPECT_EQ(d.target_density, 160);
}

// Goes through insertion and not through Parse, so the zoom limits that the content leaves out are
// expected at their defaults, 0.25 and 5. The capital in "Viewport" also shows that names match in
// either case.
TEST_F(MetaElementTest, AConnectedViewportMetaSetsTheLegacyDescriptionWithDefaultZoomLimits) {
  Element* meta = AddMeta("Viewport", "width=device-width");
  const ViewportDescription& legacy = document()->legacy_viewport_description();
  EXPECT_EQ(legacy.kind, kViewportKindViewportMeta);
  EXPECT_EQ(legacy.max_width, Length(LengthType::kDeviceWidth));
  EXPECT_FLOAT_EQ(legacy.min_zoom, kViewportDefaultMinZoom);
  EXPECT_FLOAT_EQ(legacy.max_zoom, kViewportDefaultMaxZoom);
  EXPECT_EQ(log_, (DomLog{"a: viewport kind 3"}));

  // A change of the content applies again; the same content again reports nothing.
  meta->SetAttributeByName(Str("content"), Str("width=device-width, maximum-scale=10"), &errors_);
  // A declared maximum of 10 is kept as it is; the default of 5 applies only when none is
  // declared.
  EXPECT_FLOAT_EQ(document()->legacy_viewport_description().max_zoom, 10);
  meta->SetAttributeByName(Str("content"), Str("width=device-width, maximum-scale=10"), &errors_);
  // One entry is from the insertion and one from the first change. The second change made an equal
  // description, which is not stored again.
  EXPECT_EQ(log_.size(), 2u);
  // Without maximum-scale, the minimum is capped by the default maximum.
  meta->SetAttributeByName(Str("content"), Str("minimum-scale=8"), &errors_);
  // The declared 8 lies within the bounds for zooms, but the assumed maximum is 5, so the smaller
  // of the two is stored.
  EXPECT_FLOAT_EQ(document()->legacy_viewport_description().min_zoom, kViewportDefaultMaxZoom);
}

TEST_F(MetaElementTest, WeakerLegacyKindsNeverOverrideStrongerOnes) {
  AddMeta("mobileoptimized", "320");
  EXPECT_EQ(document()->legacy_viewport_description().kind, kViewportKindMobileOptimizedMeta);
  // The zoom of 1 comes from the fixed declaration for this name; the "320" in the content plays
  // no part.
  EXPECT_FLOAT_EQ(document()->legacy_viewport_description().zoom, 1);
  AddMeta("HandheldFriendly", "true");
  // The handheld-friendly kind ranks below the mobile-optimized one, so its declaration is dropped
  // before it is parsed.
  EXPECT_EQ(document()->legacy_viewport_description().kind, kViewportKindMobileOptimizedMeta);
  AddMeta("viewport", "initial-scale=2");
  EXPECT_EQ(document()->legacy_viewport_description().kind, kViewportKindViewportMeta);
  AddMeta("mobileoptimized", "480");
  EXPECT_EQ(document()->legacy_viewport_description().kind, kViewportKindViewportMeta);
  EXPECT_FLOAT_EQ(document()->legacy_viewport_description().zoom, 2);
  // Four elements were inserted but only two descriptions were stored. The elements of a weaker
  // kind reached neither the document nor the log.
  EXPECT_EQ(log_, (DomLog{"a: viewport kind 2", "a: viewport kind 3"}));
}

TEST_F(MetaElementTest, HandheldFriendlyActsOnlyWithTrue) {
  // With content other than "true" the name matches none of the later tests either, so the kind
  // stays 0.
  AddMeta("handheldfriendly", "false");
  EXPECT_EQ(document()->legacy_viewport_description().kind, 0);
  AddMeta("handheldfriendly", "true");
  EXPECT_EQ(document()->legacy_viewport_description().kind, kViewportKindHandheldFriendlyMeta);
  EXPECT_EQ(document()->legacy_viewport_description().max_width, Length(LengthType::kDeviceWidth));
}

// Covers three ways to be kept from acting: no content attribute, no connection to the document,
// and a place in a shadow tree. The checks come only after all three are set up, so any one of
// them acting would show.
TEST_F(MetaElementTest, NothingActsWithoutContentOutsideTheDocumentOrInAShadowTree) {
  AddMeta("viewport", nullptr);
  Element* detached = NewMeta("viewport", "width=100");
  Element* host = NewElement("div");
  head_->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  // An ASSERT, because the next line uses the root.
  ASSERT_NE(root, nullptr);
  // The host is already in the head, so what holds this element back is the shadow tree and not a
  // missing connection.
  root->AppendChild(NewMeta("viewport", "width=100"), &errors_);
  EXPECT_EQ(document()->legacy_viewport_description().kind, 0);
  EXPECT_TRUE(log_.empty());
  // Once connected, the detached one acts.
  head_->AppendChild(detached, &errors_);
  EXPECT_EQ(document()->legacy_viewport_description().max_width, Length::Fixed(100));
}

TEST_F(MetaElementTest, LaterViewportMetasMergeOnlyWhenTheSettingSaysSo) {
  AddMeta("viewport", "width=300");
  AddMeta("viewport", "initial-scale=2");
  // Without the setting, the second element starts from a blank description. The 300 of the first
  // is gone and the width is back at its default.
  EXPECT_EQ(document()->legacy_viewport_description().max_width, Length());
  // The flag is added with |= so that the setting made in SetUp stays on.
  frames_.page_settings_flags |= kPageSettingViewportMetaMergesContent;
  // Declares the width anew, since the earlier one was lost. This time the next element starts
  // from the stored description, so the width of 300 survives beside the new zoom of 3.
  AddMeta("viewport", "width=300");
  AddMeta("viewport", "initial-scale=3");
  EXPECT_EQ(document()->legacy_viewport_description().max_width, Length::Fixed(300));
  EXPECT_FLOAT_EQ(document()->legacy_viewport_description().zoom, 3);
  // The zero-values quirk of the settings reaches the parse.
  frames_.page_settings_flags |= kPageSettingViewportMetaZeroValuesQuirk;
  AddMeta("viewport", "initial-scale=0");
  // The merged description began with a zoom of 3. With the quirk, the 0 reads as unset and
  // overwrites it, so a merge does not protect an earlier value of the same key.
  EXPECT_EQ(document()->legacy_viewport_description().zoom, kViewportAuto);
}

TEST_F(MetaElementTest, ReferrerAndThemeColourNames) {
  struct Case {
    const char* content;
    int32_t policy;
    bool error;
  } cases[] = {
      {"no-referrer", kLinkPolicyNoReferrer, false}, {"ORIGIN", kLinkPolicyOrigin, false},
      {"never", kLinkPolicyNoReferrer, false},       {"always", kLinkPolicyUnsafeUrl, false},
      {"sometimes", kLinkPolicyUnsafeUrl, true},  // left as the previous one
  };
  // The rows share one document and their order counts: the last one names no policy and must find
  // the one set by "always" just before it. Moving rows would change what it expects.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    html_.messages.clear();
    AddMeta("referrer", c.content);
    EXPECT_EQ(document()->referrer_policy(), c.policy);
    ASSERT_EQ(html_.messages.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(html_.messages[0].level, kConsoleLevelError);
      // The error quotes the refused value, so the author of the page can find it.
      EXPECT_NE(html_.messages[0].text.find("'sometimes'"), std::string::npos);
    }
  }

  Element* theme = AddMeta("theme-color", "red");
  theme->SetAttributeByName(Str("content"), Str("blue"), &errors_);
  // Both the insertion and the change of content report to the frame. The entries are equal
  // because the colour itself is not passed on.
  EXPECT_EQ(log_, (DomLog{"a: theme colour", "a: theme colour"}));
}

TEST_F(MetaElementTest, ARefreshPragmaSchedulesARedirectWhenConnectedAndWhenChanged) {
  Element* meta = NewElement("meta");
  meta->SetAttributeByName(Str("http-equiv"), Str("Refresh"), &errors_);
  meta->SetAttributeByName(Str("content"), Str("3; url=next.html"), &errors_);
  // Both attributes were set while the element was detached, so nothing has been scheduled yet.
  EXPECT_TRUE(log_.empty());
  head_->AppendChild(meta, &errors_);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("next.html after 3 s"), std::string::npos) << log_[0];
  // A refresh acts again on a change of content, with no new insertion needed. The log must
  // therefore gain exactly one entry.
  meta->SetAttributeByName(Str("content"), Str("0; url=other.html"), &errors_);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[1].find("other.html after 0 s"), std::string::npos) << log_[1];
}

// The content-language pragma sets the document's language from the text before the first
// comma, without spaces; an empty result changes nothing. A set-cookie pragma sets nothing and
// says so on the console.
TEST_F(MetaElementTest, ContentLanguageAndSetCookiePragmas) {
  struct Case {
    const char* content;   // null: absent
    const char* language;  // null: unchanged (unset)
  } cases[] = {
      {"de", "de"},  {"  fr-CA , en", "fr-CA"}, {"en,de", "en"}, {" , de", nullptr},
      {"", nullptr}, {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content != nullptr ? c.content : "(absent)");
    // The rows share a document, so the language is reset first. A row that expects no change can
    // then simply look for null, and not for what the previous row left.
    document()->SetContentLanguage(RefString());
    Element* meta = NewElement("meta");
    meta->SetAttributeByName(Str("http-equiv"), Str("Content-Language"), &errors_);
    if (c.content != nullptr) meta->SetAttributeByName(Str("content"), Str(c.content), &errors_);
    head_->AppendChild(meta, &errors_);
    if (c.language == nullptr) {
      EXPECT_TRUE(document()->content_language().IsNull());
    } else {
      EXPECT_EQ(RefStringToUtf8(document()->content_language()), c.language);
    }
  }
  // None of the rows may have written to the console, which also proves that the message checked
  // below comes from the cookie element.
  EXPECT_EQ(Warnings(), "");
  Element* cookie = NewElement("meta");
  cookie->SetAttributeByName(Str("http-equiv"), Str("set-cookie"), &errors_);
  cookie->SetAttributeByName(Str("content"), Str("a=1"), &errors_);
  head_->AppendChild(cookie, &errors_);
  // The "[2]" is the level that Warnings() puts in front of the text.
  EXPECT_NE(Warnings().find("[2] A meta element asked to set a cookie"), std::string::npos)
      << Warnings();
  // The last row set no language and the set-cookie element must not set one either, so it is
  // still null.
  EXPECT_TRUE(document()->content_language().IsNull());
}

// None of these elements is ever inserted: the encoding is read from the attributes alone.
TEST_F(MetaElementTest, TheDeclaredEncodingComesFromCharsetOrContentType) {
  Element* charset = NewElement("meta");
  charset->SetAttributeByName(Str("charset"), Str("windows-1252"), &errors_);
  EXPECT_STREQ(MetaElement::DeclaredEncoding(*charset).name(), "windows-1252");
  Element* pragma = NewElement("meta");
  pragma->SetAttributeByName(Str("http-equiv"), Str("Content-Type"), &errors_);
  pragma->SetAttributeByName(Str("content"), Str("text/html; charset=utf-8"), &errors_);
  // The label is written in lower case in the content, while the encoding reports its own name,
  // "UTF-8".
  EXPECT_STREQ(MetaElement::DeclaredEncoding(*pragma).name(), "UTF-8");
  // Neither a charset attribute nor a content type is present, so the result is an invalid
  // encoding and not a default one.
  EXPECT_FALSE(MetaElement::DeclaredEncoding(*NewMeta("viewport", "width=1")).IsValid());
}

}  // namespace
}  // namespace engine
