/*
 * Reads the bytes of a WebVTT file into plain cue records. After the signature line is accepted,
 * the input is cut into lines that are fed one by one to a small state machine, which must be told
 * of the end so that it can close an open block. A cue is built up in the reader and moved to the
 * result only when its block ends; bad blocks are counted and passed over. Lines are views into
 * the caller's bytes, which must stay alive during the parse.
 */
#include "engine/media/cues/vtt_file_parser.h"

namespace engine {
namespace {

constexpr std::string_view kArrow = "-->";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
// Hours beyond nine digits are refused: the sum stays exact in a double.
constexpr size_t kMaxHourDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next line of `bytes` from `*position` (without its end), moving past the line end.
std::string_view NextLine(std::string_view bytes, size_t* position) {
  const size_t start = *position;
  size_t end = start;
  while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
  std::string_view line = bytes.substr(start, end - start);
  if (end < bytes.size() && bytes[end] == '\r') {
    ++end;
    // CR LF counts as one line end; taken as two it would yield an empty line after each line and
    // cut every block short.
    if (end < bytes.size() && bytes[end] == '\n') ++end;
  } else if (end < bytes.size()) {
    ++end;
  }
  *position = end;
  return line;
}

bool Contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

// Whether `line` is `word` alone or followed by a space or a tab.
bool StartsWithWord(std::string_view line, std::string_view word) {
  if (line.substr(0, word.size()) != word) return false;
  return line.size() == word.size() || IsBlank(line[word.size()]);
}

void AppendReplacingNul(std::string* out, std::string_view text) {
  for (char c : text) {
    if (c == '\0') {
      out->append(kReplacementCharacter);
    } else {
      out->push_back(c);
    }
  }
}

// Digits at `*position`: how many, and their value when there are at most `max_digits`.
size_t CollectDigits(std::string_view line, size_t* position, size_t max_digits, uint64_t* value) {
  size_t count = 0;
  uint64_t result = 0;
  while (*position < line.size() && IsDigit(line[*position])) {
    // Digits past the limit are counted but not added, so the value cannot overflow and callers
    // can spot the excess: "123" with a limit of 2 gives the value 12 and the count 3.
    if (count < max_digits) result = result * 10 + static_cast<uint64_t>(line[*position] - '0');
    ++count;
    ++*position;
  }
  *value = result;
  return count;
}

void SkipBlanks(std::string_view line, size_t* position) {
  while (*position < line.size() && IsBlank(line[*position])) ++*position;
}

// "start --> end[ settings]": the times, and the settings text after the blanks.
bool ParseTimingLine(std::string_view line, VttParsedCue* cue) {
  size_t position = 0;
  SkipBlanks(line, &position);
  if (!ParseVttTimestamp(line, &position, &cue->start_time)) return false;
  SkipBlanks(line, &position);
  if (line.substr(position, kArrow.size()) != kArrow) return false;
  position += kArrow.size();
  SkipBlanks(line, &position);
  if (!ParseVttTimestamp(line, &position, &cue->end_time)) return false;
  // The end time must be followed by a blank or the end of the line, so "00:02.500align:end" is
  // refused.
  if (position < line.size() && !IsBlank(line[position])) return false;
  // Equal times are accepted; only an end before the start is refused.
  if (cue->end_time < cue->start_time) return false;
  SkipBlanks(line, &position);
  cue->settings.clear();
  AppendReplacingNul(&cue->settings, line.substr(position));
  return true;
}

// The block reader's states.
enum class Reading { kHeader, kBetweenBlocks, kAfterIdentifier, kCueText, kSkippedBlock };

// Expects Line for each line after the signature, in order, and then End once.
class FileReader {
 public:
  explicit FileReader(VttParsedFile* file) : file_(file) {}

  void Line(std::string_view line) {
    switch (state_) {
      case Reading::kHeader:
        if (line.empty()) {
          state_ = Reading::kBetweenBlocks;
        } else if (Contains(line, kArrow)) {
          // A timing line may follow the signature directly, with no blank line to close the
          // header.
          StartCue(line, {});
        }
        return;
      case Reading::kBetweenBlocks:
        if (line.empty()) return;
        // The arrow is tested before the block words, so "NOTE a --> b" is tried as a timing line,
        // fails and is counted as skipped.
        if (Contains(line, kArrow)) {
          StartCue(line, {});
        } else if (StartsWithWord(line, "NOTE") || StartsWithWord(line, "STYLE") ||
                   StartsWithWord(line, "REGION")) {
          // Comments, style sheets and region definitions carry no cues.
          state_ = Reading::kSkippedBlock;
        } else {
          identifier_ = line;
          state_ = Reading::kAfterIdentifier;
        }
        return;
      case Reading::kAfterIdentifier:
        if (Contains(line, kArrow)) {
          StartCue(line, identifier_);
          return;
        }
        // An identifier without a timing line.
        ++file_->skipped_blocks;
        // A blank line has already closed the block; otherwise the rest of it is passed over up to
        // the next blank line.
        state_ = line.empty() ? Reading::kBetweenBlocks : Reading::kSkippedBlock;
        return;
      case Reading::kCueText:
        if (line.empty()) {
          FinishCue();
          state_ = Reading::kBetweenBlocks;
        } else if (Contains(line, kArrow)) {
          // The next cue starts here without a blank line. An identifier just above it has already
          // been taken as text of the cue being finished.
          FinishCue();
          StartCue(line, {});
        } else {
          AppendText(line);
        }
        return;
      case Reading::kSkippedBlock:
        // Only a blank line leaves this state; even a line with an arrow is ignored here.
        if (line.empty()) state_ = Reading::kBetweenBlocks;
        return;
    }
  }

  void End() {
    if (state_ == Reading::kCueText) FinishCue();
    if (state_ == Reading::kAfterIdentifier) ++file_->skipped_blocks;
  }

 private:
  void StartCue(std::string_view timing, std::string_view identifier) {
    // Starts from a fresh record, so nothing from a refused timing line or an earlier cue carries
    // over.
    cue_ = VttParsedCue();
    text_too_long_ = false;
    if (identifier.size() > kMaxVttCueLineBytes || timing.size() > kMaxVttCueLineBytes ||
        !ParseTimingLine(timing, &cue_)) {
      ++file_->skipped_blocks;
      state_ = Reading::kSkippedBlock;
      return;
    }
    AppendReplacingNul(&cue_.id, identifier);
    state_ = Reading::kCueText;
  }

  void AppendText(std::string_view line) {
    if (text_too_long_) return;
    // Blank lines never reach this point, so empty text means the first line, which needs no
    // joining newline. Adding 3 bytes to existing text counts as 4.
    const size_t added = line.size() + (cue_.text.empty() ? 0 : 1);
    if (cue_.text.size() + added > kMaxVttCueTextBytes) {
      text_too_long_ = true;
      // The flag is what marks the cue as oversized from here on, since its cleared text would
      // look like that of a new cue.
      cue_.text.clear();
      return;
    }
    if (!cue_.text.empty()) cue_.text.push_back('\n');
    AppendReplacingNul(&cue_.text, line);
  }

  void FinishCue() {
    // Size is tested first, so an oversized cue beyond the cue limit counts as skipped and does
    // not set truncated.
    if (text_too_long_) {
      ++file_->skipped_blocks;
    } else if (file_->cues.size() >= kMaxVttCues) {
      file_->truncated = true;
    } else {
      file_->cues.push_back(std::move(cue_));
    }
    // Gives the moved-from record a defined state again.
    cue_ = VttParsedCue();
  }

  VttParsedFile* file_;
  Reading state_ = Reading::kHeader;
  // A view into the input, not a copy; it is read only for the line right after it.
  std::string_view identifier_;
  VttParsedCue cue_;
  bool text_too_long_ = false;
};

}  // namespace

bool ParseVttTimestamp(std::string_view line, size_t* position, double* seconds) {
  // Works on a copy of the position so that a failure leaves the caller's untouched.
  // "100:00:01.250" has a three-digit first field, so it must be hours: 360000 + 1.25 seconds.
  // "75:00.000" is also read as hours first and fails for lack of a second colon.
  size_t at = *position;
  uint64_t first = 0;
  const size_t first_digits = CollectDigits(line, &at, kMaxHourDigits, &first);
  if (first_digits == 0 || first_digits > kMaxHourDigits) return false;
  // A first field that is not two digits below 60 can only be the hours.
  const bool hours_first = first_digits != 2 || first > 59;
  if (at >= line.size() || line[at] != ':') return false;
  ++at;
  uint64_t second = 0;
  if (CollectDigits(line, &at, 2, &second) != 2) return false;
  uint64_t hours = 0;
  uint64_t minutes = first;
  uint64_t secs = second;
  if (hours_first || (at < line.size() && line[at] == ':')) {
    if (at >= line.size() || line[at] != ':') return false;
    ++at;
    uint64_t third = 0;
    if (CollectDigits(line, &at, 2, &third) != 2) return false;
    hours = first;
    minutes = second;
    secs = third;
  }
  if (minutes > 59 || secs > 59) return false;
  if (at >= line.size() || line[at] != '.') return false;
  ++at;
  uint64_t milliseconds = 0;
  // The count includes extra digits, so four digits of fraction are refused as well as two.
  if (CollectDigits(line, &at, 3, &milliseconds) != 3) return false;
  *seconds = static_cast<double>(hours * 3600 + minutes * 60 + secs) +
             static_cast<double>(milliseconds) / 1000.0;
  *position = at;
  return true;
}

VttParsedFile ParseVttFile(std::string_view bytes) {
  VttParsedFile file;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  size_t position = 0;
  const std::string_view signature = NextLine(bytes, &position);
  if (!StartsWithWord(signature, "WEBVTT")) return file;
  file.has_signature = true;
  FileReader reader(&file);
  while (position < bytes.size()) reader.Line(NextLine(bytes, &position));
  // Needed for a file that ends without a blank line, whose last cue is still open.
  reader.End();
  return file;
}

}  // namespace engine
