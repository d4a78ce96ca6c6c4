/*
 * Checks how a font source prints itself, which formats it accepts, and how it fetches its file
 * and lets go of it, with a recording fetcher in place of a real loader. The fetcher installs
 * itself when built, so a Fetch on a source in the fixture's tests ends up in its request and
 * reuse lists, which the tests then compare. Resources it hands out stay pending until a test
 * calls Finish. Sources that must outlive a single statement are held in root handles, since the
 * values live on the collected heap.
 */
#include "engine/css/values/font_face_source_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/properties/test/style_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Hands out a new pending resource per fetch (or refuses), and records requests and reuses.
class RecordingFontFetcher final : public FontFileFetcher {
 public:
  // Installs itself as the one global fetcher; the destructor clears the pointer so that it does
  // not outlive the object it names.
  RecordingFontFetcher() { SetFontFileFetcher(this); }
  ~RecordingFontFetcher() override { SetFontFileFetcher(nullptr); }

  FontResource* FetchFont(Document& document, const FontFileRequest& request) override {
    // Recorded before the refusal check, so refused fetches count as requests too.
    requests.push_back(request);
    if (refuse) return nullptr;
    auto* resource = MakeGarbageCollected<FontResource>(request.url);
    resource->MarkPending();
    // The handle roots the resource, so it survives even when the source that asked for it is
    // collected.
    resources.emplace_back(resource);
    return resource;
  }
  void DidReuseResource(Document& document, const std::string& url, FontResource& resource,
                        int32_t kind, const std::string& initiator) override {
    reuses.push_back(url + " " + std::to_string(kind) + " " + initiator);
  }

  bool refuse = false;
  std::vector<FontFileRequest> requests;
  std::vector<std::string> reuses;
  std::vector<GcRootHandle<FontResource>> resources;
};

// A null `format` leaves the hint unset, so that support is judged by the URL. The result is not
// rooted; callers that keep it wrap it in a handle.
FontFaceSourceValue* UrlSource(const std::string& absolute, const std::string& relative,
                               const char* format = nullptr) {
  FontFaceSourceValue* source = FontFaceSourceValue::CreateUrl(
      InternedString(StyleText(absolute)), InternedString(StyleText(relative)),
      InternedString(StyleText("https://a.test/sheet.css")), 0);
  if (format != nullptr) source->set_format(StyleText(format));
  return source;
}

// The dump escaping puts a backslash before each quote, which is why the expected strings below
// contain both characters.
std::string Text(const StyleValue* value) { return EscapeForDumpText(value->ToText()); }

TEST(FontFaceSourceValueTest, TextAndSupportedFormats) {
  runtime_base::SetUpEngineHeap();
  EXPECT_EQ(Text(FontFaceSourceValue::CreateLocal(InternedString(StyleText("Some Font")), 0)),
            "local(\\\"Some Font\\\")");
  EXPECT_EQ(Text(UrlSource("https://a.test/f.woff", "f.woff")), "url(\\\"f.woff\\\")");
  EXPECT_EQ(Text(UrlSource("https://a.test/f.woff", "f.woff", "woff")),
            "url(\\\"f.woff\\\") format(\\\"woff\\\")");

  // The rows pair URL and hint so that they disagree: f.svg with woff2 is supported and f.woff
  // with svg is not, which shows that the hint outranks the URL.
  struct Case {
    const char* url;
    const char* format;
    bool supported;
  } cases[] = {
      {"https://a.test/f.woff", nullptr, true},
      {"https://a.test/f.svg", nullptr, false},
      // A data URL is read whatever it ends with.
      {"data:font/woff;base64,AAAA#x.svg", nullptr, true},
      {"https://a.test/f.svg", "woff2", true},
      {"https://a.test/f.woff", "svg", false},
      {"https://a.test/f.woff", "embedded-opentype", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + (c.format ? c.format : "-"));
    EXPECT_EQ(UrlSource(c.url, c.url, c.format)->IsSupportedFormat(), c.supported);
  }
}

class FontFaceSourceFetchTest : public DomTest {
 protected:
  RecordingFontFetcher fetcher_;
};

TEST_F(FontFaceSourceFetchTest, ASourceFetchesOnceAndReportsEveryReuse) {
  GcRootHandle<FontFaceSourceValue> source = UrlSource("https://b.test/f.woff", "f.woff");
  // Both setters get distinct values other than the default 0, so a dropped or swapped field would
  // show in the request.
  source.Get()->set_referrer_policy(3);
  source.Get()->set_fetch_options(7);
  FontResource* first = source.Get()->Fetch(*document());
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(fetcher_.requests.size(), 1u);
  const FontFileRequest& request = fetcher_.requests[0];
  EXPECT_EQ(request.url, "https://b.test/f.woff");
  EXPECT_EQ(request.referrer, "https://a.test/sheet.css");
  EXPECT_EQ(request.referrer_policy, 3);
  EXPECT_EQ(request.options, 7);
  EXPECT_EQ(request.initiator, "css");
  EXPECT_EQ(request.cross_origin, kFontCrossOriginAnonymous);
  EXPECT_TRUE(fetcher_.reuses.empty());
  EXPECT_TRUE(first->HasClient(source.Get()->fetched()));

  EXPECT_EQ(source.Get()->Fetch(*document()), first);
  EXPECT_EQ(fetcher_.requests.size(), 1u);
  // The second Fetch reaches the fetcher as a reuse, not a request; 9 is kFontResourceKind.
  EXPECT_EQ(fetcher_.reuses, std::vector<std::string>{"https://b.test/f.woff 9 css"});
}

TEST_F(FontFaceSourceFetchTest, OnlyAFetchThatEndedInAnErrorIsAFailedResource) {
  GcRootHandle<FontFaceSourceValue> source = UrlSource("https://b.test/f.woff", "f.woff");
  EXPECT_FALSE(source.Get()->HasFailedResource());  // never fetched
  FontResource* font = source.Get()->Fetch(*document());
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(source.Get()->HasFailedResource());  // pending
  // The false flag makes this a failure by setting kLoadError; the empty bytes play no part.
  font->Finish(false, "");
  EXPECT_TRUE(source.Get()->HasFailedResource());
  GcRootHandle<StyleValueList> list(StyleValueList::Create(kCommaSeparator));
  list.Get()->Append(FontFaceSourceValue::CreateLocal(InternedString(StyleText("Serif")), 0));
  // A local source has no resource that could fail, so the list reports a failure only once the
  // failed url source joins it.
  EXPECT_FALSE(list.Get()->HasFailedResource());
  list.Get()->Append(source.Get());
  EXPECT_TRUE(list.Get()->HasFailedResource());
}

TEST_F(FontFaceSourceFetchTest, DataUrlsSkipTheAccessCheckAndRefusalsAreRetried) {
  GcRootHandle<FontFaceSourceValue> data = UrlSource("data:font/woff;base64,AAAA", "");
  ASSERT_NE(data.Get()->Fetch(*document()), nullptr);
  EXPECT_EQ(fetcher_.requests.back().cross_origin, kFontNoCrossOrigin);

  fetcher_.refuse = true;
  GcRootHandle<FontFaceSourceValue> refused = UrlSource("https://b.test/g.woff", "g.woff");
  EXPECT_EQ(refused.Get()->Fetch(*document()), nullptr);
  // No holder is kept after a refusal, so the next Fetch asks the fetcher again instead of
  // reporting a reuse.
  EXPECT_EQ(refused.Get()->fetched(), nullptr);
  fetcher_.refuse = false;
  EXPECT_NE(refused.Get()->Fetch(*document()), nullptr);
  // Three requests: the data URL, the refused try and the successful retry.
  EXPECT_EQ(fetcher_.requests.size(), 3u);
  EXPECT_TRUE(fetcher_.reuses.empty());
}

TEST_F(FontFaceSourceFetchTest, ACollectedSourceStopsBeingAClientOfItsFont) {
  // The source is made and dropped inside the lambda without a handle, so the test body holds no
  // reference to it when the collection runs.
  [&] { ASSERT_NE(UrlSource("https://b.test/f.woff", "f.woff")->Fetch(*document()), nullptr); }();
  FontResource* resource = fetcher_.resources.back().Get();
  EXPECT_EQ(resource->client_count(), 1u);
  CollectGarbageNow();
  EXPECT_EQ(resource->client_count(), 0u);
  // A holder left in the client list would be called here through a dangling pointer.
  resource->Finish(true, "bytes");  // tells no one
}

}  // namespace
}  // namespace engine
