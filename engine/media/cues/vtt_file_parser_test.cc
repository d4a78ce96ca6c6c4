// Reading cue files: the signature, header and comment blocks, identifiers, timings in both
// forms with their settings, line ends, and malformed or oversized input that is skipped.

#include "engine/media/cues/vtt_file_parser.h"

#include <stdio.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// One cue as "id|start|end|settings|text".
std::string Describe(const VttParsedCue& cue) {
  // Three decimals keep the milliseconds a WebVTT timing can carry, and comparing text avoids
  // exact floating-point equality. snprintf cuts off anything beyond the buffer.
  char times[64];
  snprintf(times, sizeof(times), "%.3f|%.3f", cue.start_time, cue.end_time);
  return cue.id + "|" + times + "|" + cue.settings + "|" + cue.text;
}

TEST(VttFileParserTest, FilesGiveTheirWellFormedCues) {
  // One byte over the limit, so the rows using it sit just past the boundary, once as cue text and
  // once as the tail of a timing line.
  const std::string huge(kMaxVttCueTextBytes + 1, 'x');
  struct Case {
    const char* name;
    // A std::string rather than a C string, because one row holds a NUL in its text. That row
    // passes its length: 8 bytes of header, 24 of timing line and 4 of text make 36.
    std::string file;
    bool signature;
    std::vector<std::string> cues;
    // Counts blocks, not lines: "lonely" and "line" together are one, and "id" after the blank
    // line is the second. NOTE, STYLE and REGION blocks are dropped without being counted.
    uint32_t skipped;
  } cases[] = {
      {"two cues",
       "WEBVTT\n\n00:01.000 --> 00:02.500\nHello\n\n00:03.000 --> 00:04.000\nWorld\n",
       true,
       {"|1.000|2.500||Hello", "|3.000|4.000||World"},
       0},
      {"no signature", "00:01.000 --> 00:02.000\nHello\n", false, {}, 0},
      {"empty file", "", false, {}, 0},
      {"signature glued to text", "WEBVTTX\n\n00:01.000 --> 00:02.000\nA\n", false, {}, 0},
      {"signature with a title and a byte order mark",
       "\xEF\xBB\xBFWEBVTT\tA title\nKind: captions\n\n00:01.000 --> 00:02.000\nA\n",
       true,
       {"|1.000|2.000||A"},
       0},
      {"identifiers and hours",
       "WEBVTT\n\nintro\n01:02:03.004 --> 01:02:04.000\nHi\n\n"
       "12 one\n100:00:00.000 --> 100:00:01.000\nLate\n",
       true,
       {"intro|3723.004|3724.000||Hi", "12 one|360000.000|360001.000||Late"},
       0},
      {"settings go to the settings text",
       "WEBVTT\n\n00:01.000 --> 00:02.000   align:end line:10%\nA\n",
       true,
       {"|1.000|2.000|align:end line:10%|A"},
       0},
      {"multi-line text",
       "WEBVTT\n\n00:00.000 --> 00:01.000\n<b>one</b>\ntwo\n",
       true,
       {"|0.000|1.000||<b>one</b>\ntwo"},
       0},
      {"CRLF and CR line ends",
       "WEBVTT\r\n\r\nx\r\n00:01.000 --> 00:02.000\r\nA\r\nB\r\n\r\n00:03.000 --> 00:04.000\rC\r",
       true,
       {"x|1.000|2.000||A\nB", "|3.000|4.000||C"},
       0},
      {"comments, styles and regions",
       "WEBVTT\n\nNOTE a comment\nmore\n\nSTYLE\n::cue {}\n\n"
       "REGION\nid:r\n\n00:01.000 --> 00:02.000\nA\n",
       true,
       {"|1.000|2.000||A"},
       0},
      {"a bad timing skips its block only",
       "WEBVTT\n\n00:01.000 -> 00:02.000\nA\n\n00:61.000 --> 00:62.000\nB\n\n"
       "00:03.000 --> 00:04.000\nC\n",
       true,
       {"|3.000|4.000||C"},
       2},
      {"an identifier without timing", "WEBVTT\n\nlonely\nline\n\nid\n", true, {}, 2},
      {"an end before the start", "WEBVTT\n\n00:05.000 --> 00:04.000\nA\n", true, {}, 1},
      {"an arrow line starts the next cue",
       "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n00:03.000 --> 00:04.000\nB\n",
       true,
       {"|1.000|2.000||A", "|3.000|4.000||B"},
       0},
      {"a cue right after the header",
       "WEBVTT\n00:01.000 --> 00:02.000\nA\n",
       true,
       {"|1.000|2.000||A"},
       0},
      {"text too long",
       "WEBVTT\n\n00:01.000 --> 00:02.000\n" + huge + "\n\n00:03.000 --> 00:04.000\nok\n",
       true,
       {"|3.000|4.000||ok"},
       1},
      {"a timing line too long",
       "WEBVTT\n\n00:01.000 --> 00:02.000 " + huge + "\nA\n",
       true,
       {},
       1},
      {"NUL becomes the replacement character",
       std::string("WEBVTT\n\n00:01.000 --> 00:02.000\na\0b\n", 36),
       true,
       {"|1.000|2.000||a\xEF\xBF\xBD"
        "b"},
       0},
      {"a cue without text at the end",
       "WEBVTT\n\n00:01.000 --> 00:02.000",
       true,
       {"|1.000|2.000||"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VttParsedFile file = ParseVttFile(c.file);
    EXPECT_EQ(file.has_signature, c.signature);
    std::vector<std::string> cues;
    // Flattening the cues to strings lets one vector comparison cover count, order and every
    // field, and a failure prints readable text.
    for (const VttParsedCue& cue : file.cues) cues.push_back(Describe(cue));
    EXPECT_EQ(cues, c.cues);
    EXPECT_EQ(file.skipped_blocks, c.skipped);
  }
}

// On success the parser must report both the value and where it stopped; on failure it must leave
// both outputs as they were.
TEST(VttFileParserTest, TimestampsTakeOnlyTheirTwoForms) {
  struct Case {
    const char* text;
    bool ok;
    double seconds;
    // The index just after the timestamp, not the text length: "1:00:00.500 rest" stops at 11,
    // before the space.
    size_t end;
  } cases[] = {
      {"00:00.000", true, 0, 9},
      {"59:59.999", true, 3599.999, 9},
      {"1:00:00.500 rest", true, 3600.5, 11},
      {"123456789:00:00.000", true, 123456789.0 * 3600, 19},
      {"1234567890:00:00.000", false, 0, 0},  // too many hour digits
      {"99999999999999999999:00:00.000", false, 0, 0},
      {"60:00.000", false, 0, 0},  // 60 minutes without hours reads as hours, then needs more
      {"00:60.000", false, 0, 0},
      {"00:00:60.000", false, 0, 0},
      {"00:60:00.000", false, 0, 0},
      {"1:02.000", false, 0, 0},  // one digit is hours
      {"00:00.00", false, 0, 0},
      {"00:00.0000", false, 0, 0},  // exactly three digits of milliseconds
      {"00:00,000", false, 0, 0},
      {"0a:00.000", false, 0, 0},
      {"", false, 0, 0},
      {"-1:00.000", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    size_t position = 0;
    // No accepted timestamp is negative, so -1 still being there after a failure proves that
    // nothing was written.
    double seconds = -1;
    EXPECT_EQ(ParseVttTimestamp(c.text, &position, &seconds), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds);
      EXPECT_EQ(position, c.end);
    } else {
      EXPECT_EQ(position, 0u);
      EXPECT_EQ(seconds, -1);
    }
  }
}

TEST(VttFileParserTest, ManyCuesStopAtTheLimit) {
  std::string file = "WEBVTT\n";
  // The leading line feed makes the blank line that separates each cue from what comes before it.
  // These cues have no text and still count towards the limit; two more than allowed are written.
  for (size_t i = 0; i < kMaxVttCues + 2; ++i) file += "\n00:01.000 --> 00:02.000\n";
  const VttParsedFile parsed = ParseVttFile(file);
  // Exactly the limit is kept, and the flag tells the caller that more cues followed.
  EXPECT_EQ(parsed.cues.size(), kMaxVttCues);
  EXPECT_TRUE(parsed.truncated);
}

// Covers a very long line in both places it can occur, as the signature line and as a body block.
TEST(VttFileParserTest, AHugeSingleLineIsReadWithoutCues) {
  // Eight megabytes without a line end: the signature line is all there is.
  const std::string file = "WEBVTT " + std::string(size_t{8} << 20, '-') + ">";
  const VttParsedFile parsed = ParseVttFile(file);
  EXPECT_TRUE(parsed.has_signature);
  EXPECT_TRUE(parsed.cues.empty());
  // Eight megabytes of '>' never form an arrow, since no dashes come before them, so the block has
  // no timing.
  const VttParsedFile body = ParseVttFile("WEBVTT\n\n" + std::string(size_t{8} << 20, '>'));
  EXPECT_TRUE(body.cues.empty());
  // The whole run is one block without a timing and counts once, whatever its length.
  EXPECT_EQ(body.skipped_blocks, 1u);
}

}  // namespace
}  // namespace engine
