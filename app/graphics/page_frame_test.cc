// A page's frames from the page side's producer to the main side's receiver, through the host
// messages they send (their shared memory travels as the messages' attachments): what the
// producer sends when, the damage it computes, and what the receiver refuses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/graphics/page_frame_producer.h"
#include "app/graphics/page_frame_receiver.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"
#include "gfx2d/picture.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::HostRect;
using runtime_base::HostSize;

constexpr int32_t kRoutingId = 7;

// A list that fills the view white with one coloured rectangle on it.
base::RefPtr<gfx2d::DisplayList> ListWith(gfx2d::ISize size, gfx2d::IntRect rect, uint32_t argb) {
  auto list = base::MakeRefCounted<gfx2d::DisplayList>();
  const gfx2d::IntRect view{0, 0, size.width, size.height};
  gfx2d::PictureRecorder recorder;
  gfx2d::Canvas* canvas = recorder.BeginRecording(view.ToRect());
  canvas->DrawRect(view.ToRect(), gfx2d::Paint(gfx2d::kColorWhite));
  canvas->DrawRect(rect.ToRect(), gfx2d::Paint(argb));
  list->AppendDrawing(recorder.FinishRecordingAsPicture(), view);
  list->Finalize();
  return list;
}

class PageFrameTest : public testing::Test {
 protected:
  PageFrameProducer producer_{kRoutingId, [this](std::unique_ptr<HostMessage> message) {
                                sent_.push_back(std::move(message));
                                return true;
                              }};
  PageFrameReceiver receiver_{"test page"};
  std::vector<std::unique_ptr<HostMessage>> sent_;

  // Hands every message sent so far to the receiver as the main side would; the last frame.
  std::optional<PageSurfaceFrame> Deliver(gfx2d::ISize view_size) {
    std::optional<PageSurfaceFrame> last;
    for (const auto& message : sent_) {
      EXPECT_EQ(message->routing_id(), kRoutingId);
      if (message->type() == runtime_base::PagePixelBufferMessage::kType) {
        EXPECT_TRUE(receiver_.AddBuffer(*message));
      } else if (message->type() == runtime_base::PageFrameMessage::kType) {
        last = receiver_.ReadFrame(*message, view_size);
      }
    }
    sent_.clear();
    return last;
  }
};

TEST_F(PageFrameTest, TheFirstFrameAnnouncesItsBufferAndDamagesTheWholeView) {
  const gfx2d::ISize size{40, 30};
  ASSERT_TRUE(producer_.ProduceFrame(5, *ListWith(size, {10, 10, 5, 5}, 0xFF3366CC), size));
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0]->type(), runtime_base::PagePixelBufferMessage::kType);
  std::optional<PageSurfaceFrame> frame = Deliver(size);
  ASSERT_TRUE(frame.has_value());
  // One root pass over the view with one texture quad over it, damaged whole.
  ASSERT_EQ(frame->frame.frame_passes.size(), 1u);
  const FramePass& pass = *frame->frame.frame_passes[0];
  EXPECT_EQ(pass.output_rect, (gfx2d::IntRect{0, 0, 40, 30}));
  EXPECT_EQ(pass.damage_rect, (gfx2d::IntRect{0, 0, 40, 30}));
  ASSERT_EQ(pass.quads().size(), 1u);
  EXPECT_EQ(pass.quads().front()->material, QuadMaterial::kTexture);
  EXPECT_EQ(frame->frame.metadata.tick_ack.sequence_number, 5u);
  EXPECT_EQ(frame->contents.GetRow32(12)[12], 0xFF3366CCu);
  EXPECT_EQ(frame->contents.GetRow32(0)[0], 0xFFFFFFFFu);
}

TEST_F(PageFrameTest, LaterFramesGoOnlyWhenPixelsChangeAndDamageWhatChanged) {
  const gfx2d::ISize size{40, 30};
  ASSERT_TRUE(producer_.ProduceFrame(1, *ListWith(size, {10, 10, 5, 5}, 0xFF3366CC), size));
  ASSERT_TRUE(Deliver(size).has_value());
  // The same pixels again: nothing to send.
  EXPECT_FALSE(producer_.ProduceFrame(2, *ListWith(size, {10, 10, 5, 5}, 0xFF3366CC), size));
  EXPECT_TRUE(sent_.empty());
  // The rectangle moves right by 10: the damage holds both its old and its new place.
  ASSERT_TRUE(producer_.ProduceFrame(3, *ListWith(size, {20, 10, 5, 5}, 0xFF3366CC), size));
  ASSERT_EQ(sent_.size(), 1u);
  std::optional<PageSurfaceFrame> frame = Deliver(size);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->frame.frame_passes[0]->damage_rect, (gfx2d::IntRect{10, 10, 15, 5}));
  EXPECT_EQ(frame->contents.GetRow32(12)[22], 0xFF3366CCu);
  EXPECT_EQ(frame->contents.GetRow32(12)[12], 0xFFFFFFFFu);
  // A new size makes a new buffer, announced before the frame that names it.
  const gfx2d::ISize wider{60, 30};
  ASSERT_TRUE(producer_.ProduceFrame(4, *ListWith(wider, {20, 10, 5, 5}, 0xFF3366CC), wider));
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0]->type(), runtime_base::PagePixelBufferMessage::kType);
  frame = Deliver(wider);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->contents.width(), 60);
  EXPECT_EQ(frame->frame.frame_passes[0]->damage_rect, (gfx2d::IntRect{0, 0, 60, 30}));
  EXPECT_LE(receiver_.buffer_count(), PageFrameReceiver::kMaxBuffers);
}

// A frame that needs a new buffer is drawn straight into it: the next frame of that size is
// still compared with what the buffer holds, after a size change too.
TEST_F(PageFrameTest, AFrameAfterANewBufferIsComparedWithWhatTheBufferHolds) {
  const gfx2d::ISize size{40, 30};
  const gfx2d::ISize wider{60, 30};
  ASSERT_TRUE(producer_.ProduceFrame(1, *ListWith(size, {10, 10, 5, 5}, 0xFF3366CC), size));
  ASSERT_TRUE(producer_.ProduceFrame(2, *ListWith(size, {12, 10, 5, 5}, 0xFF3366CC), size));
  ASSERT_TRUE(producer_.ProduceFrame(3, *ListWith(wider, {50, 10, 5, 5}, 0xFF3366CC), wider));
  ASSERT_TRUE(Deliver(wider).has_value());
  EXPECT_FALSE(producer_.ProduceFrame(4, *ListWith(wider, {50, 10, 5, 5}, 0xFF3366CC), wider));
  ASSERT_TRUE(producer_.ProduceFrame(5, *ListWith(wider, {50, 20, 5, 5}, 0xFF3366CC), wider));
  std::optional<PageSurfaceFrame> frame = Deliver(wider);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->frame.frame_passes[0]->damage_rect, (gfx2d::IntRect{50, 10, 5, 15}));
  EXPECT_EQ(frame->contents.GetRow32(22)[52], 0xFF3366CCu);
  EXPECT_EQ(frame->contents.GetRow32(12)[52], 0xFFFFFFFFu);
  EXPECT_EQ(frame->contents.GetRow32(12)[12], 0xFFFFFFFFu);
}

// A scroll that leaves every pixel as it was sends a frame with no damage: the receiver makes of
// it a frame of the offset alone, without passes or pixels. The same offset again sends nothing.
TEST_F(PageFrameTest, AScrollThatChangesNoPixelSendsItsOffsetAlone) {
  const gfx2d::ISize size{40, 30};
  const auto list = ListWith(size, {10, 10, 5, 5}, 0xFF3366CC);
  ASSERT_TRUE(producer_.ProduceFrame(1, *list, size, nullptr, {0, 10}));
  std::optional<PageSurfaceFrame> frame = Deliver(size);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->scroll_y, 10);
  EXPECT_EQ(producer_.frames_sent(), 1);
  EXPECT_FALSE(producer_.ProduceFrame(2, *list, size, nullptr, {0, 10}));
  EXPECT_TRUE(sent_.empty());
  ASSERT_TRUE(producer_.ProduceFrame(3, *list, size, nullptr, {4, 50}));
  ASSERT_EQ(sent_.size(), 1u);
  frame = Deliver(size);
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(frame->frame.frame_passes.empty());
  EXPECT_TRUE(frame->contents.IsNull());
  EXPECT_EQ(frame->scroll_x, 4);
  EXPECT_EQ(frame->scroll_y, 50);
  EXPECT_EQ(producer_.frames_sent(), 1) << "a frame of the offset alone is not a painted frame";
  EXPECT_FALSE(producer_.ProduceFrame(4, *list, size, nullptr, {4, 50}));
  EXPECT_TRUE(sent_.empty());
  // The next change of pixels damages only what changed, and carries the offset it has then.
  ASSERT_TRUE(producer_.ProduceFrame(5, *ListWith(size, {20, 10, 5, 5}, 0xFF3366CC), size,
                                     nullptr, {4, 50}));
  frame = Deliver(size);
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->frame.frame_passes.size(), 1u);
  EXPECT_EQ(frame->frame.frame_passes[0]->damage_rect, (gfx2d::IntRect{10, 10, 15, 5}));
  EXPECT_EQ(frame->scroll_y, 50);
}

TEST_F(PageFrameTest, AViewThatPaintsNothingOfItsOwnSendsNoFrame) {
  runtime_base::EngineView* view = runtime_base::TextView::CreateText(nullptr);
  EXPECT_FALSE(producer_.OnBeginFrame(1, view));
  EXPECT_TRUE(sent_.empty());
  view->Close();
}

TEST_F(PageFrameTest, FramesThatDoNotMatchTheirBufferOrTheViewAreRefused) {
  const gfx2d::ISize size{40, 30};
  ASSERT_TRUE(producer_.ProduceFrame(1, *ListWith(size, {0, 0, 5, 5}, 0xFF3366CC), size));
  ASSERT_TRUE(Deliver(size).has_value());
  const SharedPixelBufferId& id = producer_.buffer_id();
  const std::string known(reinterpret_cast<const char*>(id.bytes), sizeof(id.bytes));
  const std::string unknown(16, 'x');
  const HostRect whole{0, 0, 40, 30};
  const struct {
    const char* what;
    std::string id;
    HostSize size;
    HostRect output, damage, quad;
    gfx2d::ISize view;
  } cases[] = {
      {"a buffer of another size", known, {40, 31}, whole, whole, whole, size},
      {"an unknown buffer", unknown, {40, 30}, whole, whole, whole, size},
      {"an identifier of the wrong length", "abc", {40, 30}, whole, whole, whole, size},
      {"damage outside the view", known, {40, 30}, whole, {30, 20, 20, 20}, whole, size},
      {"an output larger than the view", known, {40, 30}, whole, whole, whole, {20, 30}},
      {"a quad past the buffer", known, {40, 30}, whole, whole, {0, 0, 41, 30}, size},
      {"a negative damage size", known, {40, 30}, whole, {0, 0, -5, 5}, whole, size},
      {"edges that wrap", known, {40, 30}, whole, {2147483600, 0, 100, 5}, whole, size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t refused = receiver_.refused_count();
    runtime_base::PageFrameMessage message(kRoutingId, c.id, c.size, c.output, c.damage, c.quad, 2,
                                           0, 0);
    EXPECT_FALSE(receiver_.ReadFrame(message, c.view).has_value());
    EXPECT_EQ(receiver_.refused_count(), refused + 1);
  }
  // A message that does not read at all, and a buffer whose memory is smaller than its size.
  EXPECT_FALSE(receiver_.ReadFrame(runtime_base::TitleChangedMessage(kRoutingId, u"x"), size));
  runtime_base::PagePixelBufferMessage small(kRoutingId, unknown, HostSize{40, 30},
                                             runtime_base::SharedMemoryRegion::Create(40 * 30));
  EXPECT_FALSE(receiver_.AddBuffer(small));
  // Memory of the right size whose size the page could still change is refused too.
  runtime_base::PagePixelBufferMessage unsealed(
      kRoutingId, unknown, HostSize{40, 30}, runtime_base::SharedMemoryRegion::Create(40 * 30 * 4));
  EXPECT_FALSE(receiver_.AddBuffer(unsealed));
  EXPECT_EQ(receiver_.buffer_count(), 1u);
  // The buffer the page announced still serves its frames.
  runtime_base::PageFrameMessage good(kRoutingId, known, HostSize{40, 30}, whole, whole, whole, 3,
                                      0, 0);
  EXPECT_TRUE(receiver_.ReadFrame(good, size).has_value());
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Under the layout-record switch a frame's record is on disk before the frame is sent (a test
// that quits at the frame it sees shown finds its record), numbered from 1; a frame that is not
// sent (nothing changed) writes none.
TEST(PageFrameLayoutRecordTest, EachSentFrameFindsItsRecordAlreadyWritten) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  const std::string records = folder.path().ToUtf8Text() + "/records";
  std::vector<std::string> found_at_send;
  PageFrameProducer producer{
      kRoutingId, [&](std::unique_ptr<HostMessage> message) {
        if (message->type() == runtime_base::PageFrameMessage::kType) {
          std::string text;
          base::ReadWholeFile(
              base::FilePath::FromUtf8Text(records + "/layout-7-" +
                                           std::to_string(found_at_send.size() + 1) + ".json"),
              &text);
          found_at_send.push_back(text);
        }
        return true;
      }};
  producer.set_layout_record_folder(records);
  const gfx2d::ISize size{40, 30};
  const std::string first = "{\"frame\":1}";
  const std::string second = "{\"frame\":2}";
  ASSERT_TRUE(producer.ProduceFrame(1, *ListWith(size, {10, 10, 5, 5}, 0xFF3366CC), size, &first));
  EXPECT_FALSE(
      producer.ProduceFrame(2, *ListWith(size, {10, 10, 5, 5}, 0xFF3366CC), size, &second));
  ASSERT_TRUE(producer.ProduceFrame(3, *ListWith(size, {20, 10, 5, 5}, 0xFF3366CC), size, &second));
  EXPECT_EQ(found_at_send, (std::vector<std::string>{first + "\n", second + "\n"}));
}

}  // namespace
}  // namespace app
