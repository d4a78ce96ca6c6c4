#include "app/api/page/upload_body_conversion.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/upload_data.h"

namespace app {
namespace {

class UploadBodyConversionTest : public ScriptEngineTest {
 protected:
  std::string RunToText(const std::string& source) {
    v8::Local<v8::Value> result = Run(source);
    EXPECT_FALSE(result.IsEmpty()) << LastErrorMessage();
    return result.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(result);
  }
  // Reads the script expression into a body.
  bool Read(const std::string& source, std::shared_ptr<PageUploadBody>* slot) {
    v8::Local<v8::Value> value = Run(source);
    EXPECT_FALSE(value.IsEmpty()) << LastErrorMessage();
    return ScriptToUploadBody(isolate(), value, slot);
  }
};

TEST_F(UploadBodyConversionTest, ElementsBecomeRecordsAndRangesPast32BitsStayWhole) {
  PageUploadBody body;
  PageUploadElement bytes;
  bytes.bytes = {'h', 'i'};
  PageUploadElement file;
  file.kind = PageUploadElement::kFile;
  file.file_path = u"/tmp/gr\u00fc\u00df.bin";
  file.offset = 5;
  file.length = (uint64_t{1} << 32) + 3;
  file.modification_time = base::WallTime::FromUnixSecondsDouble(1500000000.5);
  PageUploadElement to_end;
  to_end.kind = PageUploadElement::kFileSystemUrl;
  to_end.file_system_url = "filesystem:https://a.test/temporary/x";
  PageUploadElement blob;
  blob.kind = PageUploadElement::kBlob;
  blob.blob_id = "1234-abcd";
  body.elements = {bytes, file, to_end, blob};

  SetGlobal("records", UploadBodyToScript(isolate(), &body));
  EXPECT_EQ(RunToText("records.map(r => r.type).join()"), "rawData,file,fileSystem,blob");
  EXPECT_EQ(RunToText("String.fromCharCode(...records[0].bytes)"), "hi");
  EXPECT_EQ(RunToText("JSON.stringify(records[1])"),
            R"({"filePath":"/tmp/grüß.bin","length":4294967299,)"
            R"("modificationTime":1500000000.5,"offset":5,"type":"file"})");
  EXPECT_EQ(RunToText("JSON.stringify(records[2])"),
            R"({"fileSystemURL":"filesystem:https://a.test/temporary/x","length":-1,)"
            R"("modificationTime":0,"offset":0,"type":"fileSystem"})");
  EXPECT_EQ(RunToText("JSON.stringify(records[3])"), R"({"blobUUID":"1234-abcd","type":"blob"})");
  EXPECT_TRUE(UploadBodyToScript(isolate(), nullptr)->IsNull());

  // And back: the same elements.
  std::shared_ptr<PageUploadBody> read;
  ASSERT_TRUE(Read("records", &read));
  ASSERT_EQ(read->elements.size(), 4u);
  EXPECT_EQ(read->elements[0].bytes, bytes.bytes);
  EXPECT_EQ(read->elements[1].file_path, file.file_path);
  EXPECT_EQ(read->elements[1].offset, 5u);
  EXPECT_EQ(read->elements[1].length, (uint64_t{1} << 32) + 3);
  EXPECT_EQ(read->elements[1].modification_time.ToUnixSecondsDouble(), 1500000000.5);
  EXPECT_EQ(read->elements[2].length, PageUploadElement::kToEndOfFile);
  EXPECT_EQ(read->elements[3].blob_id, "1234-abcd");
}

TEST_F(UploadBodyConversionTest, ScriptListsReadAsFarAsTheyAreValid) {
  struct Case {
    const char* source;
    bool ok;
    size_t elements;  // in the new body; -1 (npos) for an untouched slot
  };
  constexpr size_t kUntouched = static_cast<size_t>(-1);
  const Case cases[] = {
      {"[]", true, 0},
      {"[{type: 'file', filePath: '/a'}, 3]", false, 1},
      {"[{type: 'other'}, {type: 'blob', blobUUID: 'b'}]", true, 1},
      {"[{type: 'rawData'}]", false, 0},
      {"[{type: 'file', offset: -2}]", false, 0},
      {"[{type: 'file', length: 1.5}]", false, 0},
      {"[{type: 'file', length: 2 ** 60}]", false, 0},
      {"[{}]", true, 0},
      {"'not a list'", false, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto previous = std::make_shared<PageUploadBody>();
    std::shared_ptr<PageUploadBody> slot = previous;
    EXPECT_EQ(Read(c.source, &slot), c.ok);
    if (c.elements == kUntouched) {
      EXPECT_EQ(slot, previous);
      continue;
    }
    ASSERT_NE(slot, previous);
    EXPECT_EQ(slot->elements.size(), c.elements);
  }
  std::shared_ptr<PageUploadBody> file;
  ASSERT_TRUE(Read("[{type: 'file', filePath: '/a'}]", &file));
  EXPECT_EQ(file->elements[0].offset, 0u);
  EXPECT_EQ(file->elements[0].length, PageUploadElement::kToEndOfFile);
}

TEST_F(UploadBodyConversionTest, TheLoaderGetsBytesAndFileRanges) {
  base::TemporaryDirectory scratch;
  ASSERT_TRUE(scratch.CreateUnique());
  base::FilePath path = scratch.path().AddAsciiComponent("part.bin");
  ASSERT_EQ(base::WriteWholeFile(path, "0123456789", 10), 10);
  const std::string utf8_path = base::ConvertWideToUtf8(path.value());
  std::shared_ptr<PageUploadBody> body;
  ASSERT_TRUE(Read(
      "[{type: 'rawData', bytes: new Uint8Array([97, 61, 49, 38])}, {type: 'file', filePath: '" +
          utf8_path + "', offset: 4}]",
      &body));
  std::shared_ptr<runtime_base::UploadData> data;
  ASSERT_TRUE(ToUploadData(*body, &data));
  runtime_base::UploadReader reader(data);
  char buffer[64];
  std::string sent;
  for (int64_t n; (n = reader.Read(buffer, sizeof buffer)) > 0;) sent.append(buffer, n);
  EXPECT_EQ(sent, "a=1&456789");

  std::shared_ptr<PageUploadBody> blob;
  ASSERT_TRUE(Read("[{type: 'blob', blobUUID: 'x'}]", &blob));
  EXPECT_FALSE(ToUploadData(*blob, &data));
  std::shared_ptr<PageUploadBody> missing;
  ASSERT_TRUE(Read("[{type: 'file', filePath: '/no/such/file'}]", &missing));
  EXPECT_FALSE(ToUploadData(*missing, &data));
}

}  // namespace
}  // namespace app
