/*
 * Drives remote font downloads by hand and checks how a face's display period, status, error and
 * metrics respond. A fake fetcher keeps each accepted request pending until a test calls Finish on
 * it, so the test decides whether bytes arrive before or after a limit. Limits are either called
 * directly on the source or, in the timeline fixture, fired by a manual clock. The document
 * fixture asks the document's font selector instead and checks the fonts that layout would get. A
 * face has to be loading before its current source can be looked up, and settings changed by a
 * test are put back in TearDown.
 */
#include "engine/css/cssom/remote_font_face_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/font_face.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/layout/box_tree_painter.h"

namespace engine {
namespace {

// Hands out one pending resource per URL (refusing the URLs of `refused`).
class PendingFontFetcher final : public FontFileFetcher {
 public:
  // The fetcher is registered for exactly its own lifetime. The destructor clears the registration
  // so that a later load cannot reach a destroyed object.
  PendingFontFetcher() { SetFontFileFetcher(this); }
  ~PendingFontFetcher() override { SetFontFileFetcher(nullptr); }
  FontResource* FetchFont(Document&, const FontFileRequest& request) override {
    // The URL is logged before the refusal check, so urls counts refused requests while resources
    // does not. After one refused and one accepted fetch, urls holds two entries and resources
    // one.
    urls.push_back(request.url);
    if (request.url.find("refused") != std::string::npos) return nullptr;
    auto* resource = MakeGarbageCollected<FontResource>(request.url);
    resource->MarkPending();
    // The handle roots the resource while it is pending. Tests finish the newest accepted fetch
    // through resources.back(), so a test must call Finish before it starts another load, or index
    // an older entry.
    resources.emplace_back(resource);
    return resource;
  }
  std::vector<std::string> urls;
  std::vector<GcRootHandle<FontResource>> resources;
};

// A histogram that is not registered yet counts as zero samples, so this can be called before
// anything was recorded. Callers compare counts taken before and after, because other tests may
// already have added samples.
int32_t SamplesOf(const char* name, int32_t value) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  return histogram == nullptr ? 0 : histogram->CopySamples()->GetCount(value);
}

// A missing file yields an empty string and no error here, so the tests that expect a loaded face
// need this font installed at this path.
std::string FontBytes() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RemoteFontFaceSourceTest : public testing::Test {
 protected:
  RemoteFontFaceSourceTest() : loop_(base::TaskLoop::kTypeDefault) {}
  void SetUp() override {
    // The hooks and the display switch are in place before the document is created and before a
    // face is made.
    InstallExecutionContextLifecycleHooks();
    SetFontDisplayDescriptorEnabled(true);
    document_ = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
  }
  void TearDown() override {
    SetWebFontInterventionSettings({});
    SetFontDisplayDescriptorEnabled(false);
    SetContextLifecycleHooks(nullptr);
  }
  FontFace* Face(const char* sources, const char* display = "auto") {
    FontFaceDescriptors descriptors;
    descriptors.display = StyleText(display);
    FontFace* face = FontFace::CreateFromSourceText(document_.Get(), StyleText("Body"),
                                                    StyleText(sources), descriptors);
    // Rooting the face keeps it alive for the test, which holds only a raw pointer.
    kept_.emplace_back(face);
    return face;
  }
  // The download of the face's source being tried.
  static RemoteFontFaceSource* Current(FontFace* face) {
    // next_source is already one past the source being tried: with the second source downloading
    // it is 2, and the index is 1. Before loading starts there is no such source, so call this
    // only after a load has begun.
    return face->core()->sources()[face->core()->next_source - 1].remote;
  }

  // Members are destroyed in reverse order, so the faces and the document are released before the
  // fetcher, and the task loop goes last.
  base::TaskLoop loop_;
  PendingFontFetcher fetcher_;
  GcRootHandle<Document> document_;
  std::vector<GcRootHandle<FontFace>> kept_;
};

TEST_F(RemoteFontFaceSourceTest, TheDisplayValueDrivesThePeriodsAtTheLimits) {
  using Period = RemoteFontFaceSource::Period;
  constexpr Period kBlock = RemoteFontFaceSource::kBlockPeriod;
  constexpr Period kSwap = RemoteFontFaceSource::kSwapPeriod;
  constexpr Period kFailure = RemoteFontFaceSource::kFailurePeriod;
  // Each row lists the expected period at the start, after the short limit and after the long one.
  // "fallback" goes block, swap, failure. "optional" is already in failure at the short limit, and
  // the long limit leaves it there.
  struct Case {
    const char* display;
    Period at_start, after_short, after_long;
  } cases[] = {
      {"auto", kBlock, kBlock, kSwap},
      {"block", kBlock, kBlock, kSwap},
      {"swap", kSwap, kSwap, kSwap},
      {"fallback", kBlock, kSwap, kFailure},
      {"optional", kBlock, kFailure, kFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    FontFace* face = Face("url(a.woff)", c.display);
    face->Load();
    RemoteFontFaceSource* remote = Current(face);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->period(), c.at_start);
    // Fallback text is hidden in the block period and in no other, so "swap" shows it from the
    // start.
    EXPECT_EQ(face->ShouldHideFallbackText(), c.at_start == kBlock);
    remote->ShortLimitExceeded();
    EXPECT_EQ(remote->period(), c.after_short);
    remote->LongLimitExceeded();
    EXPECT_EQ(remote->period(), c.after_long);
    EXPECT_TRUE(remote->long_limit_exceeded());
    EXPECT_FALSE(face->ShouldHideFallbackText());
  }
  // Five faces with the same URL make five requests: the fetcher is asked once per face.
  EXPECT_EQ(fetcher_.urls.size(), 5u);
  EXPECT_EQ(fetcher_.urls[0], "https://a.example/a.woff");
}

TEST_F(RemoteFontFaceSourceTest, AFontArrivingInTheFailurePeriodIsNotSwappedIn) {
  // The face loads, but its text keeps the fallback.
  FontFace* late = Face("url(late.ttf), local(\"DejaVu Sans\")", "optional");
  late->Load();
  // For "optional" the short limit is enough to enter the failure period.
  Current(late)->ShortLimitExceeded();
  fetcher_.resources.back().Get()->Finish(true, FontBytes());
  EXPECT_EQ(late->status(), kLoaded);
  EXPECT_EQ(late->LoadedPlatformFace(), nullptr);
  // A failure then ends the face without trying the sources after it.
  FontFace* failed = Face("url(late.ttf), local(\"DejaVu Sans\")", "fallback");
  failed->Load();
  // The long limit takes "fallback" straight to failure, even though the short limit was not
  // signalled first.
  Current(failed)->LongLimitExceeded();
  fetcher_.resources.back().Get()->Finish(false, "");
  // The local font is installed and would have loaded the face, so an error status shows it was
  // not tried.
  EXPECT_EQ(failed->status(), kError);

  // In time, the same bytes load the face; a limit after the end changes nothing.
  FontFace* early = Face("url(early.ttf)", "optional");
  early->Load();
  RemoteFontFaceSource* remote = Current(early);
  fetcher_.resources.back().Get()->Finish(true, FontBytes());
  EXPECT_EQ(early->status(), kLoaded);
  EXPECT_NE(early->LoadedPlatformFace(), nullptr);
  EXPECT_FALSE(remote->IsLoading());
  // This limit would move a loading "optional" source to failure. Finish has ended the load, so
  // the period stays at block.
  remote->ShortLimitExceeded();
  EXPECT_EQ(remote->period(), RemoteFontFaceSource::kBlockPeriod);
  EXPECT_EQ(remote->data_source(), RemoteFontFaceSource::kDataSourceNetwork);
}

TEST_F(RemoteFontFaceSourceTest, FailedSourcesAreSkippedAndTheErrorIsMadeOnce) {
  // A refused fetch and a file that does not decode both pass to the next source.
  FontFace* face = Face("url(refused.woff), url(broken.ttf), local(\"DejaVu Sans\")");
  face->Load();
  // The refused source is passed over inside Load, so the face is already waiting for broken.ttf
  // here.
  EXPECT_EQ(face->status(), kLoading);
  fetcher_.resources.back().Get()->Finish(true, "not a font");
  EXPECT_EQ(face->status(), kLoaded);
  // The two entries are the refused and the broken URL; the local source needs no fetch.
  EXPECT_EQ(fetcher_.urls.size(), 2u);

  FontFace* only = Face("url(gone.woff)");
  only->Load();
  fetcher_.resources.back().Get()->Finish(false, "<html>404</html>");
  EXPECT_EQ(only->status(), kError);
  DomException* error = only->error();
  ASSERT_NE(error, nullptr);
  // Reporting the end of the source again, or setting another error, must keep the first error
  // object. The pointers are compared, so an equal new object would fail too.
  only->DidFetchSource(0);
  only->SetError(nullptr);
  EXPECT_EQ(only->error(), error);
}

TEST_F(RemoteFontFaceSourceTest, TheSlowNetworkInterventionShowsAutoFontsAtOnce) {
  WebFontInterventionSettings slow;
  slow.connection_type = WebFontInterventionSettings::kSlowestCellularConnection;
  SetWebFontInterventionSettings(slow);
  FontFace* face = Face("url(a.woff)", "auto");
  face->Load();
  RemoteFontFaceSource* remote = Current(face);
  EXPECT_TRUE(remote->intervention());
  // Without the intervention an "auto" face starts in the block period. With it the face starts in
  // swap, and the long limit below has nothing left to change.
  EXPECT_EQ(remote->period(), RemoteFontFaceSource::kSwapPeriod);
  EXPECT_FALSE(face->ShouldHideFallbackText());
  remote->LongLimitExceeded();
  EXPECT_EQ(remote->period(), RemoteFontFaceSource::kSwapPeriod);

  // Other display values, and data URLs, keep their timeline.
  FontFace* block = Face("url(b.woff)", "block");
  block->Load();
  EXPECT_FALSE(Current(block)->intervention());
  FontFace* inline_data = Face("url(data:font/ttf;base64,AAAA)", "auto");
  inline_data->Load();
  EXPECT_FALSE(Current(inline_data)->intervention());
  EXPECT_EQ(Current(inline_data)->data_source(), RemoteFontFaceSource::kDataSourceDataUrl);

  // A threshold asks for an effective connection type between 1 and it.
  WebFontInterventionSettings threshold;
  threshold.threshold = 3;
  // Type 4 lies outside 1 to 3, so there is no intervention. Type 2, set further down, lies inside
  // and triggers it.
  threshold.effective_connection_type = 4;
  SetWebFontInterventionSettings(threshold);
  FontFace* fast = Face("url(c.woff)", "auto");
  fast->Load();
  EXPECT_FALSE(Current(fast)->intervention());
  threshold.effective_connection_type = 2;
  SetWebFontInterventionSettings(threshold);
  FontFace* slower = Face("url(d.woff)", "auto");
  slower->Load();
  EXPECT_TRUE(Current(slower)->intervention());
}

TEST_F(RemoteFontFaceSourceTest, LoadsRecordWhereTheFontCameFromAndHowLongItTook) {
  base::HistogramRegistry::Instance();
  const std::string bytes = FontBytes();
  // The load time histogram is picked by the size of the file, so its name is worked out from the
  // same bytes that are delivered below.
  const char* load_time = RemoteFontFaceSource::LoadTimeHistogram(bytes.size(), false);
  const int32_t network_before = SamplesOf(RemoteFontFaceSource::kDataSourceHistogram, 0);
  const int32_t data_before = SamplesOf(RemoteFontFaceSource::kDataSourceHistogram, 2);
  const int32_t in_time_before = SamplesOf(RemoteFontFaceSource::kLongLimitHistogram, 0);
  const int32_t late_before = SamplesOf(RemoteFontFaceSource::kLongLimitHistogram, 1);
  base::HistogramRoot* times = base::HistogramRegistry::FindHistogram(load_time);
  const int32_t times_before = times == nullptr ? 0 : times->CopySamples()->TotalCount();

  FontFace* face = Face("url(a.ttf)", "auto");
  face->Load();
  fetcher_.resources.back().Get()->Finish(true, bytes);
  FontFace* late = Face("url(b.ttf)", "auto");
  late->Load();
  // This download reaches the long limit and stays pending. It adds a long limit sample but no
  // data source sample, since that comes with the end of a load.
  Current(late)->LongLimitExceeded();
  FontFace* inline_data = Face("url(data:font/ttf;base64,AAAA)", "auto");
  inline_data->Load();
  // Data URLs go through the fetcher as well, so the newest resource is the inline one. Its load
  // fails, yet it still counts as a data source; it adds nothing to the long limit counts or to
  // the load times.
  fetcher_.resources.back().Get()->Finish(false, "");

  EXPECT_EQ(SamplesOf(RemoteFontFaceSource::kDataSourceHistogram, 0) - network_before, 1);
  EXPECT_EQ(SamplesOf(RemoteFontFaceSource::kDataSourceHistogram, 2) - data_before, 1);
  EXPECT_EQ(SamplesOf(RemoteFontFaceSource::kLongLimitHistogram, 0) - in_time_before, 1);
  EXPECT_EQ(SamplesOf(RemoteFontFaceSource::kLongLimitHistogram, 1) - late_before, 1);
  // Looked up again because the histogram may not have existed before the first load.
  times = base::HistogramRegistry::FindHistogram(load_time);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->CopySamples()->TotalCount() - times_before, 1);
}

// The limits fire from the face's task runner after their delays.
class RemoteFontTimelineTest : public RemoteFontFaceSourceTest {
 protected:
  // The runner member is already built when this body runs, so the manual clock is installed
  // before SetUp creates the document.
  RemoteFontTimelineTest() { handle_.Install(runner_); }
  ~RemoteFontTimelineTest() override { handle_.Remove(); }
  void TearDown() override {
    // The pending limits hold their sources; let them run before the document goes.
    runner_->AdvanceBy(base::Duration::FromMilliseconds(RemoteFontFaceSource::kLongLimitMs));
    RemoteFontFaceSourceTest::TearDown();
  }
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
};

TEST_F(RemoteFontTimelineTest, TheLimitsFireAfterTheirDelays) {
  // "fallback" is used because both limits change its period, which makes each firing visible.
  FontFace* face = Face("url(slow.woff)", "fallback");
  face->Load();
  RemoteFontFaceSource* remote = Current(face);
  EXPECT_TRUE(face->ShouldHideFallbackText());
  // Stopping one millisecond short and then adding it shows that the limit fires exactly at its
  // delay, not earlier.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(RemoteFontFaceSource::kShortLimitMs - 1));
  EXPECT_EQ(remote->period(), RemoteFontFaceSource::kBlockPeriod);
  runner_->AdvanceBy(base::Duration::FromMilliseconds(1));
  EXPECT_EQ(remote->period(), RemoteFontFaceSource::kSwapPeriod);
  EXPECT_FALSE(face->ShouldHideFallbackText());
  runner_->AdvanceBy(base::Duration::FromMilliseconds(RemoteFontFaceSource::kLongLimitMs));
  EXPECT_EQ(remote->period(), RemoteFontFaceSource::kFailurePeriod);
  // Both limits have run and neither posts a further task.
  EXPECT_EQ(runner_->PendingCount(), 0u);
}

// Faces of a document's own font selector, as layout asks it for fonts.
class DocumentRemoteFontTest : public RemoteFontFaceSourceTest {
 protected:
  void SetUp() override {
    RemoteFontFaceSourceTest::SetUp();
    document_ = Document::Create(DocumentInit::Create("https://a.example/", nullptr));
    ASSERT_NE(document_.Get()->style_engine(), nullptr);
    // The selector belongs to this document, so it is fetched only once the final document is in
    // place.
    selector_ = DocumentFontSelector::For(*document_.Get());
  }
  void TearDown() override {
    // The faces and the document are released here because services_ belongs to the derived class
    // and would otherwise be destroyed before the base class's handles.
    kept_.clear();
    document_ = GcRootHandle<Document>();
    RemoteFontFaceSourceTest::TearDown();
  }
  // Whether the painter draws `text` in `font`.
  static bool Drawn(const std::shared_ptr<const runtime_base::Font>& font, const char16_t* text) {
    runtime_base::TextBox box;
    box.font = font;
    box.glyphs = font->Shape(text).glyphs;
    return runtime_base::TextBoxBlob(box, runtime_base::SubpixelPair::FromInt(0, 0)) != nullptr;
  }

  ScopedDomServices services_{DomServices{.style = GetStyleDomHooks()}};
  DocumentFontSelector* selector_ = nullptr;
};

TEST_F(DocumentRemoteFontTest, TextWaitingForADownloadTakesAFallbackHiddenOnlyInTheBlockPeriod) {
  struct Case {
    const char* family;
    const char* display;
    bool hidden;
  } cases[] = {{"Blocking", "block", true}, {"Swapping", "swap", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    FontFaceDescriptors descriptors;
    descriptors.display = StyleText(c.display);
    FontFace* face = FontFace::CreateFromSourceText(document_.Get(), StyleText(c.family),
                                                    StyleText("url(body.ttf)"), descriptors);
    kept_.emplace_back(face);
    // The selector finds the face by family name through its registry, so the face has to be added
    // before layout's question.
    selector_->registry().AddFontFace(face, false);

    // Layout's question starts the download and gets the installed fallback in its place.
    std::shared_ptr<const runtime_base::Font> fallback =
        selector_->FontForFamily({{}, 12}, c.family);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(face->status(), kLoading);
    EXPECT_TRUE(fallback->is_loading_fallback());
    EXPECT_EQ(fallback->ShouldSkipDrawing(), c.hidden);
    EXPECT_EQ(Drawn(fallback, u"ab"), !c.hidden);
    // Asking again while the download is pending returns the same font object, not a new fallback.
    EXPECT_EQ(selector_->FontForFamily({{}, 12}, c.family), fallback);

    // At the long limit the blocked text shows: in the fallback already laid out, and in the one
    // made from now on.
    Current(face)->LongLimitExceeded();
    // The font object handed out earlier changes its answer, so text that already holds it becomes
    // visible without a new lookup.
    EXPECT_FALSE(fallback->ShouldSkipDrawing());
    EXPECT_TRUE(Drawn(fallback, u"ab"));
    std::shared_ptr<const runtime_base::Font> later = selector_->FontForFamily({{}, 12}, c.family);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->is_loading_fallback());
    EXPECT_FALSE(later->ShouldSkipDrawing());

    // The font arrives: text takes it.
    fetcher_.resources.back().Get()->Finish(true, FontBytes());
    EXPECT_EQ(face->status(), kLoaded);
    std::shared_ptr<const runtime_base::Font> loaded = selector_->FontForFamily({{}, 12}, c.family);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->is_loading_fallback());
    EXPECT_TRUE(Drawn(loaded, u"ab"));
  }
}

TEST_F(DocumentRemoteFontTest, ADownloadPastItsFailurePeriodOrFailedGivesNoFallback) {
  FontFaceDescriptors optional;
  optional.display = StyleText("optional");
  FontFace* face = FontFace::CreateFromSourceText(document_.Get(), StyleText("Late"),
                                                  StyleText("url(late.ttf)"), optional);
  kept_.emplace_back(face);
  selector_->registry().AddFontFace(face, false);
  face->Load();
  Current(face)->ShortLimitExceeded();
  // Checked as a precondition: in the block or swap period the selector would return a loading
  // fallback, and the null below would mean nothing.
  ASSERT_EQ(Current(face)->period(), RemoteFontFaceSource::kFailurePeriod);
  // Layout goes on to the style's next family, drawn as usual.
  EXPECT_EQ(selector_->FontForFamily({{}, 12}, "Late"), nullptr);
  fetcher_.resources.back().Get()->Finish(false, "");
  EXPECT_EQ(face->status(), kError);
  // A failed face gives null as well, so the answer does not change when the late download ends in
  // an error.
  EXPECT_EQ(selector_->FontForFamily({{}, 12}, "Late"), nullptr);
}

TEST(DataUrlTest, OnlyTheDataSchemeCounts) {
  EXPECT_TRUE(IsDataUrl("data:font/woff;base64,AA"));
  // The scheme is matched without regard to case. It must include the colon and stand at the very
  // start, so a bare "data" and a "data:" later in a path do not count.
  EXPECT_TRUE(IsDataUrl("DATA:,x"));
  EXPECT_FALSE(IsDataUrl("data"));
  EXPECT_FALSE(IsDataUrl("datum:x"));
  EXPECT_FALSE(IsDataUrl("https://a/data:x"));
}

}  // namespace
}  // namespace engine
