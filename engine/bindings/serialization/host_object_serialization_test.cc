/*
 * Tests host object payloads at two levels. PayloadTest writes fields straight into a value
 * serializer and reads them back at a chosen wire version, with no registration involved.
 * HostObjectTest registers small writers and readers for a parent and a child type and sends
 * script values through the full serialize and deserialize calls. The registration tables belong
 * to the whole process, so that fixture empties its entries after each test.
 */
#include "engine/bindings/serialization/host_object_serialization.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// Narrows each unit to one char, which is enough for the ASCII texts compared here.
std::string Utf8(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// Bytes written by hand through the engine's writer, read back through a HostObjectReader of a
// chosen wire version.
class PayloadTest : public BindingTest {
 protected:
  // Returns just the fields the callback wrote: no version header is put in front, which is why
  // ReadPayload takes the version as an argument. The writer has no cloned value data, so
  // callbacks must not rely on data().
  template <typename Write>
  std::vector<uint8_t> Payload(Write write) {
    v8::ValueSerializer writer(isolate());
    BindingErrorState errors;
    HostObjectWriter out(&writer, errors, nullptr);
    write(out);
    std::pair<uint8_t*, size_t> bytes = writer.Release();
    std::vector<uint8_t> result(bytes.first, bytes.first + bytes.second);
    // Release hands the malloc buffer to the caller, so it is copied and then freed here.
    free(bytes.first);
    return result;
  }

  // Raw reads point into the bytes passed in, so a pointer the callback keeps is valid only while
  // that vector lives.
  template <typename Read>
  bool ReadPayload(const std::vector<uint8_t>& bytes, uint32_t version, Read read) {
    v8::ValueDeserializer reader(isolate(), bytes.data(), bytes.size());
    HostObjectReader in(&reader, version, state(), nullptr);
    return read(in);
  }
};

TEST_F(PayloadTest, FileRecordsFollowTheirWireVersion) {
  SerializedFile file;
  file.path = Str("/tmp/a.txt");
  file.name = Str("a.txt");
  file.uuid = Str("uuid-1");
  file.type = Str("text/plain");
  file.has_snapshot = true;
  file.snapshot_size = 12;
  file.snapshot_time = 2.5;
  // The opposite of the default, so reading false proves the flag travelled.
  file.user_visible = false;
  std::vector<uint8_t> modern = Payload([&](HostObjectWriter& out) { WriteFileRecord(out, file); });
  SerializedFile read;
  ASSERT_TRUE(
      ReadPayload(modern, 16, [&](HostObjectReader& in) { return ReadFileRecord(in, &read); }));
  EXPECT_EQ(Utf8(read.name), "a.txt");
  EXPECT_EQ(read.snapshot_size, 12u);
  EXPECT_EQ(read.snapshot_time, 2.5);
  EXPECT_FALSE(read.user_visible);

  // Version 3 carries path, uuid and type only: the file comes back user-visible, no snapshot.
  std::vector<uint8_t> old = Payload([&](HostObjectWriter& out) {
    out.WriteUtf8String(Str("/tmp/b.txt"));
    out.WriteUtf8String(Str("uuid-2"));
    out.WriteUtf8String(Str("image/png"));
  });
  // The struct still holds the first record, so the empty name and missing snapshot below also
  // show that reading resets it.
  ASSERT_TRUE(ReadPayload(old, 3, [&](HostObjectReader& in) { return ReadFileRecord(in, &read); }));
  EXPECT_EQ(Utf8(read.path), "/tmp/b.txt");
  EXPECT_EQ(Utf8(read.uuid), "uuid-2");
  EXPECT_EQ(Utf8(read.type), "image/png");
  EXPECT_TRUE(read.name.IsEmpty());
  EXPECT_FALSE(read.has_snapshot);
  EXPECT_TRUE(read.user_visible);
  // Below version 3 the read is refused before any byte is looked at.
  EXPECT_FALSE(
      ReadPayload(old, 2, [&](HostObjectReader& in) { return ReadFileRecord(in, &read); }));
  // Data cut short fails.
  std::vector<uint8_t> cut(modern.begin(), modern.begin() + 5);
  // Five bytes hold the path's one-byte length, 10, and only four of its characters, so the first
  // string already fails.
  EXPECT_FALSE(
      ReadPayload(cut, 16, [&](HostObjectReader& in) { return ReadFileRecord(in, &read); }));

  // Seconds of data before version 8 become milliseconds.
  ASSERT_TRUE(
      ReadPayload(modern, 7, [&](HostObjectReader& in) { return ReadFileRecord(in, &read); }));
  // Version 7 has the same fields as the newest layout, so the same bytes parse and only the time
  // differs: 2.5 becomes 2500.
  EXPECT_EQ(read.snapshot_time, 2.5 * kLegacyFileTimeFactor);
}

TEST_F(PayloadTest, ImageDataNeedsExactlyFourBytesPerPixel) {
  struct Case {
    const char* what;
    uint32_t width;
    uint32_t height;
    uint32_t length;
    uint32_t bytes_present;
    bool readable;
  };
  // The 0x10000 square has 2^32 pixels, a count that wraps to 0 in 32-bit arithmetic and would
  // then match the declared length 0. In the row after it 2 x 2 x 4 = 16 agrees with the length,
  // and it is the raw read that fails, with 8 bytes present.
  const Case kCases[] = {
      {"2 x 3 with 24 bytes", 2, 3, 24, 24, true},
      {"2 x 3 with 23 bytes", 2, 3, 23, 23, false},
      {"a product beyond 32 bits", 0x10000, 0x10000, 0, 0, false},
      {"bytes missing", 2, 2, 16, 8, false},
      {"empty", 0, 7, 0, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> pixels(c.bytes_present, 0x7F);
    // The fields are written by hand because WriteImageDataPayload uses one length for both the
    // field and the bytes, and some rows need them to differ.
    std::vector<uint8_t> bytes = Payload([&](HostObjectWriter& out) {
      out.WriteUint32(c.width);
      out.WriteUint32(c.height);
      out.WriteUint32(c.length);
      out.WriteRawBytes(pixels.data(), pixels.size());
    });
    SerializedImageData image;
    EXPECT_EQ(ReadPayload(bytes, 16,
                          [&](HostObjectReader& in) { return ReadImageDataPayload(in, &image); }),
              c.readable);
  }
}

// Writers of a parent interface and of its child: each object goes to its own type's writer.
int g_parent_writes = 0;
int g_child_writes = 0;

bool WriteParent(HostObjectWriter& out, WrappableObject* object) {
  ++g_parent_writes;
  // The tag goes first, since the reading side picks the reader by it before touching the payload.
  out.WriteTag('p');
  out.WriteUint32(static_cast<TestWrappable*>(object)->value);
  return true;
}

bool WriteChild(HostObjectWriter& out, WrappableObject* object) {
  ++g_child_writes;
  out.WriteTag('c');
  out.WriteUint32(static_cast<TestWrappable*>(object)->value);
  return true;
}

// Serves both tags and uses the tag it is given to choose the type to create. Data that ends
// before the value gives null, which fails the whole read.
WrappableObject* ReadEither(HostObjectReader& in, uint8_t tag) {
  uint32_t value = 0;
  if (!in.ReadUint32(&value)) return nullptr;
  TestWrappable* made = tag == 'c' ? MakeGarbageCollected<TestChildWrappable>()
                                   : MakeGarbageCollected<TestWrappable>();
  // Adding 1 marks the object as made by this reader: 41 written comes back as 42.
  made->value = static_cast<int32_t>(value) + 1;
  return made;
}

class HostObjectTest : public BindingTest {
 protected:
  // Null removes each entry. Left in place, the parent's writer would let the object in the
  // missing-writer test be cloned, and its expected error would not come.
  void TearDown() override {
    RegisterHostObjectWriter(&TestWrappable::kWrapperTypeRecord, nullptr);
    RegisterHostObjectWriter(&TestChildWrappable::kWrapperTypeRecord, nullptr);
    RegisterHostObjectReader('p', nullptr);
    RegisterHostObjectReader('c', nullptr);
    BindingTest::TearDown();
  }
};

TEST_F(HostObjectTest, WritersAreChosenByTheExactInterface) {
  RegisterHostObjectWriter(&TestWrappable::kWrapperTypeRecord, &WriteParent);
  RegisterHostObjectWriter(&TestChildWrappable::kWrapperTypeRecord, &WriteChild);
  RegisterHostObjectReader('p', &ReadEither);
  RegisterHostObjectReader('c', &ReadEither);
  // The counters are globals, so they are cleared in case the test runs more than once in a
  // process.
  g_parent_writes = g_child_writes = 0;
  auto* child = MakeGarbageCollected<TestChildWrappable>();
  child->value = 41;
  SetGlobal("child", WrapNative(child, {}, isolate()));
  BindingErrorState errors(isolate(), kNoContext, nullptr, nullptr);
  PlainRefPointer<ClonedValueData> data =
      SerializeScriptValue(state(), Run("[child]"), nullptr, errors);
  ASSERT_TRUE(data);
  EXPECT_EQ(g_child_writes, 1);
  // The child derives from the parent type, yet the parent's writer must stay unused.
  EXPECT_EQ(g_parent_writes, 0);
  v8::Local<v8::Value> copy = DeserializeScriptValue(state(), data.get());
  ASSERT_TRUE(copy->IsArray());
  v8::Local<v8::Value> element = copy.As<v8::Array>()->Get(context(), 0).ToLocalChecked();
  ASSERT_TRUE(element->IsObject());
  auto* read = static_cast<TestWrappable*>(NativeOfWrapper(element.As<v8::Object>()));
  EXPECT_EQ(read->GetWrapperTypeRecord(), &TestChildWrappable::kWrapperTypeRecord);
  EXPECT_EQ(read->value, 42);

  // Without a reader for its tag, a host object fails the whole read.
  RegisterHostObjectReader('c', nullptr);
  // The same record is read a second time with only the reader gone, so the null result comes from
  // the unknown tag.
  EXPECT_TRUE(DeserializeScriptValue(state(), data.get())->IsNull());
}

TEST_F(HostObjectTest, AnInterfaceWithoutWriterIsNamedInTheError) {
  SetGlobal("plain", WrapNative(MakeGarbageCollected<TestWrappable>(), {}, isolate()));
  BindingErrorState errors(isolate(), kNoContext, nullptr, nullptr);
  // No writer is registered for this type and none records an error, so the serializer itself
  // supplies the message that names the interface.
  EXPECT_FALSE(SerializeScriptValue(state(), Run("plain"), nullptr, errors));
  ASSERT_TRUE(errors.HasException());
  // Handed to script before Clear drops it from the error state, so that its name and message can
  // be checked there.
  SetGlobal("thrown", errors.exception());
  errors.Clear();
  EXPECT_TRUE(
      RunBool("thrown.name === 'DataCloneError' && "
              "thrown.message.indexOf('TestInterface objects cannot be cloned.') >= 0"))
      << RunString("thrown.message");
}

}  // namespace
}  // namespace engine
