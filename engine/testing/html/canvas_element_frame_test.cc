// The canvas element in a rendered frame: its box, its drawing in the view's paint, its exports
// from script, and the buffer decisions that need a frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/canvas/canvas_context.h"
#include "engine/html/canvas/canvas_element.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/media/data_url.h"

namespace engine {
namespace {

// A 2D context that counts the times it was told to stop.
class StoppingContext final : public CanvasContext {
 public:
  // The counter belongs to the test, which must keep it alive for as long as the context can be
  // stopped.
  explicit StoppingContext(CanvasElement* host, int* stops) : CanvasContext(host), stops_(stops) {}
  // No wrapper type is given; the test using this context asks for it from C++, not through
  // script.
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  CanvasContextKind kind() const override { return kCanvasContextKind2d; }
  void Stop() override { ++*stops_; }

 private:
  int* stops_;
};

// Stands in for the 2D factory in the registry and hands its counter to each context it makes, so
// that the test can see their stops without holding them.
class StoppingFactory final : public CanvasContextFactory {
 public:
  explicit StoppingFactory(int* stops) : stops_(stops) {}
  CanvasContext* Create(CanvasElement* host, const CanvasContextCreationAttributes&,
                        Document*) override {
    // The context lives on the collected heap; the factory keeps no reference to it.
    return MakeGarbageCollected<StoppingContext>(host, stops_);
  }
  CanvasContextKind kind() const override { return kCanvasContextKind2d; }

 private:
  int* stops_;
};

class CanvasElementFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    // The settings are handed out by reference and shared beyond this fixture, so a copy is kept
    // for TearDown to write back, whatever a test changed.
    saved_ = GetCanvasRenderingSettings();
  }
  void TearDown() override {
    GetCanvasRenderingSettings() = saved_;
    LaidOutPageTest::TearDown();
  }
  // The cast is unchecked: the id must be that of a canvas in the current page.
  CanvasElement* Canvas(const std::string& id) { return static_cast<CanvasElement*>(ById(id)); }
  static RefString Text(const char* text) {
    RefString out;
    MakeRefString(&out, text);
    return out;
  }

  CanvasRenderingSettings saved_;
};

TEST_F(CanvasElementFrameTest, CanvasTakesItsBitmapSizeAndShowsItsDrawing) {
  ShowTextPage("<canvas id=c width=100 height=50></canvas><div id=after>x</div>");
  EXPECT_EQ(Rect("c"), "0,0 100x50");
  Run("const g = document.getElementById('c').getContext('2d');"
      "g.fillStyle = '#3366cc'; g.fillRect(10, 10, 20, 20);");
  // Layout has to be current before the view paints, and Pixel reads what was last painted, so
  // each drawing step is followed by both calls.
  Relayout();
  PaintView();
  // Inside the drawn square, and a pixel of the canvas left transparent over the white page.
  EXPECT_EQ(Pixel(15, 15), 0xFF3366CCu);
  EXPECT_EQ(Pixel(50, 40), 0xFFFFFFFFu);
  // Rectangles reaching far outside the bitmap draw only their part inside it.
  Run("const h = document.getElementById('c').getContext('2d');"
      "h.fillStyle = '#ff0000'; h.fillRect(90, -1e300, 1e300, 2e300);"
      "h.fillRect(0, 0, Infinity, 5); h.fillRect(NaN, 0, 5, 5)");
  Relayout();
  PaintView();
  // The first rectangle spans x from 90 to far right and y from -1e300 to 1e300. Clipped to the
  // 100x50 bitmap it leaves columns 90 to 99 over the full height, so both (95, 2) and (95, 49)
  // are red.
  EXPECT_EQ(Pixel(95, 2), 0xFFFF0000u);
  // This pixel lies in the top five rows that the Infinity rectangle would have covered. It stays
  // white because fillRect draws nothing when an argument is not finite.
  EXPECT_EQ(Pixel(50, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(95, 49), 0xFFFF0000u);
  // Row 52 is below the canvas, which ends at row 49: the clipped drawing must not spill onto the
  // page.
  EXPECT_EQ(Pixel(95, 52), 0xFFFFFFFFu);
  // Setting the same size clears the bitmap.
  CanvasElement* canvas = Canvas("c");
  Run("document.getElementById('c').width = 100");
  // Checked before any layout or paint, so the clearing is the work of the width assignment
  // itself.
  EXPECT_TRUE(canvas->buffer_is_clear());
  Relayout();
  PaintView();
  EXPECT_EQ(Pixel(15, 15), 0xFFFFFFFFu);
  // A new size lays the box out again.
  Run("document.getElementById('c').width = 40");
  Relayout();
  // Only the width changed; the height keeps its 50.
  EXPECT_EQ(Rect("c"), "0,0 40x50");
}

TEST_F(CanvasElementFrameTest, DataUrlIsAPngOfTheBitmapSize) {
  ShowTextPage("<canvas id=c width=100 height=50></canvas><canvas id=z width=0></canvas>");
  // The value of the script's last expression, the data URL, is what Run returns.
  const std::string url =
      Run("const g = document.getElementById('c').getContext('2d');"
          "g.fillStyle = 'rgb(255, 0, 0)'; g.fillRect(0, 0, 100, 50);"
          "document.getElementById('c').toDataURL()");
  std::string type, charset, bytes;
  ASSERT_TRUE(runtime_base::ParseDataUrl(runtime_base::ParsedUrl(url), &type, &charset, &bytes));
  EXPECT_EQ(type, "image/png");
  gfx2d::Bitmap decoded;
  ASSERT_TRUE(gfx2d::DecodePng(bytes.data(), bytes.size(), &decoded));
  EXPECT_EQ(decoded.width(), 100);
  EXPECT_EQ(decoded.height(), 50);
  // The last pixel of the last row: the fill covered the whole bitmap, so a missing row or column
  // would show here.
  EXPECT_EQ(decoded.GetColor(99, 49), 0xFFFF0000u);
  // A canvas holding another origin's pixels is not read out.
  Canvas("c")->SetOriginTainted();
  // The same call succeeded above on the same canvas, so the taint alone makes it throw.
  EXPECT_EQ(Run("try { document.getElementById('c').toDataURL(); 'read' } catch (e) { e.name }"),
            "SecurityError");
  // A canvas that cannot have pixels gives the empty data URL.
  EXPECT_EQ(Run("document.getElementById('z').toDataURL()"), "data:,");
  // An unknown context type gives null and throws nothing.
  EXPECT_EQ(Run("document.getElementById('c').getContext('bogus')"), "null");
  // The g declared by the first script is still visible to later scripts in this page. A repeated
  // request for the same type returns that same context object.
  EXPECT_EQ(Run("document.getElementById('c').getContext('2d') === g"), "true");
}

TEST_F(CanvasElementFrameTest, OpaqueContextWithoutBufferPaintsBlack) {
  ShowTextPage("<canvas id=c width=20 height=10></canvas>");
  Run("document.getElementById('c').getContext('2d', {alpha: false})");
  CanvasElement* canvas = Canvas("c");
  // The opaque context notes the whole canvas as drawn; no buffer is made for that.
  EXPECT_EQ(canvas->ExistingDrawingBuffer(), nullptr);
  Relayout();
  PaintView();
  // Black comes from the opaque context alone, as nothing was drawn. The next pixel, at x 25, is
  // beyond the canvas's width of 20 and shows the white page.
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
  EXPECT_EQ(Pixel(25, 5), 0xFFFFFFFFu);
}

TEST_F(CanvasElementFrameTest, GpuBufferFromTheMinimumArea) {
  ShowTextPage("<canvas id=c></canvas>");
  // With no size attributes the canvas has the default 300 x 150, the area that the cases below
  // are built around.
  CanvasElement* canvas = Canvas("c");
  CanvasRenderingSettings& settings = GetCanvasRenderingSettings();
  settings.gpu_canvases = true;
  settings.recording_forced = false;
  const struct {
    int32_t min_area;
    int32_t buffers_in_use;
    int32_t criteria;
    bool gpu;
  } cases[] = {
      {45'001, 0, 0, false},  // 300 x 150 is 45,000 pixels
      {45'000, 0, 0, true},
      {45'000, 100, 0, false},
      {45'000, 100, 1, true},
  };
  // The minimum area is inclusive: 45,000 pixels pass a minimum of 45,000 and fail one of 45,001.
  // With 100 buffers already in use the same canvas is refused, unless the criteria argument is 1.
  for (const auto& c : cases) {
    settings.min_accelerated_area = c.min_area;
    settings.accelerated_buffer_count = c.buffers_in_use;
    EXPECT_EQ(canvas->WantsGpuBuffer(c.criteria), c.gpu) << c.min_area << " " << c.buffers_in_use;
  }
  // The last case left the count at 100, at which a canvas without special criteria is refused.
  // The minimum area stays at 45,000, which this canvas just meets.
  settings.accelerated_buffer_count = 0;
  canvas->SetWidth(300);  // a reset: the next buffer follows the settings
  ASSERT_NE(canvas->DrawingBuffer(), nullptr);
  EXPECT_TRUE(canvas->DrawingBuffer()->surface()->IsAccelerated());
  EXPECT_EQ(canvas->reported_memory(), 4 * 3 * 45'000);
}

TEST_F(CanvasElementFrameTest, ScriptsMakePointsMatricesQuadsAndPixelData) {
  ShowTextPage("<p>x</p>");
  // Some answers worked out: transformPoint gives x = 1*1 + 3*2 + 5 = 12 and y = 2*1 + 4*2 + 6 =
  // 16. The matrix [2, 0, 0, 0, 5, 5] has determinant 0, so its inverse is all NaN and no longer
  // 2D. ImageData(2, 3) holds 2*3*4 = 24 bytes. An array of 40 bytes is 10 pixels: width 5 gives
  // height 2, width 3 does not divide it, and 5 x 3 would need 60 bytes. A size of 32768 x 16384
  // would take 2^31 bytes.
  const struct {
    const char* script;
    const char* answer;
  } cases[] = {
      {"const p = new DOMMatrix([1, 2, 3, 4, 5, 6]).transformPoint({x: 1, y: 2});"
       "[p.x, p.y, p.z, p.w].join()",
       "12,16,0,1"},
      {"new DOMMatrix().rotateAxisAngle(0, 0, 1, 90).is2D", "true"},
      {"new DOMMatrix().translate(0, 0, 5).is2D", "false"},
      {"try { DOMMatrix.fromMatrix({a: 2, m11: 3}); 'made' } catch (e) { e.name }", "TypeError"},
      {"try { DOMMatrix.fromMatrix({is2D: true, m33: 2}); 'made' } catch (e) { e.name }",
       "TypeError"},
      {"DOMMatrix.fromMatrix({is2D: true}).isIdentity", "true"},
      {"try { new DOMMatrix('translate(1em)'); 'made' } catch (e) { e.name }", "SyntaxError"},
      {"new DOMMatrix('translate(10px, 5px)').e", "10"},
      {"try { new DOMMatrix([1, 2, 3]); 'made' } catch (e) { e.name }", "TypeError"},
      {"DOMMatrixReadOnly.fromFloat64Array(new Float64Array([1, 0, 0, 1, 7, 8])).f", "8"},
      {"new DOMMatrix().scale(2).toFloat32Array()[5]", "2"},
      {"const s = new DOMMatrix(); s.m43 = 2; [s.is2D, s.m43, s.translateSelf(1, 2) === s, "
       "s.f].join()",
       "false,2,true,2"},
      {"const v = new DOMMatrix(); v.e = 3; [v.is2D, v.invertSelf().e].join()", "true,-3"},
      {"try { new DOMMatrixReadOnly().a = 5; 'kept' } catch (e) { e.name }", "kept"},
      {"new DOMMatrix([1, 2, 3, 4, 5, 6]).is2D", "true"},
      {"try { new DOMMatrix([1, 2, 3, 4, 5]); 'made' } catch (e) { e.name }", "TypeError"},
      {"try { new DOMMatrix(new Array(12).fill(1)); 'made' } catch (e) { e.name }", "TypeError"},
      {"const r = new DOMMatrix(); [r.rotateSelf(0, 30) === r, r.is2D].join()", "true,false"},
      {"[new DOMMatrix().rotateSelf(90).is2D, new DOMMatrix().rotateSelf(0, 0, 90).is2D,"
       " new DOMMatrix().rotateSelf(10, 0, 0).is2D].join()",
       "true,true,false"},
      {"const n = new DOMMatrix([2, 0, 0, 0, 5, 5]).invertSelf();"
       "[n.is2D, n.toFloat64Array().every(Number.isNaN)].join()",
       "false,true"},
      {"const k = new DOMMatrix().scaleSelf(1, 1, 1, 0, 0, 5); [k.is2D, k.isIdentity].join()",
       "false,true"},
      {"new DOMMatrix().scaleSelf(2, 2, 1, 0, 0, 0).is2D", "true"},
      {"[new DOMMatrix().multiplySelf({m33: 2}).is2D, new DOMMatrix().multiplySelf({e: 3}).e]"
       ".join()",
       "false,3"},
      {"try { new DOMMatrix().multiplySelf({a: 1, m11: 2}); 'made' } catch (e) { e.name }",
       "TypeError"},
      {"const w = DOMMatrix.fromFloat32Array(new Float32Array([2, 0, 0, 2, 1, 1]));"
       "w.e = 4; [w instanceof DOMMatrix, w.is2D, w.e, w.a].join()",
       "true,true,4,2"},
      {"const z = DOMMatrix.fromFloat64Array(new Float64Array(16)); z.m11 = 5; [z.is2D, z.m11]"
       ".join()",
       "false,5"},
      {"try { DOMMatrix.fromFloat64Array(new Float64Array(5)); 'made' } catch (e) { e.name }",
       "TypeError"},
      {"const b = document.body.getBoundingClientRect().toJSON(); Object.keys(b).join()",
       "x,y,width,height,top,right,bottom,left"},
      {"const q = DOMQuad.fromRect({x: 1, y: 2, width: 3, height: 4});"
       "[q.left, q.right, q.top, q.bottom, q.p3.x].join()",
       "1,4,2,6,4"},
      {"JSON.stringify(new DOMPoint(1, 2).toJSON())", "{\"x\":1,\"y\":2,\"z\":0,\"w\":1}"},
      {"new DOMPoint(1, 2).matrixTransform({e: 10}).x", "11"},
      {"const d = new ImageData(2, 3); [d.width, d.height, d.data.length].join()", "2,3,24"},
      {"const r = new ImageData(2, 2); const before = r.data; r.data = null;"
       "r.data === before && Object.getOwnPropertyDescriptor(r, 'data').writable",
       "false"},
      {"try { new ImageData(0, 10); 'made' } catch (e) { e.name }", "IndexSizeError"},
      // Past what a bitmap may hold: refused before the memory is asked for.
      {"try { new ImageData(32768, 16384); 'made' } catch (e) { e.name }", "RangeError"},
      {"try { new ImageData(new Uint8ClampedArray(40), 3); 'made' } catch (e) { e.name }",
       "IndexSizeError"},
      {"try { new ImageData(new Uint8ClampedArray(40), 5, 3); 'made' } catch (e) { e.name }",
       "IndexSizeError"},
      {"new ImageData(new Uint8ClampedArray(40), 5).height", "2"},
      {"try { new ImageData(new Int32Array(4), 1); 'made' } catch (e) { e.name }",
       "NotSupportedError"},
  };
  // All cases run in one page, and several declare the same const name. A block's value is that of
  // its last statement, so the added braces leave the answer unchanged.
  for (const auto& c : cases) {
    // A block of its own, so that each case's declarations stay in it.
    EXPECT_EQ(Run(std::string("{") + c.script + "}"), c.answer) << c.script;
  }
}

TEST_F(CanvasElementFrameTest, TheContextsWrapperLivesAsLongAsTheCanvas) {
  ShowTextPage("<canvas id=c></canvas>");
  // The mark is a property on the script wrapper only, so it can be read back later only if that
  // very wrapper survives.
  Run("document.getElementById('c').getContext('2d').mark = 7");
  // Script's heap is collected first, with the stack declared free of heap pointers so that
  // nothing there keeps the wrapper alive by chance. The engine's own heap follows. The assertion
  // matters, since without a real collection the last check would prove nothing.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(Run("document.getElementById('c').getContext('2d').mark"), "7");
}

TEST_F(CanvasElementFrameTest, TheContextStopsWhenItsDocumentGoes) {
  int stops = 0;
  auto& registry = CanvasContextFactoryRegistry::Instance();
  // Take hands over ownership of the registered 2D factory, which is held here while the counting
  // one serves in its place.
  std::unique_ptr<CanvasContextFactory> saved = registry.Take(kCanvasContextKind2d);
  registry.Register(std::make_unique<StoppingFactory>(&stops));
  ShowTextPage("<canvas id=c></canvas>");
  ASSERT_NE(Canvas("c")->GetContext(Text("2d"), {}), nullptr);
  // Creating a context must not stop it, so the later count of 1 belongs to the page change alone.
  EXPECT_EQ(stops, 0);
  // Showing another page tears the first document down.
  ShowTextPage("<p>next</p>");
  // Exactly one stop: the teardown must neither miss the context nor stop it twice.
  EXPECT_EQ(stops, 1);
  // The registry is a shared instance, so the factory taken above goes back for later tests.
  registry.Register(std::move(saved));
}

TEST_F(CanvasElementFrameTest, CanvasesAndPixelDataAreImageBitmapSources) {
  ShowTextPage("<canvas id=c width=4 height=3></canvas><canvas id=z width=0></canvas>");
  // Answers are kept on the window so that later scripts can read them. A fulfilled promise adds
  // the bitmap's size, a rejected one the error's name.
  Run("window.answers = [];"
      "const note = (p) => p.then((b) => answers.push(b.width + 'x' + b.height),"
      "                           (e) => answers.push(e.name));"
      "note(createImageBitmap(document.getElementById('c')));"
      "note(createImageBitmap(new ImageData(2, 5)));");
  // Read in a separate script, because promise callbacks run only after the script that made the
  // requests has ended.
  EXPECT_EQ(Run("answers.join()"), "4x3,2x5");
  // A canvas of width 0 fails the size check.
  Run("note(createImageBitmap(document.getElementById('z')))");
  // Index 2, since the two successful requests already filled 0 and 1.
  EXPECT_EQ(Run("answers[2]"), "IndexSizeError");
}

TEST_F(CanvasElementFrameTest, DataUrlEncodingsAreTimedPerType) {
  ShowTextPage("<canvas id=c width=4 height=3></canvas><canvas id=z width=0></canvas>");
  // The sample counts are static and may already hold earlier encodings, so the checks compare
  // against these starting values. Index 0 counts PNG and index 1 JPEG.
  const int64_t png = CanvasElement::EncodeTimeSamples(0);
  const int64_t jpeg = CanvasElement::EncodeTimeSamples(1);
  Run("document.getElementById('z').toDataURL()");
  // The canvas of width 0 has no pixels to encode, so its call adds no sample.
  EXPECT_EQ(CanvasElement::EncodeTimeSamples(0), png);
  // An unknown type is encoded, and timed, as PNG.
  Run("document.getElementById('c').toDataURL('image/x-unknown')");
  EXPECT_EQ(CanvasElement::EncodeTimeSamples(0), png + 1);
  // The first 15 characters are "data:" and "image/jpeg", 5 + 10, which shows that the requested
  // type was used and not replaced by PNG.
  EXPECT_EQ(Run("document.getElementById('c').toDataURL('image/jpeg').slice(0, 15)"),
            "data:image/jpeg");
  EXPECT_EQ(CanvasElement::EncodeTimeSamples(1), jpeg + 1);
}

}  // namespace
}  // namespace engine
