// Saving a page's document: its markup as a resource, without scripts or charset declarations,
// with a content-type declaration right after the head's start tag and links the delegate
// rewrites (one per element).

#include "engine/frame/page_serializer.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"

namespace engine {
namespace {

// Rewrites every link to "saved/<n>" and adds a data-saved attribute to each image.
class RewritingDelegate final : public PageSerializerDelegate {
 public:
  bool RewriteLink(const Element& element, std::string* link) override {
    *link = "saved/" + std::to_string(++links);
    return true;
  }
  std::vector<std::pair<std::string, std::string>> CustomAttributes(
      const Element& element) override {
    if (!element.HasHtmlTagName(InternedString("img"))) return {};
    return {{"data-saved", "a\"b"}};
  }
  int links = 0;
};

class PageSerializerTest : public EnginePageTest {
 protected:
  std::string Save(PageSerializerDelegate* delegate) {
    resources_saved_.clear();
    PageSerializer serializer(&resources_saved_, delegate);
    serializer.SerializeFrame(MainInProcessFrame());
    if (resources_saved_.size() != 1 || resources_saved_[0].data == nullptr) return "";
    return *resources_saved_[0].data;
  }
  std::deque<SerializedResource> resources_saved_;
};

TEST_F(PageSerializerTest, TheCharsetDeclarationIsReplacedAfterTheHeadStartTag) {
  Commit("<!doctype html><html><head><title>t</title><meta charset=windows-1252>"
         "<meta http-equiv=content-type content='text/html; charset=koi8-r'>"
         "<meta name=keep content=1><script>run()</script></head>"
         "<body><p>caf&eacute;</p><noscript>no</noscript></body></html>");
  std::string saved = Save(nullptr);
  EXPECT_EQ(saved,
            "<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=UTF-8\"><title>t</title><meta name=\"keep\" content=\"1\"></head>"
            "<body><p>caf\xC3\xA9</p></body></html>");
  ASSERT_EQ(resources_saved_.size(), 1u);
  EXPECT_EQ(resources_saved_[0].url.text(), "https://a.example/");
  EXPECT_EQ(resources_saved_[0].mime_type, "text/html");
}

TEST_F(PageSerializerTest, AnElementGetsAtMostOneRewrittenLink) {
  Commit("<!doctype html><body><img src=a.png longdesc=b.html><iframe srcdoc='<p>x'></iframe>");
  RewritingDelegate delegate;
  std::string saved = Save(&delegate);
  // The second URL attribute is written as the document resolves it.
  EXPECT_NE(saved.find("<img src=\"saved/1\" longdesc=\"https://a.example/b.html\" "
                       "data-saved=\"a&quot;b\">"),
            std::string::npos)
      << saved;
  // A frame's inline document gives way to the frame's saved file.
  EXPECT_NE(saved.find("<iframe src=\"saved/2\"></iframe>"), std::string::npos) << saved;
  EXPECT_EQ(delegate.links, 2);
}

// A sheet linked twice is one resource; its import is one of its own; a style element's sheet
// gives none.
TEST_F(PageSerializerTest, EachLinkedSheetIsOneResourceWithItsImports) {
  resources_["https://a.example/a.css"] = "@import url(b.css); p { color: red }";
  resources_["https://a.example/b.css"] = "em { color: blue }";
  Commit("<!doctype html><head><link rel=stylesheet href=a.css><link rel=stylesheet "
         "href=a.css><style>i { color: green }</style></head><p>page");
  runner_->RunUntilIdle();
  std::deque<SerializedResource> resources;
  PageSerializer serializer(&resources, nullptr);
  serializer.SerializeFrame(MainInProcessFrame());
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_EQ(resources[1].url.text(), "https://a.example/a.css");
  EXPECT_EQ(resources[1].mime_type, "text/css");
  EXPECT_EQ(*resources[1].data,
            "@charset \"UTF-8\";\n\n@import url(\"b.css\");\n\np { color: red; }");
  EXPECT_EQ(resources[2].url.text(), "https://a.example/b.css");
  EXPECT_EQ(*resources[2].data, "@charset \"UTF-8\";\n\nem { color: blue; }");
}

TEST_F(PageSerializerTest, EachResourceIsAddedOnce) {
  Commit("<p>page");
  std::deque<SerializedResource> resources;
  PageSerializer serializer(&resources, nullptr);
  serializer.SerializeFrame(MainInProcessFrame());
  EXPECT_FALSE(serializer.ShouldAddUrl(runtime_base::ParsedUrl("https://a.example/")));
  EXPECT_TRUE(serializer.ShouldAddUrl(runtime_base::ParsedUrl("https://a.example/a.css")));
  EXPECT_FALSE(serializer.ShouldAddUrl(runtime_base::ParsedUrl("data:text/css,p{}")));
  EXPECT_FALSE(serializer.ShouldAddUrl(runtime_base::ParsedUrl("not a url")));
  EXPECT_EQ(resources.size(), 1u);
}

// A PNG of one pixel of `color` (0xAARRGGBB).
std::string OnePixelPng(uint32_t color) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(1, 1)));
  bitmap.GetRow32(0)[0] = color;
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return std::string(png.begin(), png.end());
}

class PageSerializerResourcesTest : public PageSerializerTest {
 protected:
  // Commits `html`, lets its fetches answer and styles it, then saves it: the resources after
  // the document, by URL.
  std::map<std::string, SerializedResource> SaveResources(const std::string& html) {
    Commit(html);
    RunInFrame(MainInProcessFrame(), "document.body.offsetWidth");
    runner_->RunUntilIdle();
    RunInFrame(MainInProcessFrame(), "document.body.offsetWidth");
    resources_saved_.clear();
    PageSerializer serializer(&resources_saved_, nullptr);
    serializer.SerializeFrame(MainInProcessFrame());
    std::map<std::string, SerializedResource> by_url;
    for (size_t i = 1; i < resources_saved_.size(); ++i) {
      EXPECT_TRUE(by_url.emplace(resources_saved_[i].url.text(), resources_saved_[i]).second)
          << "added twice: " << resources_saved_[i].url.text();
    }
    return by_url;
  }
};

// Images of img elements, inline styles, style elements and linked sheets (inside grouping
// rules too) are saved once each, with their own bytes and type; a failed image is not.
TEST_F(PageSerializerResourcesTest, EachImageIsOneResourceWithItsBytes) {
  const std::string red = OnePixelPng(0xFFFF0000);
  const std::string green = OnePixelPng(0xFF00FF00);
  const std::string blue = OnePixelPng(0xFF0000FF);
  const std::string gray = OnePixelPng(0xFF808080);
  resources_["https://a.example/red.png"] = red;
  resources_["https://a.example/green.png"] = green;
  resources_["https://a.example/blue.png"] = blue;
  resources_["https://a.example/gray.png"] = gray;
  resources_["https://a.example/s.css"] =
      "@media screen { #m { width: 4px; height: 4px; background-image: url(gray.png) } }";
  resources_["https://a.example/broken.png"] = "not an image";
  auto saved = SaveResources(
      "<!doctype html><head><link rel=stylesheet href=s.css><style>#s { width: 4px; height: "
      "4px; background: url(blue.png), url(red.png) }</style></head><body>"
      "<img src=red.png><img src=red.png><img src=broken.png><img src=missing.png>"
      "<div style='width: 4px; height: 4px; background-image: url(green.png)'></div>"
      "<div id=s></div><div id=m></div>");
  struct Expected {
    const char* url;
    const std::string& bytes;
  } expected[] = {
      {"https://a.example/red.png", red},
      {"https://a.example/green.png", green},
      {"https://a.example/blue.png", blue},
      {"https://a.example/gray.png", gray},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.url);
    auto found = saved.find(e.url);
    ASSERT_NE(found, saved.end());
    EXPECT_EQ(found->second.mime_type, "image/png");
    ASSERT_NE(found->second.data, nullptr);
    EXPECT_EQ(*found->second.data, e.bytes);
  }
  EXPECT_EQ(saved.count("https://a.example/broken.png"), 0u);
  EXPECT_EQ(saved.count("https://a.example/missing.png"), 0u);
  // The linked sheet, and nothing else.
  EXPECT_EQ(saved.count("https://a.example/s.css"), 1u);
  EXPECT_EQ(saved.size(), 5u);
}

// A font face's fetched file is saved; a local source and a face nothing used are not.
TEST_F(PageSerializerResourcesTest, AUsedFontFaceSourceIsSaved) {
  const std::string woff = std::string("wOFF\0\1\0\0", 8) + "rest of the file";
  resources_["https://a.example/f.woff"] = woff;
  resources_["https://a.example/unused.woff"] = woff;
  auto saved = SaveResources(
      "<!doctype html><style>@font-face { font-family: F; src: local(Nothing), url(f.woff) }"
      "@font-face { font-family: U; src: url(unused.woff) } p { font-family: F }</style>"
      "<p>text");
  auto found = saved.find("https://a.example/f.woff");
  ASSERT_NE(found, saved.end());
  EXPECT_EQ(found->second.mime_type, "font/woff");
  ASSERT_NE(found->second.data, nullptr);
  EXPECT_EQ(*found->second.data, woff);
  EXPECT_EQ(saved.size(), 1u);
}

TEST(SavedFromCommentTest, HyphenRunsCannotEndTheComment) {
  struct Case {
    const char* url;
    const char* comment;
  } cases[] = {
      {"https://a.example/", "\n<!-- saved from url=(0018)https://a.example/ -->\n"},
      {"a--b", "\n<!-- saved from url=(0006)a-%2Db -->\n"},
      {"a---b", "\n<!-- saved from url=(0007)a-%2D-b -->\n"},
      {"", "\n<!-- saved from url=(0000) -->\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(BuildSavedFromComment(c.url), c.comment);
  }
}

}  // namespace
}  // namespace engine
