// Blobs, files and file lists cloned with a blob-info list: the writer appends an entry for each
// and writes its index ('i', 'e', 'L'); a reader given the same list reads them back, one given
// none (or an index past the list's end) reads null, and data below wire version 6 names no
// entry.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

class ClonedBlobInfoFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    dir_ = ::testing::TempDir() + "blob_info_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0700);
    ShowPage(
        "<!doctype html><input id=a type=file multiple><script>"
        "window.blob = new Blob(['abc'], {type: 'Text/Plain'});"
        "window.file = new File(['hello'], 'h.txt', {type: 'text/plain', lastModified: 4000});"
        "window.read = (b) => new Promise((done) => { const r = new FileReader();"
        "  r.onload = () => done(r.result); r.readAsText(b); })"
        "  .then((t) => { window.text = t; });</script>");
  }
  void TearDown() override {
    for (const std::string& path : written_) unlink(path.c_str());
    rmdir(dir_.c_str());
    RenderedFrameTest::TearDown();
  }

  std::u16string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return std::u16string(path.begin(), path.end());
  }
  void Choose(const std::vector<std::u16string>& paths) {
    v8::HandleScope handles(isolate());
    v8::Context::Scope enter(MainContextOf(frame_));
    v8::Local<v8::Value> value = FrameTest::Run("document.getElementById('a')");
    ASSERT_TRUE(!value.IsEmpty() && value->IsObject());
    auto* input = dynamic_cast<InputElement*>(NativeOfWrapper(value.As<v8::Object>()));
    ASSERT_NE(input, nullptr);
    auto* control = dynamic_cast<FileInputBehavior*>(input->behavior());
    ASSERT_NE(control, nullptr);
    std::vector<ChosenFileInfo> files;
    for (const std::u16string& path : paths) files.push_back(ChosenFileInfo::ForPath(path));
    control->FilesChosen(files);
  }

  // The value `source` evaluates to, serialised with `list` (null: none).
  PlainRefPointer<ClonedValueData> Serialize(const std::string& source, BlobInfoList* list) {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope enter(context);
    v8::Local<v8::Value> value = FrameTest::Run(source);
    BindingErrorState errors;
    PlainRefPointer<ClonedValueData> data = SerializeScriptValue(
        ScriptContextState::FromContext(context), value, nullptr, errors, list);
    EXPECT_FALSE(errors.HadError());
    return data;
  }
  // Reads `data` back with `list` into window.back; false when it read as null.
  bool Deserialize(ClonedValueData* data, const BlobInfoList* list) {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope enter(context);
    v8::Local<v8::Value> value =
        DeserializeScriptValue(ScriptContextState::FromContext(context), data, nullptr, list);
    EXPECT_TRUE(context->Global()
                    ->Set(context, v8::String::NewFromUtf8Literal(isolate(), "back"), value)
                    .FromMaybe(false));
    return !value->IsNull();
  }
  // Whether the bytes hold the host object `tag` with the one-byte index `index`.
  static bool HoldsIndex(const ClonedValueData& data, uint8_t tag, uint8_t index) {
    const uint8_t* bytes = data.data();
    for (size_t i = 0; i + 2 < data.data_size(); ++i) {
      if (bytes[i] == '\\' && bytes[i + 1] == tag && bytes[i + 2] == index) return true;
    }
    return false;
  }
  std::string TextOf(const std::string& blob) {
    Run("window.text = null; read(" + blob + ");");
    for (int i = 0; i < 20 && Run("text") == "null"; ++i) runner_->RunUntilIdle();
    return Run("text");
  }

  std::string dir_;
  std::vector<std::string> written_;
};

// A blob and a file stand as indexes into the list, with entries of their ids, types, sizes, the
// file's name and its time in seconds (a blob named twice is one object, written once); the same
// list reads them back with their bytes.
TEST_F(ClonedBlobInfoFrameTest, BlobsAndFilesStandAsIndexes) {
  BlobInfoList list;
  PlainRefPointer<ClonedValueData> data = Serialize("[blob, file, blob]", &list);
  ASSERT_TRUE(data);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(HoldsIndex(*data, kBlobIndexTag, 0));
  EXPECT_TRUE(HoldsIndex(*data, kFileIndexTag, 1));
  EXPECT_FALSE(HoldsIndex(*data, kBlobTag, 36));
  const BlobInfoEntry& blob = list[0];
  EXPECT_EQ(blob.is_file, 0);
  EXPECT_EQ(Utf8(blob.type), "text/plain");
  EXPECT_EQ(blob.size, 3u);
  EXPECT_TRUE(blob.file_path.IsEmpty());
  EXPECT_TRUE(blob.file_name.IsEmpty());
  EXPECT_EQ(blob.last_modified, 0);
  const BlobInfoEntry& file = list[1];
  EXPECT_EQ(file.is_file, 1);
  EXPECT_EQ(Utf8(file.type), "text/plain");
  EXPECT_EQ(file.size, 5u);
  EXPECT_EQ(Utf8(file.file_name), "h.txt");
  EXPECT_TRUE(file.file_path.IsEmpty());
  EXPECT_EQ(file.last_modified, 4);
  EXPECT_NE(Utf8(file.uuid), Utf8(blob.uuid));

  ASSERT_TRUE(Deserialize(data.get(), &list));
  EXPECT_EQ(Run("[back[0] instanceof Blob, back[0] instanceof File, back[0].size, back[0].type,"
                " back[1] instanceof File, back[1].name, back[1].size, back[1].lastModified,"
                " back[0] !== blob, back[2] === back[0]].join()"),
            "true,false,3,text/plain,true,h.txt,5,4000,true,true");
  EXPECT_EQ(TextOf("back[0]"), "abc");
  EXPECT_EQ(TextOf("back[1]"), "hello");
}

// Without the list, or with one too short for an index, the value reads as null; the bytes
// written without a list read back without one.
TEST_F(ClonedBlobInfoFrameTest, AnIndexNeedsTheWritersList) {
  BlobInfoList list;
  PlainRefPointer<ClonedValueData> data = Serialize("[blob, file]", &list);
  ASSERT_TRUE(data);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(Deserialize(data.get(), nullptr));
  BlobInfoList shorter(list.begin(), list.begin() + 1);
  EXPECT_FALSE(Deserialize(data.get(), &shorter));
  EXPECT_TRUE(Deserialize(data.get(), &list));

  PlainRefPointer<ClonedValueData> whole = Serialize("[blob, file]", nullptr);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(HoldsIndex(*whole, kBlobTag, 36));  // the uuid's length
  EXPECT_TRUE(Deserialize(whole.get(), nullptr));
  EXPECT_EQ(Run("[back[0].size, back[1].name].join()"), "3,h.txt");
}

// A file list writes 'L' and one index per file; files by path keep their paths and names and
// come back with their bytes, kept out of what the user is shown.
TEST_F(ClonedBlobInfoFrameTest, AFileListStandsAsIndexes) {
  std::u16string one = Write("one.txt", "first");
  std::u16string two = Write("two.txt", "second!");
  Choose({one, two});
  BlobInfoList list;
  PlainRefPointer<ClonedValueData> data = Serialize("document.getElementById('a').files", &list);
  ASSERT_TRUE(data);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(HoldsIndex(*data, kFileListIndexTag, 2));
  EXPECT_EQ(list[0].is_file, 1);
  EXPECT_EQ(Utf8(list[0].file_path), dir_ + "/one.txt");
  EXPECT_EQ(Utf8(list[0].file_name), "one.txt");
  EXPECT_EQ(list[0].size, 5u);
  EXPECT_EQ(Utf8(list[1].file_name), "two.txt");
  EXPECT_EQ(list[1].size, 7u);
  // The time came from the file on disk: a finite number of seconds.
  EXPECT_GT(list[1].last_modified, 1e9);
  EXPECT_LT(list[1].last_modified, 1e11);

  ASSERT_TRUE(Deserialize(data.get(), &list));
  EXPECT_EQ(Run("[back instanceof FileList, back.length, back[0].name, back[1].size].join()"),
            "true,2,one.txt,7");
  EXPECT_EQ(TextOf("back[1]"), "second!");
  EXPECT_EQ(Run("back[1].lastModified"),
            std::to_string(static_cast<int64_t>(list[1].last_modified * 1000)));
}

// The readers' version gates: an index names no entry below wire version 6, a blob by id needs
// version 3.
TEST_F(ClonedBlobInfoFrameTest, OldDataNamesNoEntryAndNoBlob) {
  BlobInfoList list;
  PlainRefPointer<ClonedValueData> data = Serialize("blob", &list);
  ASSERT_TRUE(data);
  ASSERT_EQ(list.size(), 1u);
  v8::HandleScope handles(isolate());
  v8::Local<v8::Context> context = MainContextOf(frame_);
  v8::Context::Scope enter(context);
  ScriptContextState* state = ScriptContextState::FromContext(context);
  struct Case {
    const char* name;
    uint8_t tag;
    uint32_t version;
    bool read;
  };
  const Case cases[] = {
      {"index, version 6", kBlobIndexTag, 6, true},
      {"index, version 5", kBlobIndexTag, 5, false},
      {"file index, version 5", kFileIndexTag, 5, false},
      {"list of indexes, version 5", kFileListIndexTag, 5, false},
      {"blob, version 3", kBlobTag, 3, true},
      {"blob, version 2", kBlobTag, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v8::ValueSerializer writer(isolate());
    BindingErrorState errors;
    HostObjectWriter out(&writer, errors, nullptr);
    if (c.tag == kBlobTag) {
      out.WriteUtf8String(list[0].uuid);
      out.WriteUtf8String(list[0].type);
      out.WriteUint64(list[0].size);
    } else {
      if (c.tag == kFileListIndexTag) out.WriteUint32(1);
      out.WriteUint32(0);
    }
    std::pair<uint8_t*, size_t> bytes = writer.Release();
    v8::ValueDeserializer reader(isolate(), bytes.first, bytes.second);
    HostObjectReader in(&reader, c.version, state, data.get());
    in.set_blob_info(&list);
    EXPECT_EQ(ReadHostObjectByTag(in, c.tag) != nullptr, c.read);
    free(bytes.first);
  }
}

}  // namespace
}  // namespace engine
