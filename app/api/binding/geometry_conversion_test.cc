/*
 * Runs the geometry converters against a real script engine. Readers are driven by a table of
 * script literals with the expected result; writers are compared as JSON text, which fixes key
 * names, order and values at once. The Json helper leaves its object in the script global `made`,
 * which a later check in the same test reads again.
 */
#include "app/api/binding/geometry_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class GeometryConversionTest : public ScriptEngineTest {
 protected:
  // What scripts see of an object: its own enumerable keys and values, as JSON.
  std::string Json(v8::Local<v8::Object> object) {
    // The global stays set after the call, so scripts run later see the object most recently
    // passed to Json.
    SetGlobal("made", object);
    v8::Local<v8::Value> text = Run("JSON.stringify(made)");
    v8::String::Utf8Value utf8(isolate(), text);
    return *utf8;
  }
};

TEST_F(GeometryConversionTest, ReadersTable) {
  struct Case {
    // Object literals are wrapped in parentheses, since a leading brace would otherwise be parsed
    // as a block.
    const char* source;
    const char* kind;  // point, size, rect, float, dpoint, dsize
    bool reads;
    // Expected fields in the order of the geometry struct: x, y for points, width, height for
    // sizes, all four for rectangles. They are ignored when `reads` is false.
    int32_t a, b, c, d;
  } cases[] = {
      {"({x: 3.9, y: -2.5})", "point", true, 3, -2, 0, 0},
      {"({x: 1})", "point", false, 0, 0, 0, 0},
      {"({x: '1', y: 2})", "point", false, 0, 0, 0, 0},
      {"(function() {})", "point", false, 0, 0, 0, 0},
      {"7", "point", false, 0, 0, 0, 0},
      {"({width: -5, height: 10})", "size", true, 0, 10, 0, 0},
      {"({width: 5.7, height: 1e10})", "size", true, 5, 1410065408, 0, 0},
      {"({x: 2147483000, y: 0, width: 1000, height: 1})", "rect", true, 2147483000, 0, 647, 1},
      {"({x: -10, y: 0, width: 20, height: 5})", "rect", true, -10, 0, 20, 5},
      {"({x: 0, y: 0, width: -1, height: 5})", "rect", true, 0, 0, 0, 5},
      {"({x: 1.5, y: 2, width: 3, height: 4})", "rect", true, 1, 2, 3, 4},
      {"({x: 0, y: 0, width: 3.5, height: 4})", "rect", false, 0, 0, 0, 0},
      {"({x: 0, y: 0, width: 3})", "rect", false, 0, 0, 0, 0},
      {"({x: 1.5, y: -2})", "dpoint", false, 0, 0, 0, 0},
      {"({x: 1, y: -2})", "dpoint", true, 1, -2, 0, 0},
      {"({width: -3, height: 4})", "dsize", true, -3, 4, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source);
    v8::Local<v8::Value> value = Run(test.source);
    std::string kind = test.kind;
    if (kind == "point" || kind == "dpoint") {
      // The 99s are a marker no row expects as a result: after a refused read they must still be
      // there, which shows that a failure leaves the output alone.
      GeometryPoint point{99, 99};
      bool reads = kind == "point" ? ScriptObjectToPoint(isolate(), value, &point)
                                   : ScriptDictionaryToPoint(isolate(), value, &point);
      EXPECT_EQ(reads, test.reads);
      EXPECT_EQ(point, (test.reads ? GeometryPoint{test.a, test.b} : GeometryPoint{99, 99}));
    } else if (kind == "size" || kind == "dsize") {
      GeometrySize size{99, 99};
      // The two readers differ on negatives: width -5 gives 0 through the first, while -3 stays -3
      // through the second.
      bool reads = kind == "size" ? ScriptObjectToSize(isolate(), value, &size)
                                  : ScriptDictionaryToSize(isolate(), value, &size);
      EXPECT_EQ(reads, test.reads);
      EXPECT_EQ(size, (test.reads ? GeometrySize{test.a, test.b} : GeometrySize{99, 99}));
    } else {
      GeometryRect rect{99, 99, 99, 99};
      EXPECT_EQ(ScriptObjectToRect(isolate(), value, &rect), test.reads);
      EXPECT_EQ(rect, (test.reads ? GeometryRect{test.a, test.b, test.c, test.d}
                                  : GeometryRect{99, 99, 99, 99}));
    }
  }
  // Floats are tested apart from the table, whose expected fields are integers. Both numbers are
  // exact in binary, so plain equality works.
  GeometryFloatPoint point;
  ASSERT_TRUE(ScriptObjectToFloatPoint(isolate(), Run("({x: 0.25, y: -1.5})"), &point));
  EXPECT_EQ(point, (GeometryFloatPoint{0.25f, -1.5f}));
  EXPECT_FALSE(ScriptObjectToFloatPoint(isolate(), Run("({x: 0.25, y: '1'})"), &point));
}

TEST_F(GeometryConversionTest, WritersAndRoundTrips) {
  // Comparing text makes property order part of the contract: writing y before x would fail here.
  EXPECT_EQ(Json(PointToScriptObject(isolate(), {3, -4})), "{\"x\":3,\"y\":-4}");
  EXPECT_EQ(Json(SizeToScriptObject(isolate(), {640, 480})), "{\"width\":640,\"height\":480}");
  v8::Local<v8::Object> rect = RectToScriptObject(isolate(), {1, 2, 3, 4});
  EXPECT_EQ(Json(rect), "{\"x\":1,\"y\":2,\"width\":3,\"height\":4}");
  GeometryRect back;
  // Reads the writer's own object, so the marker it carries must not hinder a reader.
  ASSERT_TRUE(ScriptObjectToRect(isolate(), rect, &back));
  EXPECT_EQ(back, (GeometryRect{1, 2, 3, 4}));
  // The marker is private: scripts see exactly the listed keys.
  EXPECT_TRUE(Run("Object.getOwnPropertyNames(made).length === 4 && "
                  "Object.getOwnPropertySymbols(made).length === 0")
                  ->IsTrue());

  DisplayRecord display;
  // Too large for 32 bits, so the test fails if the id is ever written as a 32-bit integer.
  display.id = 1234567890123;
  display.area = {0, 0, 1920, 1080};
  display.area_size = {1920, 1080};
  display.usable_area = {0, 0, 1920, 1040};
  display.usable_size = {1920, 1040};
  // Exact as a float, so widening to double still prints 1.25; a scale such as 1.1f would print
  // extra digits.
  display.scale = 1.25f;
  display.rotation_degrees = 90;
  struct Touch {
    int32_t code;
    const char* text;
  } touches[] = {{1, "supported"}, {2, "unsupported"}, {0, "unknown"}, {7, "unknown"}};
  // One record is reused and only the touch code changes. Codes 0 and 7 both expect "unknown",
  // covering the default and a value with no name.
  for (const Touch& touch : touches) {
    SCOPED_TRACE(touch.code);
    display.touch_support = touch.code;
    EXPECT_EQ(Json(DisplayRecordToScriptObject(isolate(), display)),
              std::string("{\"id\":1234567890123,\"area\":{\"x\":0,\"y\":0,\"width\":1920,"
                          "\"height\":1080},\"usableArea\":{\"x\":0,\"y\":0,\"width\":1920,"
                          "\"height\":1040},\"size\":{\"width\":1920,\"height\":1080},"
                          "\"usableSize\":{\"width\":1920,\"height\":1040},\"pixelScale\":1.25,"
                          "\"angle\":90,\"touchInput\":\"") +
                  touch.text + "\"}");
  }
}

}  // namespace
}  // namespace app
