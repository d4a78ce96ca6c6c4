/*
 * Installs handlers on a range of event targets, forces garbage collection, then dispatches events
 * to see which handlers still run. The stages are separate scripts that share window.targets and
 * window.hits, so their order matters: the last one relies on the counts left by the one before.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/heap/gc_collection.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using EventHandlerPropertiesTest = RenderedFrameTest;

// A handler written as a property of these targets runs after a collection even when nothing but
// the target holds its function, reads back as that function, and a non-function removes it.
TEST_F(EventHandlerPropertiesTest, HandlersSurviveACollectionAndReadBack) {
  ShowPage("<!doctype html><body></body>");
  InProcessFrame* frame = frame_;
  // The window keeps the targets alive, while each arrow function is held only through its handler
  // property. A failure while building them comes back as the error's text instead of "set".
  ASSERT_EQ(RunInFrame(frame, R"(try {
    const video = document.createElement('video');
    window.targets = {
      media: [matchMedia('(min-width: 1px)'), 'change'],
      track: [video.addTextTrack('subtitles'), 'cuechange'],
      textTracks: [video.textTracks, 'addtrack'],
      textTracksChange: [video.textTracks, 'change'],
      textTracksRemove: [video.textTracks, 'removetrack'],
      audioTracks: [video.audioTracks, 'change'],
      videoTracks: [video.videoTracks, 'addtrack'],
      fonts: [document.fonts, 'loading'],
      animation: [new Animation(), 'finish'],
      orientation: [screen.orientation, 'change'],
      reader: [new FileReader(), 'load'],
      port: [new MessageChannel().port1, 'message'],
    };
    window.hits = {};
    for (const [name, [target, type]] of Object.entries(targets)) {
      target['on' + type] = () => { hits[name] = (hits[name] || 0) + 1; };
    }
    'set' } catch (e) { String(e) })"),
            "set");
  // Declaring the stack free of heap pointers keeps leftover stack values from holding objects
  // alive and hiding a lost handler.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  ASSERT_TRUE(CollectGarbageNow());
  // Names left of the bar lost their function, names right of it did not run exactly once, so a
  // lone bar means success. The three entries on video.textTracks also show that one target keeps
  // its event types apart.
  EXPECT_EQ(RunInFrame(frame, R"(
    const read = [];
    for (const [name, [target, type]] of Object.entries(targets)) {
      if (typeof target['on' + type] !== 'function') read.push(name);
      target.dispatchEvent(new Event(type));
    }
    read.join() + '|' + Object.keys(targets).filter((name) => hits[name] !== 1).join())"),
            "|");
  // Counts must still be 1 from the previous stage; a handler that survived the assignment would
  // raise its count to 2.
  EXPECT_EQ(RunInFrame(frame, R"(
    for (const [name, [target, type]] of Object.entries(targets)) {
      target['on' + type] = 'not a function';
      target.dispatchEvent(new Event(type));
    }
    Object.keys(targets).filter((name) => hits[name] !== 1 ||
        targets[name][0]['on' + targets[name][1]] !== null).join())"),
            "");
}

}  // namespace
}  // namespace engine
