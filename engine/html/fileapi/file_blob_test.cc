/*
 * Tests FileBlob against a real ten-byte file and against files made from text, metadata and URLs.
 * The fixture writes the file before each test and removes it afterwards, and OnDisk() gives a new
 * object for that path on each call. Byte checks go through the blob data handle, so they cover
 * the ranges stored in the data as well as the sizes reported. Collected objects that a test keeps
 * are held in GcRootHandle.
 */
#include "engine/html/fileapi/file_blob.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "base/time/time_values.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

RefString Utf8(const std::string& text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

// Reads as many bytes as the blob reports, so a size larger than its data shows up as a failed
// read.
std::string FileBytesOf(const Blob* blob) {
  std::string bytes;
  EXPECT_TRUE(blob->data_handle()->ReadRange(0, static_cast<uint64_t>(blob->size()), &bytes));
  return bytes;
}

BlobPart TextPart(const char* text) {
  BlobPart part;
  part.kind = kBlobPartString;
  part.text = text;
  return part;
}

double NowMs() { return base::WallTime::Now().ToScriptTime(); }

// A fixture with a ten-byte file "0123456789" on disk.
class FileBlobTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The process id keeps test processes running side by side from sharing, and deleting, one
    // file.
    path_ = ::testing::TempDir() + "file_blob_test_" + std::to_string(getpid()) + ".txt";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // bytes are on disk before the test body runs.
    std::ofstream(path_, std::ios::binary) << "0123456789";
  }
  void TearDown() override {
    unlink(path_.c_str());
    DomTest::TearDown();
  }
  FileBlob* OnDisk() {
    return FileBlob::ConstructForPath(Utf8(path_), ContentTypeLookup::kWellKnown, 0);
  }

  std::string path_;
};

TEST_F(FileBlobTest, ScriptFilesNormaliseTheirTypeAndDefaultTheirTimeToNow) {
  // The literal with \x1f is split in two because a hex escape takes every hex digit that follows,
  // and the "a" of "ain" is one.
  const struct {
    const char* type;
    const char* expected;
  } cases[] = {
      {"TEXT/Plain", "text/plain"},
      {"text/pl\x1f"
       "ain",
       ""},                   // below U+0020
      {"text/\xc3\xa9", ""},  // beyond U+007E
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FilePropertyBag options;
    options.type = Utf8(c.type);
    // The clock is read on both sides of the construction, so the default time can be checked
    // without knowing it exactly.
    double before = NowMs();
    GcRootHandle<FileBlob> file(
        FileBlob::Create(nullptr, {TextPart("abc")}, Utf8("a.txt"), options));
    double after = NowMs();
    EXPECT_EQ(RefStringToUtf8(file->type()), c.expected);
    EXPECT_EQ(RefStringToUtf8(file->name()), "a.txt");
    EXPECT_EQ(file->Size(), 3);
    EXPECT_FALSE(file->has_backing_file());
    EXPECT_GE(file->LastModifiedMs(), before);
    EXPECT_LE(file->LastModifiedMs(), after);
    EXPECT_EQ(file->LastModified(), static_cast<int64_t>(std::floor(file->LastModifiedMs())));
    EXPECT_EQ(FileBytesOf(file.Get()), "abc");
  }
  FilePropertyBag dated;
  dated.has_last_modified = true;
  // A time before the epoch, to show that a negative value is not taken for a missing one.
  dated.last_modified = -42;
  GcRootHandle<FileBlob> file(FileBlob::Create(nullptr, {}, Utf8("b"), dated));
  EXPECT_EQ(file->LastModified(), -42);
  EXPECT_EQ(file->Size(), 0);
}

TEST_F(FileBlobTest, BackedFilesReadTheirSizeAndBytesFromDiskAndSliceLikeBlobs) {
  GcRootHandle<FileBlob> file(OnDisk());
  EXPECT_TRUE(file->has_backing_file());
  EXPECT_EQ(RefStringToUtf8(file->name()), path_.substr(path_.rfind('/') + 1));
  EXPECT_EQ(RefStringToUtf8(file->type()), "text/plain");
  EXPECT_EQ(file->snapshot_size(), -1);
  EXPECT_EQ(file->Size(), 10);
  // Against ten bytes: (-4, -1) is 6 to 9; 12 is past the end; 100 is cut to 10, leaving eight
  // bytes; (5, 2) is reversed and so empty; -100 becomes -90 and is then raised to 0.
  const struct {
    int64_t start, end;
    const char* bytes;
  } cases[] = {{-4, -1, "678"}, {12, 20, ""}, {2, 100, "23456789"}, {5, 2, ""}, {-100, 1, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    BindingErrorState errors;
    GcRootHandle<Blob> slice(file->Slice(c.start, c.end, Utf8("A/B"), &errors));
    ASSERT_NE(slice.Get(), nullptr);
    EXPECT_FALSE(slice->IsFile());
    EXPECT_EQ(slice->size(), static_cast<int64_t>(strlen(c.bytes)));
    EXPECT_EQ(FileBytesOf(slice.Get()), c.bytes);
    EXPECT_EQ(RefStringToUtf8(slice->type()), "a/b");
  }
  // A blob made of the file holds its bytes.
  BlobPart part;
  part.kind = kBlobPartBlob;
  part.blob = file.Get();
  GcRootHandle<Blob> whole(Blob::Create(nullptr, {part, TextPart("!")}, RefString(), RefString()));
  EXPECT_EQ(FileBytesOf(whole.Get()), "0123456789!");
}

TEST_F(FileBlobTest, AKnownSnapshotWinsOverTheDiskAndAnUnreadablePathGivesZero) {
  FileMetadata metadata;
  metadata.path = Utf8(path_);
  // Shorter than the ten bytes on disk, so an answer taken from the disk instead of the record
  // would be noticed.
  metadata.length = 4;
  metadata.modification_time = 1000.75;
  GcRootHandle<FileBlob> snapshot(FileBlob::ConstructFromMetadata(Utf8("n.html"), metadata, 0));
  EXPECT_EQ(snapshot->Size(), 4);
  EXPECT_EQ(snapshot->LastModifiedMs(), 1000.75);
  EXPECT_EQ(snapshot->LastModified(), 1000);
  EXPECT_EQ(RefStringToUtf8(snapshot->type()), "text/html");
  BindingErrorState errors;
  // Counted from the recorded length 4, this is 2 to 4, "23"; counted from the disk's ten bytes it
  // would be "89".
  GcRootHandle<Blob> tail(snapshot->Slice(-2, 10, RefString(), &errors));
  EXPECT_EQ(FileBytesOf(tail.Get()), "23");

  GcRootHandle<FileBlob> missing(
      FileBlob::ConstructForPath(Utf8(path_ + ".missing"), ContentTypeLookup::kWellKnown, 0));
  double before = NowMs();
  EXPECT_EQ(missing->Size(), 0);
  EXPECT_GE(missing->LastModifiedMs(), before);
  // The captured size is 0, so start 0 is already at the end and the slice is empty without an
  // error.
  GcRootHandle<Blob> empty(missing->Slice(0, 5, RefString(), &errors));
  EXPECT_EQ(empty->size(), 0);
}

TEST_F(FileBlobTest, SourcesAreTheSamePathTheSameUrlOrTheSameData) {
  FilePropertyBag options;
  GcRootHandle<FileBlob> a(OnDisk());
  GcRootHandle<FileBlob> b(OnDisk());
  GcRootHandle<FileBlob> made(FileBlob::Create(nullptr, {TextPart("x")}, Utf8("m"), options));
  GcRootHandle<FileBlob> twin(FileBlob::Create(nullptr, {TextPart("x")}, Utf8("m"), options));
  GcRootHandle<FileBlob> copy(FileBlob::ConstructCopy(*made));
  // Left at its defaults, so both URL files have an unknown length and no data item; the URL alone
  // makes them match.
  FileMetadata metadata;
  GcRootHandle<FileBlob> url(
      FileBlob::ConstructForFileSystemUrl("filesystem:http://a/temporary/d/f.txt", metadata, 0));
  GcRootHandle<FileBlob> url_twin(
      FileBlob::ConstructForFileSystemUrl("filesystem:http://a/temporary/d/f.txt", metadata, 0));
  EXPECT_EQ(RefStringToUtf8(url->name()), "f.txt");
  const struct {
    const char* what;
    FileBlob* left;
    FileBlob* right;
    bool same;
  } cases[] = {
      {"same path", a.Get(), b.Get(), true},
      {"copy", made.Get(), copy.Get(), true},
      {"equal contents", made.Get(), twin.Get(), false},
      {"path and data", a.Get(), made.Get(), false},
      {"same url", url.Get(), url_twin.Get(), true},
      {"url and data", url.Get(), made.Get(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Checked both ways round, since the comparison has to be symmetric.
    EXPECT_EQ(c.left->HasSameSource(*c.right), c.same);
    EXPECT_EQ(c.right->HasSameSource(*c.left), c.same);
  }
}

TEST_F(FileBlobTest, ClosingDropsTheFileAndASecondCloseOrSliceGivesInvalidState) {
  GcRootHandle<FileBlob> file(OnDisk());
  BindingErrorState first;
  file->Close(nullptr, &first);
  EXPECT_FALSE(first.HadError());
  EXPECT_TRUE(file->closed());
  EXPECT_FALSE(file->has_backing_file());
  EXPECT_TRUE(file->path().IsNull());
  // The file is still on disk with ten bytes; 0 shows that the closed object no longer asks for
  // them.
  EXPECT_EQ(file->Size(), 0);
  BindingErrorState second;
  file->Close(nullptr, &second);
  EXPECT_EQ(second.code(), kInvalidStateErrorCode);
  BindingErrorState slicing;
  EXPECT_EQ(file->Slice(0, 1, RefString(), &slicing), nullptr);
  EXPECT_EQ(slicing.code(), kInvalidStateErrorCode);
}

TEST(FileBlobDeathTest, AHandleWhoseSizeDisagreesWithItsDataIsFatal) {
  BlobData data;
  data.AppendBytes("ab", 2);
  // Two bytes against a claimed five. Any negative size would skip the check, so the mismatch has
  // to be a positive number.
  EXPECT_DEATH(MakeBlobDataHandle(std::move(data), 5), "size differs");
}

}  // namespace
}  // namespace engine
