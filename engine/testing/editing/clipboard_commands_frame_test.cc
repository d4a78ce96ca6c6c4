// The frame editor's clipboard commands in laid-out pages, over the real clipboard: cut and copy
// write the selection, a page's cancelled copy event gives the clipboard its own data, paste fires
// the page's before-input event (from a menu only) and inserts the clipboard's text, and a drop's
// two steps fire their own before-input events.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/clipboard_commands.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/image.h"
#include "runtime_base/ui/clipboard.h"
#include "win/desktop/drag_drop.h"

namespace engine {
namespace {

// Installs an image fetcher for one test, however it ends (a failed assertion returns early):
// a fetcher left installed would outlive the test that made it.
class ScopedImageFetcher {
 public:
  explicit ScopedImageFetcher(StyleImageFetcher* fetcher) { SetStyleImageFetcher(fetcher); }
  ~ScopedImageFetcher() { SetStyleImageFetcher(nullptr); }
  ScopedImageFetcher(const ScopedImageFetcher&) = delete;
  ScopedImageFetcher& operator=(const ScopedImageFetcher&) = delete;
};

using runtime_base::Clipboard;

// Listeners that log the clipboard and before-input events the commands fire.
constexpr char kLogScript[] =
    "window.log = [];"
    "for (const type of ['copy', 'cut', 'paste'])"
    "  document.addEventListener(type, e => log.push(type + (e.isTrusted ? ' t' : '') +"
    "    (type == 'paste' ? ' ' + e.clipboardData.getData('text/plain') : '')));"
    "document.addEventListener('beforeinput', e => log.push('before ' + e.inputType + ' ' +"
    "  (e.dataTransfer ? e.dataTransfer.getData('text/plain') : e.data)));";

class ClipboardCommandsTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    Clipboard::Clear(runtime_base::kClipboardBufferStandard);
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  void ShowLoggedPage(const std::string& markup) {
    ShowTextPage(markup);
    Run(kLogScript);
  }
  void Select(Node* node, int32_t start, int32_t end) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(node, start);
    endpoints.extent = Position::Make(node, end);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  std::string Html(const char* id) {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  std::string Log() { return Run("log.join('|')"); }
  static std::u16string ClipboardText() {
    std::u16string text;
    Clipboard::ReadText(runtime_base::kClipboardBufferStandard, &text);
    return text;
  }
  static std::u16string ClipboardMarkup() {
    std::u16string markup;
    std::string source;
    uint32_t start = 0;
    uint32_t end = 0;
    if (!Clipboard::ReadHtml(runtime_base::kClipboardBufferStandard, &markup, &source, &start,
                             &end)) {
      return u"(none)";
    }
    return markup.substr(start, end - start);
  }
  static void SetClipboardText(const std::u16string& text) {
    runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
    writer.WriteText(text);
  }
};

// A user's cut fires the cut event, then before-input deleteByCut; a script's cut fires no
// before-input. Both write the markup and text and remove the selection.
TEST_F(ClipboardCommandsTest, CutWritesTheSelectionAndOnlyTheUsersCutFiresBeforeInput) {
  struct Case {
    int32_t source;
    const char* log;
  };
  const Case kCases[] = {
      {FrameEditor::kCommandFromMenu, "cut t|before deleteByCut null"},
      {FrameEditor::kCommandFromScript, "cut t"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    ShowLoggedPage("<div id=e contenteditable>ab <b id=b>cd</b> ef</div>");
    Select(TextOf("b"), 0, 2);
    ASSERT_TRUE(Editor().CanCut());
    Editor().Cut(c.source);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(ClipboardText(), u"cd");
    EXPECT_NE(ClipboardMarkup().find(u"cd"), std::u16string::npos);
    // The two spaces the cut brings together both stay visible.
    EXPECT_EQ(Run("document.getElementById('e').textContent"), "ab \u00a0ef");
  }
}

// A page that cancels the copy event and fills the transfer has its own data copied; one that
// cancels the user's cut keeps the selection in place.
TEST_F(ClipboardCommandsTest, ACancelledCopyEventWritesThePagesData) {
  ShowLoggedPage("<div id=e contenteditable>abc</div>");
  Run("document.addEventListener('copy', e => {"
      "  e.clipboardData.setData('text/plain', 'from page'); e.preventDefault(); });"
      "document.addEventListener('cut', e => e.preventDefault());");
  Select(TextOf("e"), 0, 3);
  Editor().Copy();
  EXPECT_EQ(ClipboardText(), u"from page");
  EXPECT_EQ(ClipboardMarkup(), u"(none)") << "the engine's own copy did not run";
  SetClipboardText(u"kept");
  Editor().Cut(FrameEditor::kCommandFromMenu);
  EXPECT_EQ(ClipboardText(), u"") << "the cancelled cut wrote the page's empty transfer";
  EXPECT_EQ(Html("e"), "abc");
  EXPECT_EQ(Log(), "copy t|cut t");
}

// A page enables cutting or copying by cancelling the before-cut or before-copy event, which
// reaches the element at the selection's start.
TEST_F(ClipboardCommandsTest, APageThatCancelsTheAskEnablesTheCommand) {
  ShowLoggedPage("<p id=p>ab</p>");
  Select(TextOf("p"), 0, 1);
  EXPECT_FALSE(Editor().AskBeforeCopy());
  EXPECT_FALSE(Editor().AskBeforeCut());
  Run("document.addEventListener('beforecopy', e => { log.push(e.target.id); e.preventDefault(); "
      "});");
  EXPECT_TRUE(Editor().AskBeforeCopy());
  EXPECT_FALSE(Editor().AskBeforeCut());
  EXPECT_EQ(Log(), "p");
}

// A paste fires the paste event with the clipboard's data readable; one from the menu then fires
// before-input insertFromPaste with a readable transfer of it too, a script's paste does not. Both
// insert the clipboard's text at the caret.
TEST_F(ClipboardCommandsTest, PasteFromAMenuFiresBeforeInputWithReadableData) {
  struct Case {
    int32_t source;
    const char* log;
  };
  const Case kCases[] = {
      {FrameEditor::kCommandFromMenu, "paste t pasted|before insertFromPaste pasted"},
      {FrameEditor::kCommandFromScript, "paste t pasted"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    ShowLoggedPage("<div id=e contenteditable>ab</div>");
    SetClipboardText(u"pasted");
    Select(TextOf("e"), 1, 1);
    ASSERT_TRUE(Editor().CanPaste());
    Editor().Paste(c.source);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(Run("document.getElementById('e').textContent"), "apastedb");
  }
  // A page that cancels the paste event keeps its content.
  ShowLoggedPage("<div id=e contenteditable>ab</div>");
  Run("document.addEventListener('paste', e => e.preventDefault());");
  Select(TextOf("e"), 1, 1);
  Editor().Paste(FrameEditor::kCommandFromMenu);
  EXPECT_EQ(Html("e"), "ab");
}

// Pasted markup is inserted without its scripts and event handler attributes.
TEST_F(ClipboardCommandsTest, PastedMarkupLosesItsScripts) {
  ShowLoggedPage("<div id=e contenteditable>ab</div>");
  {
    runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
    writer.WriteHtml(u"<b onclick='x()'>B</b><script>log.push('ran')</script>", "https://b/");
    writer.WriteText(u"B");
  }
  Select(TextOf("e"), 1, 1);
  Editor().Paste(FrameEditor::kCommandFromMenu);
  EXPECT_EQ(Html("e"), "a<b>B</b>b");
}

// A drop inside editable content: the dragged text goes with before-input deleteByDrag, the
// dropped fragment comes with insertFromDrop carrying the drag's data.
TEST_F(ClipboardCommandsTest, ADropRemovesTheDraggedTextAndInsertsTheDroppedContent) {
  ShowLoggedPage("<div id=e contenteditable>abcd</div>");
  Node* text = TextOf("e");
  Select(text, 1, 3);
  EXPECT_TRUE(Editor().RemoveDraggedSelection(ById("e"), false, Position()));
  EXPECT_EQ(Html("e"), "ad");
  Select(TextOf("e"), 2, 2);
  win::DesktopDrag drag;
  win::DesktopDragItem item;
  item.type = u"text/plain";
  item.data = u"bc";
  drag.items.push_back(item);
  drag.allowed_effects = win::kDropEffectMove;
  EXPECT_TRUE(Editor().InsertDroppedContent(
      ById("e"), drag, FragmentFromPlainText(frame_->document(), Str("bc")), 0, 1));
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "adbc");
  EXPECT_EQ(Log(), "before deleteByDrag null|before insertFromDrop bc");
  // Without a drag-and-drop step opened by the drag itself, the removal and the insertion undo
  // one at a time.
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "ad");
  EXPECT_TRUE(Editor().Undo());
  EXPECT_EQ(Html("e"), "abcd");
  EXPECT_TRUE(Editor().Redo());
  EXPECT_TRUE(Editor().Redo());
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "adbc");
  Run("log = [];");
  // A cancelled drop inserts nothing; a gone source removes nothing and reports no failure.
  Run("document.addEventListener('beforeinput', e => e.preventDefault());");
  EXPECT_TRUE(Editor().InsertDroppedContent(
      ById("e"), drag, FragmentFromPlainText(frame_->document(), Str("zz")), 0, 1));
  EXPECT_EQ(Run("document.getElementById('e').textContent"), "adbc");
  EXPECT_TRUE(Editor().RemoveDraggedSelection(nullptr, false, Position()));
}

// Image content that has arrived, decoded.
class ArrivedImage final : public StyleImageContent {
 public:
  explicit ArrivedImage(base::RefPtr<gfx2d::Image> image) : image_(std::move(image)) {}
  int32_t LoadingState() const override { return kLoaded; }
  base::RefPtr<gfx2d::Image> DecodedImage() const override { return image_; }
  gfx2d::ISize ImageSize() const override { return {image_->width(), image_->height()}; }

 private:
  base::RefPtr<gfx2d::Image> image_;
};

class OneImageFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest&) override { return content; }
  ArrivedImage* content = nullptr;
};

// An image's copy writes its pixels with the address it came from, completed against the
// document and stripped of white space, and the title given; an element showing no image writes
// nothing.
TEST_F(ClipboardCommandsTest, AnImagesCopyWritesItsPixelsAddressAndTitle) {
  gfx2d::Bitmap pixels;
  ASSERT_TRUE(pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 1)));
  pixels.GetRow32(0)[0] = 0xFFFF0000;
  pixels.GetRow32(0)[1] = 0xFF0000FF;
  OneImageFetcher fetcher;
  fetcher.content = MakeGarbageCollected<ArrivedImage>(gfx2d::Image::MakeFromBitmap(pixels));
  const ScopedImageFetcher installed(&fetcher);
  ShowTextPage("<img id=i src=' pic.png\n' style='content: url(pic.png)'><p id=p>x</p>");
  SetClipboardText(u"kept");
  CopyImageNodeToClipboard(ById("p"), Str("none"));
  EXPECT_EQ(ClipboardText(), u"kept");
  CopyImageNodeToClipboard(ById("i"), Str("A title"));
  gfx2d::Bitmap copied;
  ASSERT_TRUE(Clipboard::ReadImage(runtime_base::kClipboardBufferStandard, &copied));
  EXPECT_EQ(copied.width(), 2);
  EXPECT_EQ(copied.GetColor(1, 0), 0xFF0000FFu);
  std::u16string title;
  std::string address;
  ASSERT_TRUE(Clipboard::ReadBookmark(&title, &address));
  EXPECT_EQ(title, u"A title");
  EXPECT_EQ(address, "https://a.example/pic.png");
}

}  // namespace
}  // namespace engine
