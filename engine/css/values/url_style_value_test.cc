/*
 * Checks how a CSS URL value finds the element it refers to. The fixture helpers build values from
 * a written and a resolved address, and documents at chosen URLs; the tests then ask for the
 * value's reference record, move the value to another document, and compare record pointers to see
 * when a record is reused. Separate tests cover scheme matching on raw text and the installable
 * resource creator, whose arguments land in a global that the test reads back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/style_resource_creator.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/url_scheme.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class UrlStyleValueTest : public DomTest {
 protected:
  static GcRootHandle<UrlStyleValue> Url(const char* relative, const char* absolute) {
    return GcRootHandle<UrlStyleValue>(
        MakeStyleValue<UrlStyleValue>(InternedString(relative), InternedString(absolute)));
  }
  static Document* DocumentAt(const char* url) {
    return HtmlDocument::Create(DocumentInit::Create(url, nullptr));
  }
  static std::string Text(const InternedString& text) { return RefStringToUtf8(text.string()); }
};

TEST_F(UrlStyleValueTest, ALocalReferenceKeepsItsFragmentAndIsNeverResolvedAgain) {
  GcRootHandle<UrlStyleValue> url = Url("#clip", "https://a.test/sheet.css#clip");
  EXPECT_TRUE(url.Get()->fragment_only());
  EXPECT_EQ(Text(url.Get()->FragmentIdentifier()), "clip");
  const UrlReferenceRecord* reference = url.Get()->ResolveElementReference(*document());
  EXPECT_TRUE(reference->local());
  EXPECT_TRUE(reference->url().IsNull());
  EXPECT_EQ(Text(reference->fragment()), "clip");
  // Asking again must give the same pointer: the record is kept, not rebuilt per call.
  EXPECT_EQ(url.Get()->ResolveElementReference(*document()), reference);

  GcRootHandle<Document> other(DocumentAt("https://b.test/dir/page.html"));
  // Resolving afresh would move the value onto the second document's address; a fragment-only
  // value must keep its old address and record.
  url.Get()->ReResolve(*other.Get());
  EXPECT_EQ(Text(url.Get()->absolute()), "https://a.test/sheet.css#clip");
  EXPECT_EQ(url.Get()->ResolveElementReference(*document()), reference);
}

TEST_F(UrlStyleValueTest, AReferenceToTheDocumentsOwnUrlIsLocal) {
  // The written form is a full address here, so locality has to come from comparing the resolved
  // address with the document's.
  GcRootHandle<UrlStyleValue> own = Url("https://a.test/#mask", "https://a.test/#mask");
  GcRootHandle<Document> page(DocumentAt("https://a.test/#mask"));
  const UrlReferenceRecord* reference = own.Get()->ResolveElementReference(*page.Get());
  EXPECT_TRUE(reference->local());
  EXPECT_TRUE(reference->url().IsNull());
  EXPECT_EQ(Text(reference->fragment()), "mask");

  // The fragments take no part: the document's own address with any fragment, or none, is the
  // document itself; another path or query is not.
  struct Case {
    const char* absolute;
    const char* document;
    bool local;
  } cases[] = {
      {"https://a.test/page.html#clip", "https://a.test/page.html", true},
      {"https://a.test/page.html#clip", "https://a.test/page.html#top", true},
      {"https://a.test/page.html", "https://a.test/page.html#top", true},
      {"https://a.test/page.html?q#clip", "https://a.test/page.html", false},
      {"https://a.test/other.html#clip", "https://a.test/page.html", false},
      {"not a url#clip", "https://a.test/page.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.absolute) + " in " + c.document);
    // The written text is the same in every row, so only the resolved address and the document's
    // can decide the outcome.
    GcRootHandle<UrlStyleValue> value = Url("page.html#clip", c.absolute);
    GcRootHandle<Document> at(DocumentAt(c.document));
    const UrlReferenceRecord* record = value.Get()->ResolveElementReference(*at.Get());
    EXPECT_EQ(record->local(), c.local);
    EXPECT_EQ(record->url().IsNull(), c.local);
  }

  GcRootHandle<UrlStyleValue> remote = Url("shapes.svg#star", "https://a.test/shapes.svg#star");
  const UrlReferenceRecord* far = remote.Get()->ResolveElementReference(*document());
  EXPECT_FALSE(far->local());
  EXPECT_EQ(RefStringToUtf8(far->url()), "https://a.test/shapes.svg#star");
  EXPECT_EQ(Text(far->fragment()), "star");
  GcRootHandle<UrlStyleValue> bare = Url("shapes.svg", "https://a.test/shapes.svg");
  EXPECT_EQ(Text(bare.Get()->FragmentIdentifier()), "");
}

TEST_F(UrlStyleValueTest, ReResolvingFollowsTheDocumentAndKeepsTheRecordWhenNothingChanged) {
  GcRootHandle<UrlStyleValue> url = Url("shapes.svg#star", "https://a.test/shapes.svg#star");
  const UrlReferenceRecord* first = url.Get()->ResolveElementReference(*document());
  // The fixture's document resolves to the same address, so the earlier record must survive, seen
  // by its pointer.
  url.Get()->ReResolve(*document());
  EXPECT_EQ(Text(url.Get()->absolute()), "https://a.test/shapes.svg#star");
  EXPECT_EQ(url.Get()->ResolveElementReference(*document()), first);

  GcRootHandle<Document> moved(DocumentAt("https://b.test/dir/page.html"));
  // The relative path replaces page.html under /dir/, and the record asked for next must carry the
  // new address instead of the first one's.
  url.Get()->ReResolve(*moved.Get());
  EXPECT_EQ(Text(url.Get()->absolute()), "https://b.test/dir/shapes.svg#star");
  const UrlReferenceRecord* second = url.Get()->ResolveElementReference(*moved.Get());
  EXPECT_EQ(RefStringToUtf8(second->url()), "https://b.test/dir/shapes.svg#star");
}

TEST(UrlSchemeTest, MatchesTheSchemeAndItsSeparatorWithoutCase) {
  struct Case {
    const char* url;
    bool fixed;
  } cases[] = {
      {"about:blank", true},
      {"ABOUT:srcdoc", true},
      {"about:", true},
      {"about", false},
      {"abou:x", false},
      {"aboutx:y", false},
      {"https://a/about:x", false},
      {"", false},
      {"about\0:x", false},
  };
  // The separator must sit right after the scheme: "about:" has ':' at index 5 and passes, "about"
  // ends before it, and "aboutx:y" has 'x' there.
  for (const Case& c : cases) EXPECT_EQ(IsUrlOfFixedScheme(c.url), c.fixed) << c.url;
  // Letters only fold case: '@' is not 'a' with its case bit cleared.
  EXPECT_FALSE(UrlHasScheme("@bout:x", "about"));
  // 0x01 equals the low five bits of 'a' (0x61), so a comparison that masks the higher bits would
  // wrongly accept it.
  EXPECT_FALSE(UrlHasScheme("dat\x01:x", "data"));
}

struct RecordedResource : StyleResource {
  std::string url;
  Document* document = nullptr;
  uint32_t flags = 0;
};

RecordedResource g_recorded;

// Copies the arguments into the global and returns its address, so the caller can check both what
// was passed and which object came back.
StyleResource* RecordResource(const std::string& url, Document& document, uint32_t flags) {
  g_recorded.url = url;
  g_recorded.document = &document;
  g_recorded.flags = flags;
  return &g_recorded;
}

TEST_F(UrlStyleValueTest, ResourcesComeFromTheInstalledCreatorOnly) {
  EXPECT_EQ(GetStyleResourceCreator(), nullptr);
  EXPECT_EQ(CreateStyleResource("https://a.test/f.svg", *document(), 1), nullptr);
  SetStyleResourceCreator(&RecordResource);
  EXPECT_EQ(CreateStyleResource("https://a.test/f.svg", *document(), 6), &g_recorded);
  EXPECT_EQ(g_recorded.url, "https://a.test/f.svg");
  EXPECT_EQ(g_recorded.document, document());
  EXPECT_EQ(g_recorded.flags, 6u);
  // Uninstalls the creator so that it does not outlive this test; the first expectation above
  // depends on starting with none.
  SetStyleResourceCreator(nullptr);
  EXPECT_EQ(CreateStyleResource("https://a.test/f.svg", *document(), 1), nullptr);
}

}  // namespace
}  // namespace engine
