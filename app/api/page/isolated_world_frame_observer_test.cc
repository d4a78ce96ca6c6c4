#include "app/api/page/isolated_world_frame_observer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// Keeps what it hears as "created main", "released sub", "ready".
class RecordingDelegate final : public FrameScriptDelegate {
 public:
  explicit RecordingDelegate(bool isolated) : isolated_(isolated) {}
  bool UsesIsolatedWorld() const override { return isolated_; }
  void DidCreateScriptContext(runtime_base::FrameCallRecorder* frame,
                              v8::Local<v8::Context>) override {
    heard.push_back(std::string("created ") + (frame->is_main_frame() ? "main" : "sub"));
  }
  bool WillReleaseScriptContext(runtime_base::FrameCallRecorder* frame,
                                v8::Local<v8::Context>) override {
    heard.push_back(std::string("released ") + (frame->is_main_frame() ? "main" : "sub"));
    return true;
  }
  void DidSetUpIsolatedWorld(v8::Local<v8::Context>) override { heard.push_back("ready"); }

  std::vector<std::string> heard;

 private:
  const bool isolated_;
};

class IsolatedWorldFrameObserverTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    main_.set_security_origin("https://app.test");
  }
  // Creation of worlds 0, 999 and 5, then their release, in the main frame and a subframe.
  std::vector<std::string> Drive(RecordingDelegate* delegate) {
    IsolatedWorldFrameObserver on_main(&main_, delegate);
    IsolatedWorldFrameObserver on_sub(&sub_, delegate);
    std::vector<bool> released;
    for (IsolatedWorldFrameObserver* observer : {&on_main, &on_sub}) {
      for (int32_t world : {0, 999, 5}) observer->OnContextCreated(context(), world);
      for (int32_t world : {0, 999, 5}) {
        released.push_back(observer->OnContextReleased(context(), world));
      }
    }
    std::vector<std::string> heard = delegate->heard;
    for (bool answer : released) heard.push_back(answer ? "t" : "f");
    return heard;
  }

  runtime_base::FrameCallRecorder main_{nullptr, nullptr, 1};
  runtime_base::FrameCallRecorder sub_{&main_, nullptr, 2};
};

TEST_F(IsolatedWorldFrameObserverTest, WithoutIsolationWorldZeroReachesTheDelegate) {
  RecordingDelegate delegate(false);
  EXPECT_EQ(Drive(&delegate),
            (std::vector<std::string>{"created main", "released main", "created sub",
                                      "released sub", "t", "f", "f", "t", "f", "f"}));
  EXPECT_TRUE(main_.world_calls().empty()) << "world 999 is never set up";
}

TEST_F(IsolatedWorldFrameObserverTest, IsolatedMainFramesGetWorld999) {
  RecordingDelegate delegate(true);
  EXPECT_EQ(Drive(&delegate),
            (std::vector<std::string>{"ready", "created main", "released main", "created sub",
                                      "released sub", "f", "t", "f", "t", "f", "f"}));
  EXPECT_EQ(main_.world_calls(),
            (std::vector<std::string>{"999 name Kiln isolated world (999)",
                                      "999 origin https://app.test", "999 run void 0"}));
  EXPECT_TRUE(sub_.world_calls().empty());
}

}  // namespace
}  // namespace app
