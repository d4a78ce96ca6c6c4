#include "engine/dom/names/dom_rect_read_only.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class RectJsonTest : public FrameTest {
 protected:
  // The rectangle's toJSON form as JSON text, and its keys in enumeration order.
  std::string JsonOf(DomRectReadOnly* rect) {
    {
      v8::Context::Scope enter(MainContextOf(frame_));
      SetGlobal("rect", WrapNative(rect, {}, isolate()));
    }
    return RunInFrame(frame_,
                      "JSON.stringify(rect.toJSON()) + ' ' + Object.keys(rect.toJSON()).join()");
  }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(RectJsonTest, EdgesComeInOrderAndFollowNegativeAndNanSizes) {
  frame_ = NewFrame("https", "a.example");
  const std::string keys = " x,y,width,height,top,right,bottom,left";
  EXPECT_EQ(JsonOf(DomRectReadOnly::Create(1, 2, 3, 4)),
            "{\"x\":1,\"y\":2,\"width\":3,\"height\":4,\"top\":2,\"right\":4,\"bottom\":6,"
            "\"left\":1}" +
                keys);
  EXPECT_EQ(JsonOf(DomRectReadOnly::Create(10, 20, -5, 8)),
            "{\"x\":10,\"y\":20,\"width\":-5,\"height\":8,\"top\":20,\"right\":10,\"bottom\":28,"
            "\"left\":5}" +
                keys);
  // NaN becomes null in JSON text: left and right are NaN, top and bottom the stored values.
  EXPECT_EQ(JsonOf(DomRectReadOnly::Create(10, 20, NAN, 8)),
            "{\"x\":10,\"y\":20,\"width\":null,\"height\":8,\"top\":20,\"right\":null,"
            "\"bottom\":28,\"left\":null}" +
                keys);
  DomRectReadOnly* tall = DomRectReadOnly::Create(0, NAN, 4, 4);
  EXPECT_TRUE(std::isnan(tall->top()));
  EXPECT_TRUE(std::isnan(tall->bottom()));
  EXPECT_EQ(tall->left(), 0);
  EXPECT_EQ(tall->right(), 4);
}

}  // namespace
}  // namespace engine
