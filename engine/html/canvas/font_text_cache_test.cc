/*
 * Tests the per-document cache that turns font texts into parsed declarations and resolved fonts.
 * The fixture supplies one document in a frame and one without, and the tests watch the cache
 * through its counters (parse_count, size, resolved_count) and through the identity of the font
 * records it gives out. Insertions schedule a pruning pass and hold off platform font cache
 * purging until the task ends; the tests play the end of a task by calling DidProcessTask
 * themselves.
 */
#include "engine/html/canvas/font_text_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/style_sheet_candidate.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/fonts/font_cache_purge.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A document shown in a recording frame (visible) with the real style hooks, and one without a
// frame (hidden).
class FontTextCacheTest : public testing::Test {
 protected:
  FontTextCacheTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    // The hooks and default style sheets go in before SetUp makes a document, and runner_ is
    // already built here because members are initialized before the constructor body runs.
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
    InstallStyleResolutionEngineHooks();
    InstallFontTextCaches();
  }
  ~FontTextCacheTest() override { handle_.Remove(); }

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    hidden_ = GcRootHandle<Document>(
        HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  }
  // Both documents are let go before the collection, so it can reclaim them while the hooks, the
  // layout engine and the log are still alive as fixture members.
  void TearDown() override {
    hidden_ = GcRootHandle<Document>();
    frames_.Clear();
    CollectGarbageNow();
  }

  Document* document() const { return frame_->document; }
  FontTextCache* cache() const { return FontTextCacheOf(*document()); }
  FontTextCache* hidden_cache() const { return FontTextCacheOf(*hidden_.Get()); }

  // Exists for its initializer: the comma expression sets up the engine heap and yields 0. As the
  // first member it runs before the others are built, so it must stay at the top.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeLayoutEngine layout_;
  // Holds pointers to layout_ and frames_, so it is declared after them and destroyed before them.
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  TestFrame* frame_ = nullptr;
  GcRootHandle<Document> hidden_;
};

// A font text is parsed once: the second request, and a request for a text only parsed so far,
// take what the cache kept. Sizes resolve against the default 10px.
TEST_F(FontTextCacheTest, RepeatedTextsAreParsedOnceAndSizesResolveAgainstTenPixels) {
  ASSERT_EQ(cache(), FontTextCacheOf(*document())) << "one cache for the document's life";
  // Relative sizes count from 10px: 2em is 2 x 10 = 20, 150% is 15, and larger is one step of 1.2,
  // giving 12.
  const struct {
    const char* text;
    float size;
  } cases[] = {{"20px serif", 20},
               {"2em monospace", 20},
               {"bold 12px sans-serif", 12},
               {"italic 150% serif", 15},
               {"larger serif", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const uint64_t parsed = cache()->parse_count();
    ComputedFont first;
    ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str(c.text), &first));
    EXPECT_FLOAT_EQ(first.spec.computed_size, c.size);
    ComputedFont second;
    ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str(c.text), &second));
    EXPECT_TRUE(second.spec == first.spec);
    // The same record, not just an equal font: the second request did not match fonts again.
    EXPECT_EQ(second.record.get(), first.record.get());
    EXPECT_EQ(cache()->parse_count(), parsed + 1);
  }
  // ParseFont keeps only the declaration; the later font request must resolve it without raising
  // parse_count.
  ASSERT_NE(cache()->ParseFont(Str("9px serif")), nullptr);
  const uint64_t parsed = cache()->parse_count();
  ComputedFont font;
  ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str("9px serif"), &font));
  EXPECT_FLOAT_EQ(font.spec.computed_size, 9);
  EXPECT_EQ(cache()->parse_count(), parsed);
}

// Texts that are no usable font give nothing, keep nothing and schedule nothing.
TEST_F(FontTextCacheTest, UnusableTextsYieldNoFontAndNoEntry) {
  // 12px fails for want of a family, and the last text because a second declaration follows the
  // font. Both entry points are tried on each text, since either could leave an entry behind.
  for (const char* text :
       {"", "initial", "inherit", "12px", "not a font", "10px serif;color:red"}) {
    SCOPED_TRACE(text);
    ComputedFont font;
    EXPECT_FALSE(cache()->GetFontUsingDefaultStyle(Str(text), &font));
    EXPECT_EQ(cache()->ParseFont(Str(text)), nullptr);
    EXPECT_EQ(cache()->size(), 0u);
    EXPECT_FALSE(cache()->pruning_scheduled());
    EXPECT_EQ(runtime_base::FontCachePurgePreventionCount(), 0);
  }
}

// Sixty texts in one task stay until the task ends (the platform font cache kept from purging
// meanwhile); then the ten least recently used go.
TEST_F(FontTextCacheTest, TaskEndTrimsToTheSoftLimit) {
  for (int i = 1; i <= 60; ++i)
    ASSERT_NE(cache()->ParseFont(Str(std::to_string(i) + "px serif")), nullptr);
  ComputedFont font;
  // Moves 3px to the recent end. The order from the oldest is then 1, 2, 4, 5 and so on to 60,
  // then 3, so the ten that go are 1, 2 and 4 to 11, and 12px becomes the oldest.
  ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str("3px serif"), &font));  // used again
  EXPECT_EQ(cache()->size(), 60u);
  EXPECT_TRUE(cache()->pruning_scheduled());
  EXPECT_EQ(runtime_base::FontCachePurgePreventionCount(), 1);
  cache()->DidProcessTask(0, 0);
  EXPECT_EQ(cache()->size(), 50u);
  EXPECT_EQ(cache()->resolved_count(), 1u);
  EXPECT_TRUE(cache()->Contains(Str("3px serif")));
  EXPECT_FALSE(cache()->Contains(Str("11px serif")));
  EXPECT_EQ(cache()->LeastRecentlyUsed(), Str("12px serif"));
  EXPECT_FALSE(cache()->pruning_scheduled());
  EXPECT_EQ(runtime_base::FontCachePurgePreventionCount(), 0);
}

// The hard limit holds at each insertion: 250 while visible, 1 while hidden; hiding a document
// empties its cache.
TEST_F(FontTextCacheTest, HardLimitFollowsVisibilityAndHidingEmptiesTheCache) {
  EXPECT_EQ(cache()->HardLimit(), 250u);
  // The limit acts during the task, before any pruning: inserts 251 to 260 push out 1px to 10px,
  // which leaves 11px as the oldest.
  for (int i = 1; i <= 260; ++i)
    ASSERT_NE(cache()->ParseFont(Str(std::to_string(i) + "px serif")), nullptr);
  EXPECT_EQ(cache()->size(), 250u);
  EXPECT_EQ(cache()->LeastRecentlyUsed(), Str("11px serif"));
  cache()->DidProcessTask(0, 0);

  EXPECT_EQ(hidden_cache()->HardLimit(), 1u);
  for (const char* text : {"10px serif", "11px serif", "12px serif"}) {
    ASSERT_NE(hidden_cache()->ParseFont(Str(text)), nullptr);
    EXPECT_EQ(hidden_cache()->size(), 1u);
    EXPECT_TRUE(hidden_cache()->Contains(Str(text)));
  }
  // This document has no frame and was hidden all along; the notice alone is enough to empty the
  // cache, the last text included.
  hidden_.Get()->DidChangeVisibilityState();
  EXPECT_EQ(hidden_cache()->size(), 0u);
  EXPECT_EQ(hidden_cache()->resolved_count(), 0u);
  hidden_cache()->DidProcessTask(0, 0);
}

// When the fonts change, the resolved fonts go and are matched again; the parsed declarations
// stay.
TEST_F(FontTextCacheTest, ResolvedFontsAreDroppedWhenFontsChange) {
  ComputedFont before;
  ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str("14px serif"), &before));
  ComputedFont same;
  ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str("14px serif"), &same));
  EXPECT_EQ(same.record.get(), before.record.get());
  const uint64_t parsed = cache()->parse_count();
  DocumentFontSelector::For(*document())->FontFacesInvalidated();
  ComputedFont after;
  ASSERT_TRUE(cache()->GetFontUsingDefaultStyle(Str("14px serif"), &after));
  EXPECT_NE(after.record.get(), before.record.get()) << "matched again";
  EXPECT_FLOAT_EQ(after.spec.computed_size, 14);
  EXPECT_EQ(cache()->parse_count(), parsed) << "the declaration was kept";
  // One and not two: the old resolved font was removed, not kept beside the new one.
  EXPECT_EQ(cache()->resolved_count(), 1u);
  cache()->DidProcessTask(0, 0);
}

}  // namespace
}  // namespace engine
