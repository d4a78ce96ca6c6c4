// ParseVttFile: reads a WebVTT cue file (the bytes of a track element's src) into plain cue
// records: id, start and end times in seconds, the settings text (for VttCue::ParseSettings) and
// the cue text (for the cue's text parser).
//
//   VttParsedFile file = ParseVttFile("WEBVTT\n\n1\n00:01.000 --> 00:02.500 align:end\nHi\n");
//   // file.has_signature; file.cues[0]: id "1", 1 .. 2.5, settings "align:end", text "Hi"
//
// The file starts with an optional UTF-8 byte order mark and the line "WEBVTT", alone or followed
// by a space or a tab and any text; without it the file is refused (has_signature false, no cues).
// The lines up to the first blank line are the header and are skipped; so are blocks that start
// with NOTE, STYLE or REGION. A cue block is an optional identifier line, the timing line
// "start --> end [settings]" with times as hh:mm:ss.ttt or mm:ss.ttt (hours of any number of
// digits up to nine, minutes and seconds two digits below 60, three digits of milliseconds), and
// the cue text lines up to a blank line, the end of the file or a line holding "-->" (which starts
// the next cue). Lines end at LF, CR or CR LF. A block whose timing line is missing or malformed,
// whose end comes before its start, or whose identifier or text is longer than the limits below
// is skipped (counted in skipped_blocks) and parsing goes on at the next block. NUL bytes become
// U+FFFD. The input is outside data: every size is bounded and nothing in it can make the parser
// fail other than by skipping.

#ifndef ENGINE_MEDIA_CUES_VTT_FILE_PARSER_H_
#define ENGINE_MEDIA_CUES_VTT_FILE_PARSER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct VttParsedCue {
  std::string id;
  double start_time = 0;
  double end_time = 0;
  std::string settings;
  std::string text;
};

struct VttParsedFile {
  bool has_signature = false;
  std::vector<VttParsedCue> cues;
  // Cue blocks left out as malformed or oversized.
  uint32_t skipped_blocks = 0;
  // Whether cues past kMaxVttCues were left out.
  bool truncated = false;
};

// The limits of one file: cues kept (later ones are dropped and `truncated` set), bytes of a
// cue's text and of its identifier and settings line.
inline constexpr size_t kMaxVttCues = 100000;
inline constexpr size_t kMaxVttCueTextBytes = 64 * 1024;
inline constexpr size_t kMaxVttCueLineBytes = 4 * 1024;

VttParsedFile ParseVttFile(std::string_view bytes);

// Reads one timestamp at `*position` of `line` (digits, colons and the dot only); on success
// stores the seconds, moves `*position` past it and answers true. False leaves both unchanged.
bool ParseVttTimestamp(std::string_view line, size_t* position, double* seconds);

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_VTT_FILE_PARSER_H_
