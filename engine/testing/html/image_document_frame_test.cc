// The document a frame makes for an image opened on its own: its fixed tree, the image's bytes
// streamed from the parser (in bounded chunks), the title of its name and size, fitting the image
// into the view and the click that toggles fitting, the image's style text, and the guards for
// views and viewports without size.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/documents/document_class_choice.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/page/image_document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/documents/raw_data_document_parser.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/streamed_image_content.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

std::string Png(int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(0xff2040a0);
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return std::string(png.begin(), png.end());
}

std::string Tree(Node* node) {
  std::string text;
  if (node->IsElementNode()) {
    text = RefStringToUtf8(static_cast<Element*>(node)->localName().string());
  } else {
    text = node->IsDocumentNode() ? "#document" : "#shadow";
  }
  std::string children;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsElementNode()) continue;
    children += (children.empty() ? "" : ",") + Tree(child);
  }
  if (node->IsElementNode()) {
    if (Node* shadow = static_cast<Element*>(node)->FirstShadowRoot()) {
      children += (children.empty() ? "" : ",") + Tree(shadow);
    }
  }
  return children.empty() ? text : text + "(" + children + ")";
}

std::string Attribute(Element* element, const char* name) {
  const RefString value = element->GetAttributeByName(InternedString(name).string());
  return value.IsNull() ? "<null>" : RefStringToUtf8(value);
}

class ImageDocumentTest : public RenderedFrameTest {
 protected:
  // The frame opens `url`, an image of `type` made of `bytes`, in a view of `width` x `height`
  // made before the bytes arrive (as a page shows a new document at once).
  ImageDocument* Open(const std::string& url, const std::string& bytes, int32_t width = 800,
                      int32_t height = 600, const std::string& type = "image/png") {
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    view_.reset();
    frame_->LoadStandaloneDocument(url,
                                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                                   type, bytes, u"", [this, width, height](Document* document) {
                                     view_ = std::make_unique<FrameView>(frame_, document);
                                     view_->Resize({width, height});
                                     document->Initialize();
                                   });
    runner_->RunUntilIdle();
    return dynamic_cast<ImageDocument*>(frame_->document());
  }
};

TEST_F(ImageDocumentTest, AnImageTypeGetsAnImageDocumentWithItsFixedTree) {
  ImageDocument* document = Open("https://a.example/pics/cat.png", Png(40, 30));
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->IsHtmlDocument());
  EXPECT_EQ(document->class_flags() & kDocumentClassImage, kDocumentClassImage);
  // The title element comes with the title.
  EXPECT_EQ(Tree(document->documentElement()),
            "html(head(meta,title),body(img,#shadow(div(content))))");
  EXPECT_EQ(Run("document.compatMode"), "BackCompat");
  EXPECT_EQ(Run("document.querySelector('img').src"), "https://a.example/pics/cat.png");
  EXPECT_EQ(Run("document.title"), "cat.png (40\u00d730)");
  EXPECT_EQ(Run("[document.querySelector('img').naturalWidth, document.readyState]"),
            "40,complete");
  EXPECT_TRUE(document->image_size_known());
  EXPECT_TRUE(document->image_loaded());
}

TEST_F(ImageDocumentTest, TheTitleNameIsTheDecodedLastSegmentOrTheHost) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"https://a.example/pics/cat.png", "cat.png"},
      {"https://a.example/pics/my%20cat.png?x=1#f", "my cat.png"},
      {"https://a.example/pics/", "a.example"},
      {"https://a.example/", "a.example"},
      {"file:///home/me/big%2Fpicture.png", "big/picture.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ImageDocumentNameForUrl(c.url), c.name);
  }
  EXPECT_EQ(RefStringToUtf8(ImageTitleText(InternedString("a b").string(), 3, 70000)),
            "a b (3\u00d770000)");
  EXPECT_EQ(RefStringToUtf8(ImageTitleText(RefString(), 1, 2)), " (1\u00d72)");
}

TEST_F(ImageDocumentTest, BytesThatAreNoImageGiveNoTitleButTheDocumentFinishes) {
  ImageDocument* document = Open("https://a.example/broken.png", "not an image at all");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(Run("document.title"), "");
  EXPECT_FALSE(document->image_size_known());
  EXPECT_TRUE(document->image_loaded());
  EXPECT_EQ(Run("document.readyState"), "complete");
  auto* content =
      dynamic_cast<StreamedImageContent*>(document->image_element()->image_loader().content());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->LoadingState(), StyleImageContent::kDecodeFailed);
}

TEST_F(ImageDocumentTest, LongRunsOfBytesReachTheImageInBoundedChunks) {
  struct Case {
    size_t length;
    uint32_t max;
    std::vector<uint32_t> chunks;
  } cases[] = {
      {0, 4, {}}, {3, 4, {3}}, {4, 4, {4}}, {9, 4, {4, 4, 1}}, {2, 0, {1, 1}},
  };
  const std::string bytes(16, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint32_t> seen;
    size_t total = 0;
    ForEachBoundedChunk(reinterpret_cast<const uint8_t*>(bytes.data()), c.length, c.max,
                        [&](const uint8_t* at, uint32_t size) {
                          EXPECT_EQ(at, reinterpret_cast<const uint8_t*>(bytes.data()) + total);
                          total += size;
                          seen.push_back(size);
                        });
    EXPECT_EQ(seen, c.chunks);
  }
  // A whole image split into pieces of 7 bytes decodes as the same image.
  ImageDocument* document = Open("https://a.example/empty.png", "");
  ASSERT_NE(document, nullptr);
  GcRootHandle<ImageDocumentParser> parser(document->CreateParser());
  const std::string png = Png(12, 5);
  parser->AppendBytesInChunks(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 7);
  auto* content =
      dynamic_cast<StreamedImageContent*>(document->image_element()->image_loader().content());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->buffered_size(), png.size());
}

TEST_F(ImageDocumentTest, ALargeImageIsShrunkToTheViewAndAClickTogglesFitting) {
  ImageDocument* document = Open("https://a.example/wide.png", Png(1600, 1200));
  ASSERT_NE(document, nullptr);
  Element* image = document->image_element();
  // Twice the view's size: shown at half size, with the zoom-in cursor.
  EXPECT_TRUE(document->did_shrink());
  EXPECT_EQ(Attribute(image, "width"), "800");
  EXPECT_EQ(Attribute(image, "height"), "600");
  EXPECT_EQ(document->cursor_mode(), kImageCursorZoomIn);
  EXPECT_EQ(document->pattern_size(), 10);
  const std::string style = Attribute(image, "style");
  EXPECT_NE(style.find("10px 10px;"), std::string::npos) << style;
  EXPECT_NE(style.find("20px 20px;"), std::string::npos) << style;
  EXPECT_NE(style.find("cursor: zoom-in;"), std::string::npos) << style;

  // A click at the centre of the view: the natural size, with the clicked point in the middle.
  view_->RunFullLifecycle();
  document->OnImageClicked(400, 300);
  EXPECT_FALSE(document->should_shrink());
  EXPECT_FALSE(document->did_shrink());
  EXPECT_EQ(Attribute(image, "width"), "1600");
  EXPECT_EQ(Attribute(image, "height"), "1200");
  EXPECT_EQ(document->cursor_mode(), kImageCursorZoomOut);
  // The clicked point of the shrunk image (its centre) is scrolled to the middle of the view:
  // its natural position less half the view (the scale is the view's over the image's).
  const ViewSize visible = view_->VisibleContentSize();
  const float scale = document->Scale();
  EXPECT_FLOAT_EQ(scale, std::min(visible.width / 1600.0f, visible.height / 1200.0f));
  EXPECT_NEAR(view_->scroll_offset_y(), 300 / scale - visible.height * 0.5, 0.01);
  EXPECT_GT(view_->scroll_offset_y(), 0);

  // The next click shrinks it again.
  document->OnImageClicked(10, 10);
  EXPECT_TRUE(document->should_shrink());
  EXPECT_TRUE(document->did_shrink());
  EXPECT_EQ(document->cursor_mode(), kImageCursorZoomIn);
}

TEST_F(ImageDocumentTest, AnImageThatFitsIgnoresClicksAndHasNoCursor) {
  ImageDocument* document = Open("https://a.example/small.png", Png(100, 50));
  ASSERT_NE(document, nullptr);
  Element* image = document->image_element();
  EXPECT_FALSE(document->did_shrink());
  const std::string before = Attribute(image, "style");
  EXPECT_EQ(before.find("cursor"), std::string::npos) << before;
  EXPECT_EQ(document->cursor_mode(), kImageCursorNone);
  document->OnImageClicked(50, 25);
  EXPECT_TRUE(document->should_shrink());
  EXPECT_EQ(Attribute(image, "style"), before);
  EXPECT_EQ(Attribute(image, "width"), "<null>");
}

TEST_F(ImageDocumentTest, AViewWithoutSizeNeverDividesByZero) {
  // A view of 0 x 0: the image cannot fit; a click neither scrolls nor traps.
  ImageDocument* document = Open("https://a.example/wide.png", Png(64, 32), 0, 0);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Scale(), 0.0f);
  EXPECT_EQ(Attribute(document->image_element(), "width"), "0");
  document->OnImageClicked(5, 5);
  EXPECT_EQ(view_->scroll_offset_x(), 0);
  EXPECT_EQ(view_->scroll_offset_y(), 0);
  // In viewport fit mode a viewport without height keeps the image's own height.
  document->set_fit_mode(kImageFitViewport);
  document->OnWindowSizeChanged();
  DivElement* container = document->division_element();
  ASSERT_NE(container, nullptr);
  const std::string style = Attribute(container, "style");
  EXPECT_NE(style.find("height: 32px"), std::string::npos) << style;
  document->UpdateImageStyle();
  EXPECT_GE(document->pattern_size(), 1);
}

TEST_F(ImageDocumentTest, ViewportFitModeSizesTheContainerFromTheViewport) {
  // An image 8000 pixels wide in a view 400 wide: the container is 10 views wide, and before the
  // load event the pattern follows the container's scale (10 / (400 / 4000) = 100).
  ImageDocument* document = Open("https://a.example/long.png", Png(8000, 10), 400, 300);
  ASSERT_NE(document, nullptr);
  document->set_fit_mode(kImageFitViewport);
  EXPECT_EQ(document->ContainerWidth(), 4000);
  document->OnWindowSizeChanged();
  const std::string style = Attribute(document->division_element(), "style");
  EXPECT_NE(style.find("width: 4000px"), std::string::npos) << style;
  // Height: the container's width over the viewport's aspect (4000 / (4 / 3)).
  EXPECT_NE(style.find("height: 3000px"), std::string::npos) << style;
}

TEST_F(ImageDocumentTest, ARawParserDispatchesTheLoadOnlyWhileRunning) {
  struct Case {
    int32_t state;
    bool finished;
  } cases[] = {{kRawParserRunning, true}, {1, true}, {kRawParserStopped, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ImageDocument* document = Open("https://a.example/x.png", "");
    ASSERT_NE(document, nullptr);
    document->SetReadyState(kReadyStateLoading);
    GcRootHandle<ImageDocumentParser> parser(document->CreateParser());
    parser->set_state(c.state);
    parser->RawDataDocumentParser::Finish();
    EXPECT_EQ(document->ready_state() != kReadyStateLoading, c.finished);
  }
}

}  // namespace
}  // namespace engine
