// Range markup for copying over laid-out pages: what the entry chooses to write around a range
// (a list around whole items, a link around the range, a styled division for the whole body),
// the interchange newlines at paragraph ends, and the fragments clipboard markup and plain text
// become again.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/serialization/range_markup.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::string Utf8(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text[i];
    if (c == 0xA0) {
      out += "\xC2\xA0";
    } else {
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  return out;
}

[[maybe_unused]] RefString Str(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

class RangeMarkupTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Document* document() { return frame_->document(); }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string Markup(const Position& start, const Position& end, int32_t annotate) {
    return Utf8(CreateMarkupForRange(start, end, annotate));
  }
};

TEST_F(RangeMarkupTest, Explore) {
  ShowTextPage("<ul id=l><li id=a>one</li><li id=b>two</li></ul><p>x<a id=k href='/u'>link text</a>y</p>"
               "<p id=p style='color:red'>ab <b id=bold>cd</b> ef</p>");
  std::printf("li: %s\n", Markup(Position::Make(TextOf("a"), 0), Position::Make(TextOf("a"), 3), 1).c_str());
  std::printf("li0: %s\n", Markup(Position::Make(TextOf("a"), 0), Position::Make(TextOf("a"), 3), 0).c_str());
  std::printf("link: %s\n", Markup(Position::Make(TextOf("k"), 1), Position::Make(TextOf("k"), 4), 1).c_str());
  std::printf("link0: %s\n", Markup(Position::Make(TextOf("k"), 1), Position::Make(TextOf("k"), 4), 0).c_str());
  std::printf("bold: %s\n", Markup(Position::Make(ById("p")->firstChild(), 1), Position::Make(ById("p")->lastChild(), 2), 1).c_str());
  std::printf("body: %s\n", Markup(Position::FirstInNode(document()->Body()), Position::LastInNode(document()->Body()), 1).c_str());
  std::printf("collapsed: [%s]\n", Markup(Position::Make(TextOf("a"), 1), Position::Make(TextOf("a"), 1), 1).c_str());
}

}  // namespace
}  // namespace engine
