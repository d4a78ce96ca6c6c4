// Saving a page's document: its markup as a resource, without scripts or charset declarations,
// with a content-type declaration right after the head's start tag and links the delegate
// rewrites (one per element).

#include "engine/frame/page_serializer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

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
