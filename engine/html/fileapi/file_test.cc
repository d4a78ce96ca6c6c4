/*
 * Exercises files built over bytes in memory and files built from paths. Each test fills a
 * File::Fields, moves it into a collected File and then reads the file back through its accessors.
 * The first test goes on through slicing and closing, and the second is a table of paths with the
 * names they must yield.
 */
#include "engine/html/fileapi/file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class FileTest : public DomTest {};

TEST_F(FileTest, FilesMadeFromBytesAreBlobsOfThoseBytes) {
  File::Fields fields;
  fields.backing = File::Backing::kBytes;
  fields.name = u"image.png";
  fields.type = "image/png";
  fields.bytes = std::make_shared<const std::string>("0123456789");
  fields.size = 10;
  GcRootHandle<File> file(MakeGarbageCollected<File>(std::move(fields)));
  EXPECT_TRUE(file->IsFile());
  EXPECT_EQ(file->size(), 10);
  EXPECT_EQ(RefStringToUtf8(file->type()), "image/png");
  BindingErrorState errors;
  // The end offset is exclusive: [2, 4) of "0123456789" is the two bytes "23", which the slice
  // then serves from its own offset 0.
  Blob* slice = file->Slice(2, 4, RefString(), &errors);
  ASSERT_NE(slice, nullptr);
  std::string bytes;
  slice->data_handle()->ReadRange(0, 2, &bytes);
  EXPECT_EQ(bytes, "23");
  EXPECT_FALSE(slice->IsFile());

  BindingErrorState close;
  file->Close(document(), &close);
  EXPECT_EQ(file->size(), 0);
  BindingErrorState url;
  EXPECT_TRUE(CreateObjectUrl(document(), file.Get(), &url).IsNull());
  EXPECT_EQ(url.code(), kInvalidStateErrorCode);
}

TEST_F(FileTest, FilesByPathKeepTheirNameAndGivenSize) {
  const struct {
    const char16_t* path;
    const char16_t* display;
    const char16_t* name;
  } cases[] = {
      {u"/tmp/a.txt", u"", u"a.txt"},
      {u"C:\\docs\\b.txt", u"", u"b.txt"},
      {u"/tmp/a.txt", u"shown.txt", u"shown.txt"},
      {u"plain", u"", u"plain"},
  };
  // A display name that is not empty wins; otherwise the name is what follows the last slash or
  // backslash, and a path with neither is the name as a whole. The size of 7 must come back as
  // given, whatever lies at the path.
  for (const auto& c : cases) {
    File::Fields fields = File::FromPath(c.path, c.display);
    fields.size = 7;
    auto* file = MakeGarbageCollected<File>(std::move(fields));
    EXPECT_EQ(file->name(), c.name);
    EXPECT_TRUE(file->HasBackingPath());
    EXPECT_EQ(file->size(), 7);
  }
}

}  // namespace
}  // namespace engine
