// A loaded page that opens its document again from script: the frame's selection goes with the
// old content, listeners on the document's nodes go (the window's stay), and closing the
// document completes it once more, with a second load event at the window.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/editing/editing_layer.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class DocumentReopenFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    RenderedFrameTest::SetUp();
  }
  void TearDown() override {
    RenderedFrameTest::TearDown();
    UninstallEditingLayer();
  }
};

TEST_F(DocumentReopenFrameTest, OpeningALoadedDocumentClearsTheSelectionAndClosingLoadsAgain) {
  ShowPage("<!doctype html><p id=p>one</p>");
  ASSERT_EQ(Run("document.readyState"), "complete");
  EXPECT_EQ(Run("var loads = 0; addEventListener('load', () => ++loads);"
                "var clicks = 0; document.addEventListener('click', () => ++clicks);"
                "var range = document.createRange(); range.selectNodeContents(p);"
                "getSelection().addRange(range); getSelection().rangeCount"),
            "1");
  EXPECT_EQ(Run("document.open(); [getSelection().rangeCount, document.readyState].join()"),
            "0,loading");
  EXPECT_EQ(
      Run("var states = [];"
          "document.addEventListener('readystatechange', () => states.push(document.readyState));"
          "document.write('<p>two</p>'); document.close();"
          "document.dispatchEvent(new Event('click')); clicks"),
      "0");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[document.body.textContent, states.join(' '), document.readyState, loads].join()"),
            "two,interactive complete,complete,1");
}

TEST_F(DocumentReopenFrameTest, AnOpenDocumentStaysLoadingUntilItIsClosed) {
  ShowPage("<!doctype html><p>one</p>");
  Run("var loads = 0; addEventListener('load', () => ++loads); document.write('<p>two</p>')");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[document.readyState, loads].join()"), "loading,0");
  Run("document.close()");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[document.readyState, loads].join()"), "complete,1");
}

}  // namespace
}  // namespace engine
