// Posted messages between the windows of a running page: a message event's source is the window
// that posted it, seen as that window's proxy, so a reply posted to the source reaches the poster,
// between a page and its child frame and from a window to itself.

#include <gtest/gtest.h>

#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class EnginePagePostedMessagesTest : public EnginePageTest {};

TEST_F(EnginePagePostedMessagesTest, AFrameRepliesToTheSourceOfAMessageAndTheParentHearsIt) {
  Commit(
      "<script>window.log = [];"
      "addEventListener('message', e => log.push([e.data, e.source === frames[0],"
      " e.source === window].join()));</script>"
      "<iframe srcdoc='<script>window.heard = [];"
      "addEventListener(\"message\", e => {"
      " heard.push([e.data, e.source === parent, e.source === window].join());"
      " if (e.source === parent) e.source.postMessage(\"re:\" + e.data, \"*\");"
      "});</script>'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  InProcessFrame* main = MainInProcessFrame();

  EXPECT_EQ(RunInFrame(main, "frames[0].postMessage('hi', '*'); log.length"), "0");
  runner_->RunUntilIdle();
  // The child heard the parent as its source and replied to it; the parent heard the child.
  EXPECT_EQ(RunInFrame(main, "frames[0].heard.join(' ')"), "hi,true,false");
  EXPECT_EQ(RunInFrame(main, "log.join(' ')"), "re:hi,true,false");

  // A window posting to itself is its own message's source.
  EXPECT_EQ(RunInFrame(main,
                       "postMessage('self', '*'); frames[0].postMessage('own', '*');"
                       "frames[0].eval(\"postMessage('inner', '*')\"); log.length"),
            "1");
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(main, "log.join(' ')"),
            "re:hi,true,false self,false,true "
            "re:own,true,false");
  EXPECT_EQ(RunInFrame(main, "frames[0].heard.join(' ')"),
            "hi,true,false own,true,false inner,false,true");
}

TEST_F(EnginePagePostedMessagesTest, AMessageKeepsItsSourceWindowAliveUntilItArrives) {
  Commit(
      "<script>window.log = [];"
      "addEventListener('message', e => log.push([e.data, e.source].join()));</script>"
      "<iframe srcdoc='<p>child'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  InProcessFrame* main = MainInProcessFrame();
  // The child posts and then goes before the message is delivered: nothing keeps the child's
  // window but the waiting message, and a window without its frame reads as null.
  EXPECT_EQ(RunInFrame(main, "frames[0].eval(\"parent.postMessage('last', '*')\"); log.length"),
            "0");
  main_.frame->RemoveChild(main_.children[0]->frame);
  EXPECT_EQ(RunInFrame(main, "frames.length"), "0");
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  ASSERT_TRUE(CollectGarbageNow());
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(main, "log.join(' ')"), "last,");
}

}  // namespace
}  // namespace engine
