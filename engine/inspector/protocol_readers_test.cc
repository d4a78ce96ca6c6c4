#include "engine/inspector/protocol_readers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"

namespace engine {
namespace {

std::string Errors(const ProtocolErrorCollector& errors) {
  return RefStringToUtf8(errors.JoinedErrors());
}

// Reads `json` under the path segment `name`.
template <typename Read>
auto ReadAt(const char* json, const char* name, ProtocolErrorCollector* errors, Read read) {
  std::unique_ptr<ProtocolValue> value = ParseJsonValueFromText(json);
  errors->PushPath();
  errors->SetPathSegment(name);
  auto result = read(value.get(), errors);
  errors->PopPath();
  return result;
}

TEST(ProtocolReadersTest, Scalars) {
  ProtocolErrorCollector errors;
  EXPECT_EQ(ReadAt("2.0", "n", &errors, ReadProtocolInteger), 2);
  EXPECT_EQ(ReadAt("2", "d", &errors, ReadProtocolDouble), 2.0);
  EXPECT_TRUE(ReadAt("true", "b", &errors, ReadProtocolBoolean));
  EXPECT_FALSE(errors.HasErrors());
  EXPECT_EQ(ReadAt("2.5", "n", &errors, ReadProtocolInteger), 0);
  EXPECT_FALSE(ReadAt("1", "b", &errors, ReadProtocolBoolean));
  EXPECT_TRUE(ReadAt("null", "s", &errors, ReadProtocolString).IsNull());
  EXPECT_EQ(ReadAt("\"x\"", "o", &errors, ReadProtocolObject), nullptr);
  EXPECT_EQ(Errors(errors), std::string("n: ") + kIntegerExpected + "; b: " + kBooleanExpected +
                                "; s: " + kStringExpected + "; o: " + kObjectExpected);
}

TEST(ProtocolReadersTest, ObjectIsCopiedWithAllKeys) {
  ProtocolErrorCollector errors;
  std::unique_ptr<ProtocolObject> copy =
      ReadAt(R"({"z":1,"a":{"b":[]}})", "o", &errors, ReadProtocolObject);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(RefStringToUtf8(copy->ToJsonText()), R"({"z":1,"a":{"b":[]}})");
}

TEST(ProtocolReadersTest, Arrays) {
  struct Case {
    const char* json;
    bool as_integers;
    std::string errors;  // "" when the read succeeds
  } cases[] = {
      {"[]", true, ""},
      {"[1,2.5,3]", true, std::string("list.1: ") + kIntegerExpected},
      {"[1,2.5]", false, ""},
      {"{}", true, std::string("list: ") + kArrayExpected},
      {"null", false, std::string("list: ") + kArrayExpected},
      {"[1,\"a\",true]", false,
       std::string("list.1: ") + kDoubleExpected + "; list.2: " + kDoubleExpected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ProtocolErrorCollector errors;
    bool read = c.as_integers ? ReadAt(c.json, "list", &errors, ReadProtocolIntegerArray) != nullptr
                              : ReadAt(c.json, "list", &errors, ReadProtocolDoubleArray) != nullptr;
    EXPECT_EQ(read, c.errors.empty());
    EXPECT_EQ(Errors(errors), c.errors);
  }
  ProtocolErrorCollector errors;
  auto strings = ReadAt(R"(["a",null])", "s", &errors, ReadProtocolStringArray);
  EXPECT_EQ(strings, nullptr);
  EXPECT_EQ(Errors(errors), std::string("s.1: ") + kStringExpected);
}

// An earlier parameter's error makes a later valid array read as nothing, adding no error.
TEST(ProtocolReadersTest, ArrayAfterAnEarlierErrorReadsNothing) {
  ProtocolErrorCollector errors;
  ReadAt("\"x\"", "count", &errors, ReadProtocolInteger);
  EXPECT_EQ(ReadAt("[1,2]", "list", &errors, ReadProtocolIntegerArray), nullptr);
  EXPECT_EQ(errors.errors().size(), 1u);
}

TEST(ProtocolReadersTest, Writers) {
  EXPECT_EQ(RefStringToUtf8(WriteProtocolIntegerArray({})->ToJsonText()), "[]");
  EXPECT_EQ(RefStringToUtf8(WriteProtocolIntegerArray({1, -2})->ToJsonText()), "[1,-2]");
  EXPECT_EQ(RefStringToUtf8(WriteProtocolDoubleArray({1.0, 0.5})->ToJsonText()), "[1,0.5]");
  EXPECT_EQ(RefStringToUtf8(WriteProtocolStringArray({MakeProtocolText("a")})->ToJsonText()),
            "[\"a\"]");
  // A double stays a double value even when integral.
  EXPECT_EQ(WriteProtocolDoubleArray({1.0})->at(0)->kind(), ProtocolValueKind::kDouble);
}

}  // namespace
}  // namespace engine
