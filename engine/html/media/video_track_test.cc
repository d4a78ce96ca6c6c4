/*
 * Checks the two ways a track kind is chosen: from a number, and from a text given to the
 * constructor. Both must end in a listed keyword or the empty kind.
 */
#include "engine/html/media/video_track.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using VideoTrackTest = DomTest;

// The loop takes in 0 and 7, the neighbours of the valid range 1 to 6, and UINT32_MAX covers the
// far end.
TEST_F(VideoTrackTest, PlayerKindNumbersMapToKeywords) {
  const char* expected[] = {"",     "alternative", "captions",   "main",
                            "sign", "subtitles",   "commentary", ""};
  for (uint32_t number = 0; number < 8; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(Utf8(VideoTrack::KindFromPlayerNumber(number).string()), expected[number]);
  }
  EXPECT_EQ(VideoTrack::KindFromPlayerNumber(UINT32_MAX), EmptyVideoTrackKind());
}

TEST_F(VideoTrackTest, TracksKeepOnlyValidKinds) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"captions", "captions"}, {"commentary", "commentary"}, {"", ""}, {"Captions", ""},
      {"caption", ""},          {"descriptions", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.given);
    VideoTrack track(Str("1"), InternedString(test.given), Str("label"), Str("en"));
    EXPECT_EQ(Utf8(track.kind().string()), test.stored);
    // A text is expected to be valid if it was kept or was empty to begin with: "Captions" is
    // stored as "" and so must be invalid, while "" is stored as "" and must be valid.
    EXPECT_EQ(VideoTrack::IsValidKind(Str(test.given)),
              *test.stored != '\0' || *test.given == '\0');
  }
  // A null kind reads as the empty kind.
  VideoTrack unnamed(Str("2"), InternedString(), Str(""), Str(""));
  EXPECT_EQ(unnamed.kind(), EmptyVideoTrackKind());
}

}  // namespace
}  // namespace engine
