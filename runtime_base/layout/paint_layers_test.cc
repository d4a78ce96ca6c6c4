#include "runtime_base/layout/paint_layers.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/layout/test/inline_layout_fixture.h"

namespace runtime_base {
namespace {

using namespace inline_layout_testing;  // NOLINT: the fixture's small node classes
using PaintLayersTest = InlineLayoutFixture;

// Position values of the style (word 2 bits 0-2).
constexpr uint32_t kRelative = 1;
constexpr uint32_t kAbsolute = 2;

// Prunes the boxes it is given, and knows the boxes it is told hold no positioned box.
class SetPruner final : public PaintLayerPruner {
 public:
  std::set<const LayoutNodeBase*> pruned;
  std::set<const LayoutNodeBase*> without_positioned;
  mutable std::vector<const LayoutNodeBase*> asked;

  bool PrunesSubtree(const LayoutNodeBase& node, const SubpixelRect&) const override {
    asked.push_back(&node);
    return pruned.count(&node) != 0;
  }
  bool HoldsNoPositionedBox(const LayoutNodeBase& node) const override {
    return without_positioned.count(&node) != 0;
  }
};

// A block that says it is the box of an element of the top layer.
class TopLayerBlock final : public Block {
 public:
  bool StandsInTopLayer() const override { return true; }
};

class NamedLayers : public PaintLayersTest {
 protected:
  template <typename T = Block>
  Block* Box(LayoutNodeBase* parent, const char* name, int32_t x, int32_t y, uint32_t position = 0,
             int32_t z_index = 0) {
    ComputedStyle* style = Style();
    style->SetBits(2, 0, 3, position);
    if (z_index != 0) {
      style->MutableSize()->z_index = z_index;
      style->MutableSize()->flags &= static_cast<uint8_t>(~1u);
    }
    Block* block = Add<T>(parent, style);
    block->box_geometry()->frame_rect = SubpixelRect::FromInt(x, y, 50, 50);
    if (position == kRelative) block->SetPositioning(LayoutNodeBase::kRelativePositioning);
    if (position == kAbsolute) block->SetPositioning(LayoutNodeBase::kOutOfFlowPositioning);
    names_[block] = name;
    return block;
  }
  std::string Boxes(const PaintLayer& layer) {
    std::string out;
    for (const PaintLayer::Placed& placed : layer.boxes) out += names_[placed.node] + " ";
    return out;
  }
  std::string Positioned(const PaintLayer& layer) { return Listed(layer.positioned); }
  std::string Listed(const std::vector<PaintLayer::Positioned>& list) {
    std::string out;
    for (const PaintLayer::Positioned& positioned : list) {
      out += names_[positioned.node] + "@" +
             std::to_string(positioned.container_offset.x().ToInt()) + "," +
             std::to_string(positioned.container_offset.y().ToInt()) + " ";
    }
    return out;
  }

  std::map<const LayoutNodeBase*, std::string> names_;
};

TEST_F(NamedLayers, APrunedSubtreeKeepsOnlyItsPositionedBoxes) {
  Block* root = Box(nullptr, "root", 0, 0);
  Block* a = Box(root, "a", 10, 20);
  Box(a, "a1", 1, 1);
  Block* a2 = Box(a, "a2", 2, 2);
  Box(a2, "a2x", 3, 3);
  Box(a2, "a2y", 4, 4, kRelative);
  Box(a, "a3", 5, 5, kRelative);
  Block* b = Box(root, "b", 0, 100);
  Box(b, "b1", 0, 0);
  Block* c = Box(root, "c", 0, 200);
  Box(c, "c1", 0, 0, kRelative);
  // A clipping box pruned with its subtree still hands on the boxes that escape its clip.
  Block* d = Box(root, "d", 0, 300);
  d->SetFlagA(LayoutNodeBase::kClipsOverflow);
  Block* d1 = Box(d, "d1", 0, 0);
  Box(d1, "d1x", 7, 8, kAbsolute);
  Box(d1, "d1y", 0, 0);

  // Without a pruner every in-flow box joins the layer.
  const PaintLayer whole = GatherPaintLayer(*root, {}, root, nullptr);
  EXPECT_EQ(Boxes(whole), "root a a1 a2 a2x b b1 c d ");
  EXPECT_EQ(Positioned(whole), "a2y@12,22 a3@10,20 c1@0,200 d1x@0,300 ");

  SetPruner pruner;
  pruner.pruned = {a, c, d};
  pruner.without_positioned = {c};
  const PaintLayer pruned = GatherPaintLayer(*root, {}, root, nullptr, &pruner);
  // a's in-flow boxes go with it, its positioned ones stay, placed as before; c is known to hold
  // none, and d's escaper is found through it.
  EXPECT_EQ(Boxes(pruned), "root b b1 ");
  EXPECT_EQ(Positioned(pruned), "a2y@12,22 a3@10,20 d1x@0,300 ");
  // The root is never asked; nor is anything inside a pruned box.
  std::string asked;
  for (const LayoutNodeBase* node : pruner.asked) asked += names_[node] + " ";
  EXPECT_EQ(asked, "a b b1 c d ");

  // A pruned start keeps its positioned boxes too.
  const PaintLayer from_a =
      GatherPaintLayer(*a, SubpixelPair::FromInt(0, 0), root, nullptr, &pruner);
  EXPECT_EQ(Boxes(from_a), "");
  EXPECT_EQ(Positioned(from_a), "a2y@12,22 a3@10,20 ");
}

// The top layer's boxes end the tree root's layer in the order of the root's children, whatever
// their z-index and positioning; a box that says so anywhere else, or in a layer another box
// starts, stacks as any other box does.
TEST_F(NamedLayers, TheTopLayerEndsTheRootsLayerInChildOrder) {
  Block* root = Box(nullptr, "root", 0, 0);
  Block* page = Box(root, "page", 0, 0, kRelative, 100);
  Box<TopLayerBlock>(page, "nested", 1, 1, kAbsolute, 7);
  Box<TopLayerBlock>(root, "first", 10, 10, kAbsolute, -5);
  Box(root, "flow", 0, 50);
  Box<TopLayerBlock>(root, "second", 20, 20);
  Box(root, "later", 0, 60, kRelative, 1);

  const PaintLayer layer = GatherPaintLayer(*root, SubpixelPair::FromInt(3, 4), root, nullptr);
  EXPECT_EQ(Boxes(layer), "root flow ");
  EXPECT_EQ(Positioned(layer), "later@3,4 page@3,4 ");
  EXPECT_EQ(Listed(layer.top_layer), "first@3,4 second@3,4 ");
  const PaintLayer from_page = GatherPaintLayer(*page, {}, root, nullptr);
  EXPECT_EQ(Positioned(from_page), "nested@0,0 ");
  EXPECT_TRUE(from_page.top_layer.empty());
}

}  // namespace
}  // namespace runtime_base
