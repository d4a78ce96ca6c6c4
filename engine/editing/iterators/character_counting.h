// The counting both character walkers share: moving a count of characters on over the runs of a
// text walk, leaving runs as they are used up and noting empty runs as breaks.
//
//   engine::AdvanceOverRuns(count, break_at_empty, &state, length_of_run, next_run);
//
// Internal to the character walkers. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_CHARACTER_COUNTING_H_
#define ENGINE_EDITING_ITERATORS_CHARACTER_COUNTING_H_

#include <stdint.h>

namespace engine {

struct CharacterCount {
  int32_t total = 0;       // characters passed
  int32_t run_offset = 0;  // of the current character in its run
  bool at_break = true;
};

// `at_end()` tells that the walk is over, `run_length()` the current run's length and
// `next_run()` moves the walk to its next run.
template <typename AtEnd, typename RunLength, typename NextRun>
void AdvanceOverRuns(int32_t count, bool break_at_empty, CharacterCount* state, AtEnd at_end,
                     RunLength run_length, NextRun next_run) {
  if (count <= 0) return;
  state->at_break = false;
  const int32_t rest = run_length() - state->run_offset;
  if (count < rest) {
    state->run_offset += count;
    state->total += count;
    return;
  }
  state->total += rest;
  count -= rest;
  next_run();
  for (;;) {
    if (at_end()) {
      state->at_break = true;
      state->run_offset = 0;
      return;
    }
    const int32_t length = run_length();
    if (length == 0) {
      state->at_break = break_at_empty;
    } else if (count < length) {
      state->run_offset = count;
      state->total += count;
      return;
    } else {
      state->total += length;
      count -= length;
    }
    next_run();
  }
}

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CHARACTER_COUNTING_H_
