// Image buttons in a shown page: the control loads its src through the frame's fetcher, shows
// its alternative text until the image has decoded and then lays out as the image (sized by its
// width and height attributes where given), holds the window's load event back while it loads,
// and submits its form with the point its activation chose.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/image_input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/layout/image_layout_box.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"

namespace engine {
namespace {

std::string SolidPng(int32_t width, int32_t height) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  bitmap.EraseColor(0xFF2040A0);
  std::vector<uint8_t> png;
  EXPECT_TRUE(gfx2d::EncodePng(bitmap, &png));
  return std::string(png.begin(), png.end());
}

class ImageButtonFrameTest : public RenderedFrameTest {
 protected:
  void TearDown() override {
    RenderedFrameTest::TearDown();
    held_.clear();
  }

  // A frame whose fetches answer from `files_` (a missing URL fails) on tasks of their own, or
  // wait in `held_` while `hold_fetches_` is set.
  void Show(const std::string& html) {
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    frame_->set_script_response_fetcher(
        [this](const std::string& url, runtime_base::FetchCorsMode, ScriptResponseCallback done) {
          requests_.push_back(url);
          if (hold_fetches_) {
            held_.emplace_back(url, std::move(done));
            return;
          }
          auto found = files_.find(url);
          const bool ok = found != files_.end();
          (void)runner_->PostTask(KILN_FROM_HERE,
                                  base::BindOnce(
                                      [](ScriptResponseCallback done, bool ok, std::string bytes) {
                                        done(ok, bytes, runtime_base::FetchResponseType::kBasic);
                                      },
                                      std::move(done), ok, ok ? found->second : std::string()));
        });
    ShowPage("<!doctype html><body style='margin:0'>" + html);
    frame_->client().navigate = [this](const HyperlinkLoadRequest& request) {
      navigations_.push_back(request.request.url);
      return true;
    };
    view_->Resize({200, 100});
    Settle();
  }
  void Settle() {
    runner_->RunUntilIdle();
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  InputElement* Button() {
    return dynamic_cast<InputElement*>(frame_->document()->GetElementById(InternedString("b")));
  }
  static std::string RefStringToUtf8Text(ShadowRoot* root) {
    Node* text = root->firstChild();
    return text != nullptr ? RefStringToUtf8(text->TextContent()) : std::string();
  }

  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
  std::vector<std::string> navigations_;
  bool hold_fetches_ = false;
  std::vector<std::pair<std::string, ScriptResponseCallback>> held_;
};

// Until its image has decoded the control shows its alternative text in an ordinary box; then
// it is a replaced box of the image's size, or of its width and height attributes (one of them
// scales the other by the image's ratio). A failed image keeps the text.
TEST_F(ImageButtonFrameTest, ShowsItsAltTextUntilTheImageDecodesThenLaysOutAsTheImage) {
  files_["https://a.example/a.png"] = SolidPng(4, 3);
  struct Case {
    const char* attributes;
    const char* size;
  } cases[] = {
      {"", "4x3"},
      {"width=8", "8x6"},
      {"width=8 height=2", "8x2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    hold_fetches_ = true;
    requests_.clear();
    Show(std::string("<input id=b type=image src=a.png alt=Go ") + c.attributes + ">");
    ASSERT_EQ(requests_, std::vector<std::string>{"https://a.example/a.png"});
    EXPECT_EQ(ImageLayoutBox::From(Button()->GetLayoutNode()), nullptr);
    EXPECT_EQ(RefStringToUtf8Text(Button()->FirstShadowRoot()), "Go");
    EXPECT_TRUE(Button()->HasPendingActivity());
    hold_fetches_ = false;
    for (auto& [url, done] : held_) done(true, files_[url], runtime_base::FetchResponseType::kBasic);
    held_.clear();
    Settle();
    EXPECT_FALSE(Button()->HasPendingActivity());
    EXPECT_NE(ImageLayoutBox::From(Button()->GetLayoutNode()), nullptr);
    EXPECT_EQ(Run("const r = document.getElementById('b').getBoundingClientRect();"
                  "r.width + 'x' + r.height"),
              c.size);
  }

  Show("<input id=b type=image src=missing.png alt=Go>");
  EXPECT_EQ(ImageLayoutBox::From(Button()->GetLayoutNode()), nullptr);
  EXPECT_EQ(RefStringToUtf8Text(Button()->FirstShadowRoot()), "Go");
  // A type change away drops the image and the replaced box.
  Show("<input id=b type=image src=a.png alt=Go>");
  ASSERT_NE(ImageLayoutBox::From(Button()->GetLayoutNode()), nullptr);
  Run("document.getElementById('b').type = 'submit'");
  Settle();
  EXPECT_EQ(ImageLayoutBox::From(Button()->GetLayoutNode()), nullptr);
  EXPECT_EQ(Button()->image_loader()->content(), nullptr);
}

// The window's load event waits for the control's image; a control made by script loads once it
// is inserted.
TEST_F(ImageButtonFrameTest, TheWindowsLoadEventWaitsForTheImage) {
  files_["https://a.example/a.png"] = SolidPng(2, 2);
  hold_fetches_ = true;
  Show("<script>window.order = []; addEventListener('load', () => order.push('window'))</script>"
       "<input id=b type=image src=a.png onload=\"order.push('image')\">");
  EXPECT_EQ(Run("order.join()"), "");
  ASSERT_EQ(held_.size(), 1u);
  held_[0].second(true, files_["https://a.example/a.png"], runtime_base::FetchResponseType::kBasic);
  held_.clear();
  Settle();
  EXPECT_EQ(Run("order.join()"), "image,window");

  requests_.clear();
  Run("window.made = document.createElement('input'); made.type = 'image'; made.setAttribute('src', 'c.png')");
  runner_->RunUntilIdle();
  EXPECT_TRUE(requests_.empty());
  Run("document.body.append(made)");
  runner_->RunUntilIdle();
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/c.png"});
}

// The submitter's entries are the point its activation chose, named after the control (or plain
// x and y without a name); its value is never sent, and an activation without a point gives
// (0, 0).
TEST_F(ImageButtonFrameTest, ActivationSubmitsTheChosenPoint) {
  files_["https://a.example/a.png"] = SolidPng(20, 10);
  struct Case {
    const char* name;
    const char* activation;
    const char* query;
  } cases[] = {
      {"name=b", "ClickAt(7, 5)", "?b.x=7&b.y=5&q=1"},
      {"", "ClickAt(12, 3)", "?x=12&y=3&q=1"},
      {"name=b", "b.click()", "?b.x=0&b.y=0&q=1"},
      {"name=b", "b.form.requestSubmit(b)", "?b.x=0&b.y=0&q=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activation);
    navigations_.clear();
    Show(std::string("<form action=next.html><input id=b type=image src=a.png value=v ") +
         c.name + "><input name=q value=1></form>");
    ASSERT_NE(ImageLayoutBox::From(Button()->GetLayoutNode()), nullptr);
    // A click at a point of the control's box, given in its own coordinates.
    Run(std::string("const b = document.getElementById('b');"
                    "function ClickAt(x, y) { const r = b.getBoundingClientRect();"
                    "b.dispatchEvent(new MouseEvent('click', {clientX: r.left + x,"
                    "clientY: r.top + y, bubbles: true})); }") +
        c.activation);
    ASSERT_EQ(navigations_.size(), 1u);
    EXPECT_EQ(navigations_[0], std::string("https://a.example/next.html") + c.query);
  }
}

}  // namespace
}  // namespace engine
