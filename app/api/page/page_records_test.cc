#include "app/api/page/page_records.h"

#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "runtime_base/ui/clipboard.h"

namespace app {
namespace {

class PageRecordsTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    runtime_base::Clipboard::Clear(runtime_base::kClipboardBufferStandard);
  }
  void TearDown() override {
    runtime_base::Clipboard::Clear(runtime_base::kClipboardBufferStandard);
    ScriptEngineTest::TearDown();
  }
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("made", value);
    return ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(made)"));
  }
};

TEST_F(PageRecordsTest, ScriptRecordsConvertWithTheirNames) {
  struct Case {
    const char* name;
    std::string made;
    const char* expected;
  };
  CacheStatistics huge;
  huge.count = 3;
  huge.size = UINT64_MAX;
  huge.live_size = 1ull << 63;
  CacheUsage usage;
  usage.fonts.count = 1;
  const Case kCases[] = {
      {"edit flags, empty clipboard", Json(EditFlagsToScriptObject(isolate(), 0x1F)),
       R"({"undoable":true,"redoable":true,"cuttable":true,"copyable":true,"pasteable":false,)"
       R"("deletable":false,"selectable":false})"},
      {"media flags", Json(MediaFlagsToScriptObject(isolate(), 0x240)),
       R"({"failed":false,"paused":false,"muted":false,"audible":false,"looping":false,)"
       R"("controlsShown":false,"controlsToggleable":true,"rotatable":true})"},
      {"2^64 - 1 bytes", Json(CacheStatisticsToScriptObject(isolate(), huge)),
       R"({"count":3,"bytes":18446744073709552000,"liveBytes":9223372036854776000})"},
      {"cache usage", Json(CacheUsageToScriptObject(isolate(), usage)),
       R"({"images":{"count":0,"bytes":0,"liveBytes":0},"scripts":{"count":0,"bytes":0,)"
       R"("liveBytes":0},"styleSheets":{"count":0,"bytes":0,"liveBytes":0},"transformSheets":)"
       R"({"count":0,"bytes":0,"liveBytes":0},"fonts":{"count":1,"bytes":0,"liveBytes":0},)"
       R"("other":{"count":0,"bytes":0,"liveBytes":0}})"},
      {"media kind 2", Json(MediaKindToScriptValue(isolate(), 2)), R"("movie")"},
      {"media kind 9", Json(MediaKindToScriptValue(isolate(), 9)), R"("none")"},
      {"cursor 0", std::string(CursorKindName(0)), "default"},
      {"cursor -1", std::string(CursorKindName(-1)), "default"},
      {"cursor 99", std::string(CursorKindName(99)), "default"},
      {"cursor 2", std::string(CursorKindName(2)), "pointer"},
      {"cursor 43", std::string(CursorKindName(43)), "custom"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.made, test.expected);
  }
  // The exact double behind the JSON text above is 2^64.
  SetGlobal("made", CacheStatisticsToScriptObject(isolate(), huge));
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("String(made.bytes === 2 ** 64)")), "true");
}

TEST_F(PageRecordsTest, PasteableNeedsTheClipboardToHoldSomething) {
  runtime_base::ClipboardWriteBatch(runtime_base::kClipboardBufferStandard).WriteText(u"copied");
  SetGlobal("made", EditFlagsToScriptObject(isolate(), 0x10));
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("String([made.pasteable, made.undoable])")),
            "true,false");
}

TEST_F(PageRecordsTest, EmulationAndFindOptionsReadWhatIsThere) {
  struct Case {
    const char* source;
    bool ok;
    int32_t screen_kind;
  };
  const Case kCases[] = {
      {"({screenKind: 'Handheld'})", true, kScreenKindHandheld},
      {"({screenKind: 'desktop'})", true, kScreenKindDesktop},
      {"({screenKind: 'tablet'})", false, 7},
      {"({pixelRatio: 2})", true, 7},
      {"(function () {})", false, 7},
      {"5", false, 7},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.source);
    EmulationParams params;
    params.screen_kind = 7;
    EXPECT_EQ(ScriptObjectToEmulationParams(isolate(), Run(test.source), &params), test.ok);
    EXPECT_EQ(params.screen_kind, test.screen_kind);
  }
  EmulationParams params;
  ASSERT_TRUE(ScriptObjectToEmulationParams(
      isolate(),
      Run("({screenDimensions: {width: 800, height: 600}, viewOrigin: {x: 3, y: 4},"
          " pixelRatio: 1.5, fitView: true, viewOffset: {x: 0.5, y: 1}, viewScale: 2})"),
      &params));
  EXPECT_EQ(params.screen_size.width, 800);
  EXPECT_EQ(params.view_position.y, 4);
  EXPECT_FLOAT_EQ(params.device_scale_factor, 1.5f);
  EXPECT_TRUE(params.fit_to_view);
  EXPECT_FLOAT_EQ(params.offset.x, 0.5f);
  EXPECT_FLOAT_EQ(params.scale, 2.0f);

  FindOptions options;
  ASSERT_TRUE(ScriptObjectToFindOptions(isolate(), Run("({caseSensitive: true})"), &options));
  EXPECT_TRUE(options.forward) << "absent: unchanged";
  EXPECT_TRUE(options.match_case);
  EXPECT_FALSE(ScriptObjectToFindOptions(isolate(), Run("'text'"), &options));
}

}  // namespace
}  // namespace app
