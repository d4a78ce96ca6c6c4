/*
 * Checks the JSON text, typed accessors, member order and cloning of the protocol values. The
 * tests build small value trees, write them through Json(), which gives UTF-8, and compare the
 * result with exact text, so a stray blank, a moved member or a missing escape fails the test.
 * Doubles are also sent through the JSON reader and back, and the accessors are tried with values
 * of the wrong kind.
 */
#include "engine/inspector/protocol_value.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <limits>
#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"

namespace engine {
namespace {

std::string Json(const ProtocolValue& value) { return RefStringToUtf8(value.ToJsonText()); }

std::unique_ptr<ProtocolValue> String16(std::u16string text) {
  return std::make_unique<ProtocolString>(
      MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
}

TEST(ProtocolValueTest, UsageExample) {
  auto params = std::make_unique<ProtocolObject>();
  params->SetInteger("nodeId", 4);
  params->SetValue("children", std::make_unique<ProtocolArray>());
  EXPECT_EQ(Json(*params), R"({"nodeId":4,"children":[]})");
}

TEST(ProtocolValueTest, ContainersWriteWithoutBlanks) {
  ProtocolObject object;
  auto array = std::make_unique<ProtocolArray>();
  array->Append(std::make_unique<ProtocolScalar>(int32_t{1}));
  array->Append(std::make_unique<ProtocolScalar>(true));
  object.SetValue("a", std::move(array));
  EXPECT_EQ(Json(object), R"({"a":[1,true]})");
  EXPECT_EQ(Json(object).size(), 14u);
  EXPECT_EQ(Json(ProtocolObject()), "{}");
  EXPECT_EQ(Json(ProtocolArray()), "[]");
  EXPECT_EQ(Json(ProtocolValue()), "null");
  // Ready-made JSON text is written as it stands: the blank after the colon stays, while the
  // containers above write none.
  EXPECT_EQ(Json(ProtocolJsonText(MakeProtocolText("{\"x\": 1}"))), "{\"x\": 1}");
}

// JSON has no form for NaN or the infinities, so they become null. 2147483648.0 is one above the
// largest int32_t and must still print as a plain whole number, while 1e21 takes the exponent
// form.
TEST(ProtocolValueTest, NumbersWrite) {
  struct Case {
    double value;
    const char* json;
  } cases[] = {
      {NAN, "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {0.5, "0.5"},
      {-0.25, "-0.25"},
      {2147483648.0, "2147483648"},
      {1e21, "1e+21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Json(ProtocolScalar(c.value)), c.json);
  }
  // The lowest int32_t has no positive counterpart, so a writer that negates first and then prints
  // digits would overflow here.
  EXPECT_EQ(Json(ProtocolScalar(std::numeric_limits<int32_t>::min())), "-2147483648");
  EXPECT_EQ(Json(ProtocolScalar(false)), "false");
}

// The comparison is exact, so the writer has to give enough digits to identify each double. 5e-324
// is the smallest positive double and 1e300 lies near the upper end.
TEST(ProtocolValueTest, FiniteDoublesReadBackAsTheSameDouble) {
  for (double value : {0.5, -0.001, 1.5e-7, 123456.789, 1e300, 5e-324}) {
    SCOPED_TRACE(value);
    std::unique_ptr<ProtocolValue> read = ParseJsonValueFromText(Json(ProtocolScalar(value)));
    ASSERT_NE(read, nullptr);
    double back = 0;
    ASSERT_TRUE(read->AsDouble(&back));
    EXPECT_EQ(back, value);
  }
}

// Angle brackets are escaped but the slash is not. U+1F600 lies outside 16 bits and is written as
// its surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits give D83D and lower ten
// DE00.
TEST(ProtocolValueTest, StringsEscape) {
  struct Case {
    std::u16string text;
    const char* json;
  } cases[] = {
      {u"<div>", R"("\u003Cdiv\u003E")"}, {u"a\tb\n\"\\/", R"("a\tb\n\"\\/")"},
      {u"\b\f\r", R"("\b\f\r")"},         {u"\x7F\x01", R"("\u007F\u0001")"},
      {u"\u00E9", R"("\u00E9")"},         {u"\U0001F600", R"("\uD83D\uDE00")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Json(*String16(c.text)), c.json);
  }
  // An 8-bit string's characters above ASCII escape the same way.
  const uint8_t latin1[] = {'c', 0xE9};
  EXPECT_EQ(Json(ProtocolString(RefString::Adopt(runtime_base::MakeStringRecord8(latin1, 2)))),
            R"("c\u00E9")");
}

TEST(ProtocolValueTest, AccessorsAcceptOnlyTheirKinds) {
  int32_t integer = -1;
  double number = -1;
  bool boolean = false;
  RefString text;
  // A double is not narrowed even when it is whole, and a refused read leaves the output as it
  // was, here -1. The other direction, integer to double, is accepted below.
  EXPECT_FALSE(ProtocolScalar(1.0).AsInteger(&integer));
  EXPECT_EQ(integer, -1);
  EXPECT_TRUE(ProtocolScalar(int32_t{3}).AsDouble(&number));
  EXPECT_EQ(number, 3.0);
  EXPECT_FALSE(ProtocolScalar(int32_t{1}).AsBoolean(&boolean));
  EXPECT_FALSE(ProtocolValue().AsString(&text));
  EXPECT_FALSE(ProtocolValue().AsDouble(&number));
  EXPECT_TRUE(ProtocolString(MakeProtocolText("x")).AsString(&text));
  EXPECT_TRUE(text.EqualsCString("x"));
}

TEST(ProtocolValueTest, ObjectKeepsFirstStoredOrder) {
  ProtocolObject object;
  object.SetInteger("a", 1);
  object.SetInteger("b", 2);
  // Storing an existing key replaces the value in its old place, so "a" stays ahead of "b".
  object.SetInteger("a", 3);
  EXPECT_EQ(Json(object), R"({"a":3,"b":2})");
  object.SetInteger("c", 4);
  EXPECT_TRUE(object.Remove("a"));
  EXPECT_FALSE(object.Remove("a"));
  EXPECT_EQ(Json(object), R"({"b":2,"c":4})");
  // Removing "a" closes the gap, so "c" moves from position 2 to 1.
  EXPECT_EQ(object.EntryAt(1).key.EqualsCString("c"), true);
  EXPECT_EQ(object.DoubleOr("b", 0), 2.0);
  EXPECT_EQ(object.BooleanOr("b", true), true);
  EXPECT_EQ(object.GetObject("b"), nullptr);
}

// Past eight keys the object finds keys through its index; order, replacement and removal must
// behave as before.
TEST(ProtocolValueTest, LargeObjectKeepsOrderThroughItsIndex) {
  ProtocolObject object;
  std::string expected = "{";
  for (int i = 0; i < 20; ++i) {
    object.SetInteger(("k" + std::to_string(i)).c_str(), i);
  }
  object.SetInteger("k3", 30);
  // Taking out the first key moves the other 19 down by one. The lookup of k19 below fails if the
  // index still points to the old positions.
  EXPECT_TRUE(object.Remove("k0"));
  for (int i = 1; i < 20; ++i) {
    if (i != 1) expected += ",";
    expected += "\"k" + std::to_string(i) + "\":" + std::to_string(i == 3 ? 30 : i);
  }
  expected += "}";
  EXPECT_EQ(Json(object), expected);
  EXPECT_EQ(object.size(), 19u);
  int32_t value = 0;
  ASSERT_NE(object.Get("k19"), nullptr);
  EXPECT_TRUE(object.Get("k19")->AsInteger(&value));
  EXPECT_EQ(value, 19);
  EXPECT_EQ(object.Get("k0"), nullptr);
}

TEST(ProtocolValueTest, CloneIsIndependent) {
  ProtocolObject object;
  object.SetString("s", MakeProtocolText("x"));
  auto inner = std::make_unique<ProtocolArray>();
  inner->Append(std::make_unique<ProtocolScalar>(1.5));
  object.SetValue("list", std::move(inner));
  std::unique_ptr<ProtocolObject> copy = object.CloneObject();
  EXPECT_EQ(Json(*copy), Json(object));
  // The change is made inside the nested array, which tells a deep copy from one that shares its
  // children.
  copy->Get("list")->AsArray()->Append(std::make_unique<ProtocolValue>());
  copy->SetInteger("s", 2);
  EXPECT_EQ(Json(object), R"({"s":"x","list":[1.5]})");
  EXPECT_EQ(Json(*copy), R"({"s":2,"list":[1.5,null]})");
}

}  // namespace
}  // namespace engine
