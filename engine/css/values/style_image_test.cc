/*
 * Checks how ImageStyleValue caches, re-resolves and reports its image, using a fake fetcher that
 * records its traffic as text. FakeFetcher and the FakeContent objects it makes write to one
 * shared log, so a test can tell a real fetch from a load served out of the cache by reading lines
 * in order. The fixture installs the fetcher before each test and removes it afterwards, and the
 * last test depends on that removal.
 */
#include "engine/css/values/style_image.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/css/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// Overrides nothing but the report, so LoadingState stays kLoading; the tests tell valid from
// invalid images by whether content exists, not by its state.
class FakeContent final : public StyleImageContent {
 public:
  explicit FakeContent(std::vector<std::string>* log) : log_(log) {}
  void ReportCachedLoad(Document&, const InternedString& url,
                        const InternedString& initiator) override {
    log_->push_back("cached " + EscapeForDumpText(url.string()) + " by " +
                    EscapeForDumpText(initiator.string()));
  }

 private:
  // Not owned: it points at the fetcher's log, so no report may arrive after the fetcher is gone.
  std::vector<std::string>* log_;
};

// Answers content for the URLs it knows and logs every request.
class FakeFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    // Logged before the lookup, so that a request which yields nothing is counted too.
    log.push_back("fetch " + request.url + " by " + EscapeForDumpText(request.initiator.string()) +
                  " mode " + std::to_string(request.cross_origin));
    // Only the presence of the key matters; the mapped bool is not read.
    if (known.count(request.url) == 0) return nullptr;
    return MakeGarbageCollected<FakeContent>(&log);
  }
  std::map<std::string, bool> known;
  std::vector<std::string> log;
};

class StyleImageTest : public testing::Test {
 protected:
  void SetUp() override {
    document_ = Document::Create(DocumentInit::Create("https://a.example/dir/page.html", nullptr));
    SetStyleImageFetcher(&fetcher_);
  }
  // The installed pointer is not owning, so it has to be cleared before fetcher_ is destroyed with
  // the fixture.
  void TearDown() override { SetStyleImageFetcher(nullptr); }

  ImageStyleValue* Value(const char* relative, const char* absolute) {
    return MakeStyleValue<ImageStyleValue>(InternedString(relative), InternedString(absolute),
                                           InternedString(""), 0);
  }

  FakeFetcher fetcher_;
  GcRootHandle<Document> document_;
};

TEST_F(StyleImageTest, AnImageIsFetchedOnce) {
  fetcher_.known["https://a.example/dir/a.png"] = true;
  ImageStyleValue* value = Value("a.png", "https://a.example/dir/a.png");
  const StyleImage* first = value->CacheImage(*document_, kCrossOriginAnonymous);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsInvalid());
  EXPECT_NE(first->Content(), nullptr);
  // The second call asks for another cross-origin mode and still gets the first image: once an
  // image is kept, the mode plays no part.
  EXPECT_EQ(value->CacheImage(*document_, kNoCrossOrigin), first);
  EXPECT_EQ(fetcher_.log,
            std::vector<std::string>{"fetch https://a.example/dir/a.png by css mode 1"});
  // Restoring a kept image adds a "cached" line to the log instead of a second "fetch" line.
  value->RestoreCachedResourceIfNeeded(*document_);
  EXPECT_EQ(fetcher_.log.back(), "cached https://a.example/dir/a.png by css");
}

TEST_F(StyleImageTest, AnEmptyAbsoluteUrlIsResolvedBeforeTheFetch) {
  ImageStyleValue* value = Value("../b.png", "");
  value->set_initiator_name(InternedString("inspector"));
  const StyleImage* image = value->CacheImage(*document_, kNoCrossOrigin);
  // "../b.png" climbs out of /dir/, the directory of page.html, which gives /b.png.
  EXPECT_EQ(EscapeForDumpText(value->absolute().string()), "https://a.example/b.png");
  EXPECT_EQ(fetcher_.log,
            std::vector<std::string>{"fetch https://a.example/b.png by inspector mode 0"});
  // Nothing came back: the invalid image keeps the URL it was asked for.
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsInvalid());
  EXPECT_EQ(image->Content(), nullptr);
  EXPECT_EQ(EscapeForDumpText(image->Url().string()), "https://a.example/b.png");
  // An invalid image reports no load.
  value->RestoreCachedResourceIfNeeded(*document_);
  EXPECT_EQ(fetcher_.log.size(), 1u);
}

TEST_F(StyleImageTest, ANewBaseDropsTheKeptImage) {
  ImageStyleValue* value = Value("c.png", "https://a.example/dir/c.png");
  const StyleImage* first = value->CacheImage(*document_, kNoCrossOrigin);
  // The same result keeps the image.
  value->ReResolveUrl(*document_);
  EXPECT_EQ(value->cached_image(), first);
  // Another base URL gives another URL: the image goes and the next use fetches again.
  GcRootHandle<Document> moved(
      Document::Create(DocumentInit::Create("https://b.example/other/", nullptr)));
  // "c.png" now resolves under /other/. Neither URL is in `known`, so both images are invalid
  // ones, and the total of two fetches shows that an invalid image is kept like any other.
  value->ReResolveUrl(*moved);
  EXPECT_EQ(value->cached_image(), nullptr);
  EXPECT_EQ(EscapeForDumpText(value->absolute().string()), "https://b.example/other/c.png");
  value->CacheImage(*moved, kNoCrossOrigin);
  EXPECT_EQ(fetcher_.log.size(), 2u);
  EXPECT_EQ(fetcher_.log.back(), "fetch https://b.example/other/c.png by css mode 0");
}

// Uses no fixture, so no fetcher is installed while it runs.
TEST(StyleImageWithoutFetcherTest, EveryImageIsInvalid) {
  GcRootHandle<Document> document(
      Document::Create(DocumentInit::Create("https://a.example/", nullptr)));
  auto* value = MakeStyleValue<ImageStyleValue>(
      InternedString("x.png"), InternedString("https://a.example/x.png"), InternedString(""), 0);
  const StyleImage* image = value->CacheImage(*document, kNoCrossOrigin);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsInvalid());
  // The flags start at 0, so (0 & 0xC0) | 0x10 leaves exactly 0x10.
  EXPECT_EQ(image->flags(), StyleImage::kInvalidImageFlag);
}

}  // namespace
}  // namespace engine
