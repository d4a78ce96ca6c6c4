#include "engine/css/values/style_image.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

class FakeContent final : public StyleImageContent {
 public:
  FakeContent(std::vector<std::string>* log, int32_t state) : log_(log), state_(state) {}
  int32_t LoadingState() const override { return state_; }
  void ReportCachedLoad(Document&, const InternedString& url,
                        const InternedString& initiator) override {
    log_->push_back("cached " + EscapeForDumpText(url.string()) + " by " +
                    EscapeForDumpText(initiator.string()));
  }

 private:
  std::vector<std::string>* log_;
  int32_t state_;
};

// Answers content for the URLs it knows and logs every request.
class FakeFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    log.push_back("fetch " + request.url + " by " + EscapeForDumpText(request.initiator.string()) +
                  " mode " + std::to_string(request.cross_origin));
    if (known.count(request.url) == 0) return nullptr;
    auto state = states.find(request.url);
    return MakeGarbageCollected<FakeContent>(
        &log, state != states.end() ? state->second : StyleImageContent::kLoaded);
  }
  std::map<std::string, bool> known;
  // The loading state of the content of a known URL (loaded when not given).
  std::map<std::string, int32_t> states;
  std::vector<std::string> log;
};

class StyleImageTest : public testing::Test {
 protected:
  void SetUp() override {
    document_ = Document::Create(DocumentInit::Create("https://a.example/dir/page.html", nullptr));
    SetStyleImageFetcher(&fetcher_);
  }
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
  EXPECT_EQ(value->CacheImage(*document_, kNoCrossOrigin), first);
  EXPECT_EQ(fetcher_.log,
            std::vector<std::string>{"fetch https://a.example/dir/a.png by css mode 1"});
  value->RestoreCachedResourceIfNeeded(*document_);
  EXPECT_EQ(fetcher_.log.back(), "cached https://a.example/dir/a.png by css");
}

TEST_F(StyleImageTest, AnEmptyAbsoluteUrlIsResolvedBeforeTheFetch) {
  ImageStyleValue* value = Value("../b.png", "");
  value->set_initiator_name(InternedString("inspector"));
  const StyleImage* image = value->CacheImage(*document_, kNoCrossOrigin);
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
  value->ReResolveUrl(*moved);
  EXPECT_EQ(value->cached_image(), nullptr);
  EXPECT_EQ(EscapeForDumpText(value->absolute().string()), "https://b.example/other/c.png");
  value->CacheImage(*moved, kNoCrossOrigin);
  EXPECT_EQ(fetcher_.log.size(), 2u);
  EXPECT_EQ(fetcher_.log.back(), "fetch https://b.example/other/c.png by css mode 0");
}

TEST_F(StyleImageTest, AnImageThatGaveNoContentOrFailedIsAFailedResource) {
  const std::string dir = "https://a.example/dir/";
  fetcher_.known[dir + "ok.png"] = true;
  fetcher_.known[dir + "slow.png"] = true;
  fetcher_.states[dir + "slow.png"] = StyleImageContent::kLoading;
  fetcher_.known[dir + "broken.png"] = true;
  fetcher_.states[dir + "broken.png"] = StyleImageContent::kLoadFailed;
  struct Case {
    const char* name;
    bool fetch;
    bool failed;
  } cases[] = {
      {"ok.png", false, false},     // nothing fetched yet
      {"ok.png", true, false},      // loaded
      {"slow.png", true, false},    // still loading
      {"broken.png", true, true},   // the load failed
      {"missing.png", true, true},  // the fetch gave no content
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.fetch ? " fetched" : ""));
    ImageStyleValue* value = Value(c.name, (dir + c.name).c_str());
    if (c.fetch) value->CacheImage(*document_, kNoCrossOrigin);
    EXPECT_EQ(value->HasFailedResource(), c.failed);
    // A list answers for its items at any depth.
    StyleValueList* inner = StyleValueList::Create(kSpaceSeparator);
    inner->Append(value);
    StyleValueList* outer = StyleValueList::Create(kCommaSeparator);
    outer->Append(StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordAuto));
    outer->Append(inner);
    EXPECT_EQ(outer->HasFailedResource(), c.failed);
  }
  EXPECT_FALSE(StyleValueList::Create(kCommaSeparator)->HasFailedResource());
}

class ImageSetTest : public StyleImageTest {
 protected:
  // A set of the images "<factor>.png" at their factors, in the order given.
  ImageSetValue* Set(std::vector<double> factors) {
    ImageSetValue* set = ImageSetValue::Create();
    for (double factor : factors) {
      std::string name = std::to_string(static_cast<int>(factor)) + ".png";
      std::string url = "https://a.example/dir/" + name;
      fetcher_.known[url] = true;
      set->Append(Value(name.c_str(), url.c_str()));
      set->Append(StyleValuePool::Instance().CreateNumeric(factor, kUnitNumber));
    }
    return set;
  }
  std::string Chosen(const StyleImage* image) { return EscapeForDumpText(image->Url().string()); }
};

TEST_F(ImageSetTest, TheSmallestFactorThatCoversTheScaleIsChosen) {
  GcRootHandle<ImageSetValue> set = Set({2, 3, 1});
  struct Case {
    float scale;
    const char* url;
  } cases[] = {
      {1.5f, "https://a.example/dir/2.png"}, {4, "https://a.example/dir/3.png"},
      {0.5f, "https://a.example/dir/1.png"}, {2, "https://a.example/dir/2.png"},
      {1, "https://a.example/dir/1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const StyleImage* image = set.Get()->CachedImage(*document_, c.scale, kNoCrossOrigin);
    EXPECT_EQ(Chosen(image), c.url);
    ASSERT_FALSE(image->IsInvalid());
    const auto* fetched = static_cast<const FetchedStyleImage*>(image);
    EXPECT_EQ(fetched->owner(), set.Get());
    EXPECT_EQ(std::to_string(static_cast<int>(fetched->scale_factor())) + ".png",
              Chosen(image).substr(Chosen(image).rfind('/') + 1));
  }
  EXPECT_EQ(EscapeForDumpText(set.Get()->ToText()),
            "-webkit-image-set(url(\\\"2.png\\\") 2x, url(\\\"3.png\\\") 3x, "
            "url(\\\"1.png\\\") 1x)");
}

TEST_F(ImageSetTest, OnlyTheLastScaleIsKept) {
  GcRootHandle<ImageSetValue> set = Set({1, 2});
  const StyleImage* first = set.Get()->CachedImage(*document_, 1, kCrossOriginAnonymous);
  EXPECT_EQ(set.Get()->CachedImage(*document_, 1, kCrossOriginAnonymous), first);
  EXPECT_EQ(fetcher_.log.size(), 1u);
  EXPECT_EQ(fetcher_.log[0], "fetch https://a.example/dir/1.png by css mode 1");
  (void)set.Get()->CachedImage(*document_, 2, kNoCrossOrigin);
  EXPECT_NE(set.Get()->CachedImage(*document_, 1, kNoCrossOrigin), first);
  EXPECT_EQ(fetcher_.log.size(), 3u);
}

TEST_F(ImageSetTest, ASetHoldsUrlsAndIsJudgedByTheImageItChose) {
  GcRootHandle<ImageSetValue> set = Set({1, 2});
  EXPECT_TRUE(set.Get()->MayContainUrl());
  fetcher_.states["https://a.example/dir/2.png"] = StyleImageContent::kLoadFailed;
  EXPECT_FALSE(set.Get()->HasFailedResource());
  (void)set.Get()->CachedImage(*document_, 1, kNoCrossOrigin);
  EXPECT_FALSE(set.Get()->HasFailedResource());
  (void)set.Get()->CachedImage(*document_, 2, kNoCrossOrigin);
  EXPECT_TRUE(set.Get()->HasFailedResource());
}

TEST_F(ImageSetTest, FactorsSortStablyAndANegativeCalculationCountsAsZero) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* negative =
      StylePropertyParser::ParseValueForProperty(kPropertyWidth, StyleText("calc(-3px)"), *context);
  ASSERT_NE(negative, nullptr);
  GcRootHandle<ImageSetValue> set = ImageSetValue::Create();
  const StyleValue* one = StyleValuePool::Instance().CreateNumeric(1, kUnitNumber);
  for (const char* name : {"first", "second", "calc"}) {
    std::string url = std::string("https://a.example/dir/") + name + ".png";
    set.Get()->Append(Value(name, url.c_str()));
    set.Get()->Append(std::string(name) == "calc" ? negative : one);
  }
  const std::vector<ImageSetCandidate>& candidates = set.Get()->Candidates();
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0].scale_factor, 0.0f);
  EXPECT_EQ(EscapeForDumpText(candidates[0].url.string()), "https://a.example/dir/calc.png");
  // Of two equal factors, the one written first.
  EXPECT_EQ(EscapeForDumpText(set.Get()->BestCandidate(1).url.string()),
            "https://a.example/dir/first.png");
  // An image the fetcher has no content for is the invalid image of its URL.
  fetcher_.known.clear();
  const StyleImage* image = set.Get()->CachedImage(*document_, 0, kNoCrossOrigin);
  EXPECT_TRUE(image->IsInvalid());
  EXPECT_EQ(Chosen(image), "https://a.example/dir/calc.png");
}

TEST_F(ImageSetTest, AbsoluteUrlsRemakeTheImagesAndKeepTheFactors) {
  GcRootHandle<ImageSetValue> set = Set({1, 2});
  ImageSetValue* copy = set.Get()->WithAbsoluteUrls();
  ASSERT_EQ(copy->size(), 4u);
  EXPECT_EQ(EscapeForDumpText(copy->ToText()),
            "-webkit-image-set(url(\\\"https://a.example/dir/1.png\\\") 1x, "
            "url(\\\"https://a.example/dir/2.png\\\") 2x)");
  EXPECT_EQ(copy->item(1), set.Get()->item(1));
}

TEST(StyleImageWithoutFetcherTest, EveryImageIsInvalid) {
  GcRootHandle<Document> document(
      Document::Create(DocumentInit::Create("https://a.example/", nullptr)));
  auto* value = MakeStyleValue<ImageStyleValue>(
      InternedString("x.png"), InternedString("https://a.example/x.png"), InternedString(""), 0);
  const StyleImage* image = value->CacheImage(*document, kNoCrossOrigin);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsInvalid());
  EXPECT_EQ(image->flags(), StyleImage::kInvalidImageFlag);
}

// Observers that log their notices; one may take others off the content when it is told.
class LoggingObserver final : public StyleImageObserver {
 public:
  LoggingObserver(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  void StyleImageChanged() override {
    log_->push_back(name_);
    for (LoggingObserver* other : removes) content->RemoveObserver(other);
  }
  bool StyleImageWillRender() override { return false; }
  StyleImageContent* content = nullptr;
  std::vector<LoggingObserver*> removes;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(StyleImageContentTest, AnObserverTakenOffDuringANoticeIsNotTold) {
  std::vector<std::string> log;
  GcRootHandle<FakeContent> content(
      MakeGarbageCollected<FakeContent>(&log, StyleImageContent::kLoaded));
  LoggingObserver first("first", &log);
  LoggingObserver second("second", &log);
  LoggingObserver third("third", &log);
  first.content = content.Get();
  first.removes = {&second};
  // An observer may also take itself off while told: the ones after it are still told.
  third.content = content.Get();
  third.removes = {&third};
  content->AddObserver(&first);
  content->AddObserver(&second);
  content->AddObserver(&third);
  content->NotifyImageChanged();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  log.clear();
  content->NotifyImageChanged();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  content->RemoveObserver(&first);
}

}  // namespace
}  // namespace engine
