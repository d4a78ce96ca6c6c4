// A fixture for line layout tests: small layout nodes of our own (a block that keeps lines and
// can be placed and scrolled, inline boxes and text) over the test font, laid out by the base
// layer's line layout. The fixture owns the nodes it makes and unlinks them at the end.
//
//   Block* block = MakeBlock();
//   Add<Text>(block, Style(), u"aa bb");
//   Layout(block, 40);

#ifndef RUNTIME_BASE_LAYOUT_TEST_INLINE_LAYOUT_FIXTURE_H_
#define RUNTIME_BASE_LAYOUT_TEST_INLINE_LAYOUT_FIXTURE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/fonts/test/test_font_configuration.h"
#include "runtime_base/layout/inline_children_layout.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/text_style.h"

namespace runtime_base {
namespace inline_layout_testing {

// Small layout nodes of our own: a block that keeps lines, inline boxes and text.
class Block : public LayoutNodeBase {
 public:
  Block() : LayoutNodeBase(nullptr) {
    SetFlagA(kIsBox);
    SetChildrenInline(true);
  }
  LineBoxSequence* line_boxes() override { return &lines_; }
  LayoutBoxGeometry* box_geometry() override { return &geometry_; }
  SubpixelPoint ContentsScrollOffset() const override { return scroll_offset_; }
  void set_scroll_offset(SubpixelPoint offset) { scroll_offset_ = offset; }

 private:
  LineBoxSequence lines_;
  LayoutBoxGeometry geometry_;
  SubpixelPoint scroll_offset_;
};

class InlineBox : public LayoutNodeBase {
 public:
  InlineBox() : LayoutNodeBase(nullptr) { SetFlagA(kInlineLevel); }
};

class Text : public LayoutNodeBase {
 public:
  explicit Text(std::u16string data) : LayoutNodeBase(nullptr), record_(std::move(data)) {
    SetFlagA(kIsText | kInlineLevel);
  }
  LayoutTextRecord* layout_text() override { return &record_; }

 private:
  LayoutTextRecord record_;
};

class InlineLayoutFixture : public TestFontConfigurationTest {
 protected:
  void SetUp() override {
    TestFontConfigurationTest::SetUp();
    previous_family_ = SetGenericFontFamily(kGenericFamilyNoneKind, kTestFontFamily);
  }
  void TearDown() override {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
      if (LayoutNodeBase* parent = (*it)->parent()) parent->ChildListRemove(it->get());
    }
    nodes_.clear();
    SetGenericFontFamily(kGenericFamilyNoneKind, previous_family_);
    TestFontConfigurationTest::TearDown();
  }

  // A style at `size` px in the family that maps to the test font.
  ComputedStyle* Style(float size = 10, WhiteSpace white_space = WhiteSpace::kNormal) {
    ComputedStyle* style = ComputedStyle::Create();
    style->MutableFont()->font.computed_size = size;
    style->SetBits(2, 6, 3, static_cast<uint32_t>(white_space));
    return style;
  }

  template <typename T, typename... Args>
  T* Add(LayoutNodeBase* parent, ComputedStyle* style, Args&&... args) {
    auto node = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = node.get();
    raw->SetStyleReference(style);
    ComputedStyle::Release(style);
    if (parent != nullptr) parent->ChildListInsert(raw, nullptr);
    nodes_.push_back(std::move(node));
    return raw;
  }

  Block* MakeBlock(float size = 10) { return Add<Block>(nullptr, Style(size)); }

  InlineLayoutResult Layout(Block* block, int32_t width) {
    InlineLayoutInput input;
    input.line_width_available = SubpixelFromInt(width);
    return InlineChildrenLayout(*block, input);
  }

  static std::vector<std::u16string> LineTexts(Block* block) {
    std::vector<std::u16string> out;
    for (const RootLineBox& line : block->line_boxes()->lines()) {
      std::u16string text;
      for (const TextBox& box : line.text_boxes) {
        text += box.node->layout_text()->collapsed().text().substr(box.start, box.length);
      }
      out.push_back(text);
    }
    return out;
  }

 private:
  std::vector<std::unique_ptr<LayoutNodeBase>> nodes_;
  std::string previous_family_;
};

}  // namespace inline_layout_testing
}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_TEST_INLINE_LAYOUT_FIXTURE_H_
