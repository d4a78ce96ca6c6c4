/*
 * Plants device lists in the process-wide registry, sends permission decisions through
 * OnMediaAccessDecision, and compares the device ids, the result code and the number of answers.
 * Record turns a local Answer into the response callback; since answers come before the call
 * returns, no task loop is needed. The lists and the test-device switch outlast a single test, so
 * the fixture resets both afterwards.
 */
#include "app/host/media_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "runtime_base/ui/desktop_scenario.h"

namespace app {
namespace {

using runtime_base::CaptureDeviceList;

// The result starts at -1, which is none of the result codes, so an answer that never came cannot
// pass for kMediaOk, which is 0.
struct Answer {
  std::vector<std::string> ids;
  int32_t result = -1;
  int calls = 0;
};

// The callback keeps a bare pointer, so the Answer must outlive it. Ids are appended, not
// replaced, so a second answer would show in the ids as well as in the count.
MediaResponse Record(Answer* answer) {
  return base::BindOnce(
      [](Answer* answer, CaptureDeviceList devices, int32_t result) {
        for (const auto& device : devices) answer->ids.push_back(device.id);
        answer->result = result;
        ++answer->calls;
      },
      answer);
}

class MediaAccessTest : public testing::Test {
 protected:
  void TearDown() override {
    runtime_base::SetCaptureDevices({}, {});
    CaptureDeviceDirectory::Get()->set_use_test_devices(false);
  }
  // With no microphone but two cameras the machine still counts as having hardware, so an
  // audio-only request gets kMediaOk with an empty list, not kMediaNoHardware.
  void Cameras() { runtime_base::SetCaptureDevices({}, {{2, "cam-1", "A"}, {2, "cam-2", "B"}}); }
  void Everything() {
    runtime_base::SetCaptureDevices({{1, "mic-1", "M1"}, {1, "mic-2", "M2"}},
                                    {{2, "cam-1", "A"}, {2, "cam-2", "B"}});
  }
};

TEST_F(MediaAccessTest, AnswersFollowTheRequestAndTheDevices) {
  struct Case {
    const char* name;
    bool granted;
    bool cameras_only;
    // Filled in the order request kind, audio id, video id, audio kind, video kind: {1, "mic-2",
    // "cam-2", 1, 2} names one device of each sort.
    MediaRequest request;
    std::vector<std::string> ids;
    int32_t result;
  } cases[] = {
      {"refused", false, false, {0, "", "", 1, 2}, {}, kMediaPermissionDenied},
      {"defaults", true, false, {0, "", "", 1, 2}, {"mic-1", "cam-1"}, kMediaOk},
      {"by id", true, false, {1, "mic-2", "cam-2", 1, 2}, {"mic-2", "cam-2"}, kMediaOk},
      {"unknown id falls back", true, false, {1, "mic-9", "", 1, 0}, {"mic-1"}, kMediaOk},
      {"id with a trailing character", true, false, {1, "mic-22", "", 1, 0}, {"mic-1"}, kMediaOk},
      {"one stream by id", true, false, {2, "", "cam-2", 0, 2}, {"cam-2"}, kMediaOk},
      {"one audio stream, unknown id", true, false, {2, "x", "", 1, 0}, {"mic-1"}, kMediaOk},
      {"audio only on cameras", true, true, {0, "", "", 1, 0}, {}, kMediaOk},
      {"screen", true, false, {0, "", "", 0, 5}, {kDefaultScreenId}, kMediaOk},
      {"screen by id", true, false, {0, "", "screen:7:0", 0, 5}, {"screen:7:0"}, kMediaOk},
      {"loopback and tab", true, false, {0, "", "", 6, 4}, {"", kLoopbackAudioId}, kMediaOk},
      {"nothing asked", true, false, {0, "", "", 0, 0}, {}, kMediaOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cameras_only)
      Cameras();
    else
      Everything();
    Answer answer;
    OnMediaAccessDecision(c.request, Record(&answer), c.granted);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.ids, c.ids);
    EXPECT_EQ(answer.result, c.result);
  }
}

TEST_F(MediaAccessTest, WithoutDevicesOnlyNonDeviceRequestsSucceed) {
  Answer ordinary, screen, nothing;
  OnMediaAccessDecision({0, "", "", 1, 2}, Record(&ordinary), true);
  EXPECT_EQ(ordinary.result, kMediaNoHardware);
  OnMediaAccessDecision({0, "", "", 0, 5}, Record(&screen), true);
  EXPECT_EQ(screen.result, kMediaOk);
  EXPECT_EQ(screen.ids.size(), 1u);
  OnMediaAccessDecision({0, "", "", 0, 0}, Record(&nothing), true);
  EXPECT_EQ(nothing.result, kMediaNoHardware) << "a request for nothing still needs hardware";

  // The registry is full again, but test-device mode reads its own empty list, so the lookup
  // misses mic-1 and the request finds no hardware.
  Everything();
  CaptureDeviceDirectory::Get()->set_use_test_devices(true);
  runtime_base::CaptureDevice found;
  EXPECT_FALSE(CaptureDeviceDirectory::Get()->FindAudioDevice("mic-1", &found));
  Answer test_mode;
  OnMediaAccessDecision({0, "", "", 1, 0}, Record(&test_mode), true);
  EXPECT_EQ(test_mode.result, kMediaNoHardware);
}

TEST_F(MediaAccessTest, AControllerThatNeverAnswersAnswersNothingToOffer) {
  // The inner block destroys the controller before the checks; its destructor is what runs the
  // callback.
  Answer answer;
  { MediaAccessRequestController controller({0, "", "", 1, 0}, Record(&answer)); }
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.result, kMediaNothingToOffer);
}

TEST_F(MediaAccessTest, TheScenarioListsTheDesktopsDevices) {
  runtime_base::DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(runtime_base::ReadDesktopScenario(
      "s.json",
      R"({"captureDevices": {"audio": [{"id": "mic-1", "name": "Desk microphone"}],
                              "video": [{"id": "cam-1"}]}})",
      &scenario, &error))
      << error;
  runtime_base::ApplyDesktopScenario(scenario);
  ASSERT_EQ(runtime_base::GetAudioCaptureDevices().size(), 1u);
  EXPECT_EQ(runtime_base::GetAudioCaptureDevices()[0].name, "Desk microphone");
  EXPECT_EQ(runtime_base::GetVideoCaptureDevices()[0].kind, runtime_base::kVideoDeviceCapture);
  // In turn: an entry without an id, an empty id, an unknown list name, and an array where an
  // object belongs.
  for (const char* bad : {R"({"captureDevices": {"audio": [{"name": "x"}]}})",
                          R"({"captureDevices": {"audio": [{"id": ""}]}})",
                          R"({"captureDevices": {"speakers": []}})", R"({"captureDevices": []})"}) {
    SCOPED_TRACE(bad);
    runtime_base::DesktopScenario refused;
    // Cleared so that a message from the previous round cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(runtime_base::ReadDesktopScenario("s.json", bad, &refused, &error));
    EXPECT_NE(error.find("captureDevices"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace app
