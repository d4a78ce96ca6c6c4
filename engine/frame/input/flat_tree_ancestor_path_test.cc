#include "engine/frame/input/flat_tree_ancestor_path.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

class FlatTreeAncestorPathTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
    body_ = NewElement("body");
    html_->AppendChild(body_, &errors_);
  }
  void TearDown() override {
    scope_.reset();
    DomTest::TearDown();
  }
  static std::vector<Node*> Chain(const BufferVector<Node*>& chain) {
    return std::vector<Node*>(chain.begin(), chain.end());
  }

  std::unique_ptr<ScopedDomServices> scope_;
  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

TEST_F(FlatTreeAncestorPathTest, TheChainRunsNearestFirstThroughTheShadowTree) {
  Element* host = NewElement("div");
  body_->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = NewElement("p");
  root->AppendChild(inner, &errors_);
  inner->AppendChild(NewElement("slot"), &errors_);
  Element* shown = NewElement("span");
  host->AppendChild(shown, &errors_);

  BufferVector<Node*> chain;
  CollectFlatTreeAncestorPath(shown, &chain);
  // The slot stands for the span; the shadow root is no step of the flat tree.
  EXPECT_EQ(Chain(chain), (std::vector<Node*>{shown, inner, host, body_, html_, document()}));

  // A second chain is appended after the first.
  CollectFlatTreeAncestorPath(body_, &chain);
  EXPECT_EQ(chain.size(), 9u);
  EXPECT_EQ(chain[6], body_);
  EXPECT_EQ(chain[8], document());
}

TEST_F(FlatTreeAncestorPathTest, NoNodeOrADisconnectedOneLeavesTheChainAlone) {
  Element* parent = NewElement("div");
  Element* child = NewElement("span");
  parent->AppendChild(child, &errors_);
  BufferVector<Node*> chain;
  chain.Append(body_);
  CollectFlatTreeAncestorPath(child, &chain);
  CollectFlatTreeAncestorPath(nullptr, &chain);
  EXPECT_EQ(Chain(chain), std::vector<Node*>{body_});
}

}  // namespace
}  // namespace engine
