/*
 * Checks what blobs hold after being built from parts, sliced, given a type or closed, and how
 * object URLs follow them. Contents are compared by reading the bytes back through the blob's data
 * handle. URL tests ask the process's URL registry whether a URL still resolves, and the close
 * test also counts the document's own URLs. Blobs live on a collected heap, so those needed across
 * further allocations sit in root handles. The last test shares one data handle between threads.
 */
#include "engine/html/fileapi/blob.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/script_interfaces/url_object.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

std::string BytesOf(const Blob* blob) {
  std::string bytes;
  // Offsets count from the start of the blob's own data, so a slice is read from 0 and not from
  // its place in the source.
  blob->data_handle()->ReadRange(0, static_cast<uint64_t>(blob->size()), &bytes);
  return bytes;
}

BlobPart StringPart(const char* text) {
  BlobPart part;
  // The kind selects which fields of the part count; a string part needs only its text.
  part.kind = kBlobPartString;
  part.text = text;
  return part;
}

class BlobTest : public DomTest {};

TEST_F(BlobTest, SlicesClampRelativeAndReversedRanges) {
  // Rooted because the loop allocates a new slice in each round, and a collection must not take
  // the source away.
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("0123456789", 10, "text/plain"));
  const struct {
    int64_t start, end;
    const char* bytes;
  } cases[] = {
      {-3, -1, "78"},        {5, 2, ""},   {20, 30, ""}, {2, 100, "23456789"}, {-100, 2, "01"},
      {0, 10, "0123456789"}, {3, -20, ""},
  };
  // Negative positions count from the end: -3 and -1 of ten bytes become 7 and 9, which gives
  // "78". Positions still out of range are clamped, so -20 becomes 0, and an end before the start
  // gives an empty slice rather than an error.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    BindingErrorState errors;
    Blob* slice = blob->Slice(c.start, c.end, RefString(), &errors);
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(BytesOf(slice), c.bytes);
    EXPECT_EQ(slice->size(), static_cast<int64_t>(strlen(c.bytes)));
  }
}

TEST_F(BlobTest, SlicesOfPartsAndSlicesCrossSegmentBoundaries) {
  GcRootHandle<Blob> first(Blob::CreateFromBytes("abc", 3, ""));
  BlobPart blob_part;
  blob_part.kind = kBlobPartBlob;
  blob_part.blob = first.Get();
  BlobPart bytes_part;
  bytes_part.kind = kBlobPartArrayBuffer;
  bytes_part.bytes = "XYZ";
  bytes_part.length = 3;
  // A buffer part without bytes adds nothing and does not disturb its neighbours.
  BlobPart null_buffer;
  null_buffer.kind = kBlobPartArrayBuffer;
  GcRootHandle<Blob> whole(Blob::Create(document(),
                                        {blob_part, StringPart("def"), null_buffer, bytes_part},
                                        RefString(), RefString()));
  EXPECT_EQ(BytesOf(whole.Get()), "abcdefXYZ");
  BindingErrorState errors;
  // Bytes 2 up to 8 of "abcdefXYZ" touch all three segments: "c", "def" and "XY".
  GcRootHandle<Blob> middle(whole->Slice(2, 8, RefString(), &errors));
  EXPECT_EQ(BytesOf(middle.Get()), "cdefXY");
  // The slice has six bytes, so 1 to -1 means 1 up to 5, counted within the slice.
  EXPECT_EQ(BytesOf(middle->Slice(1, -1, RefString(), &errors)), "defX");
}

// One character out of range empties the whole type instead of being dropped. The cases sit at the
// edges: 0x1f and 0x7f are refused, while "~", which is 0x7e, is kept.
TEST_F(BlobTest, TypesAreLowerCasedOrEmptied) {
  const struct {
    std::u16string type;
    const char* normalized;
  } cases[] = {
      {u"Text/HTML", "text/html"},
      {u"text/plain;charset=UTF-8", "text/plain;charset=utf-8"},
      {u"text/\x1f", ""},
      {u"caf\u00e9", ""},
      {u"a~b", "a~b"},
      {u"a\x7f", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normalized);
    RefString type = MakeRefString16(c.type.data(), static_cast<uint32_t>(c.type.size()));
    EXPECT_EQ(RefStringToUtf8(NormalizeBlobType(type)), c.normalized);
    // Create must normalize the type in the same way as the direct call.
    Blob* blob = Blob::Create(document(), {}, type, RefString());
    EXPECT_EQ(RefStringToUtf8(blob->type()), c.normalized);
  }
  EXPECT_EQ(RefStringToUtf8(NormalizeBlobType(RefString())), "");
}

// With "native", a "\r\n" pair becomes a single "\n" and so does a lone "\r". Other values,
// including the keyword in capitals, leave the bytes alone.
TEST_F(BlobTest, OnlyTheExactNativeKeywordConvertsLineEndings) {
  const struct {
    const char* endings;
    const char* bytes;
  } cases[] = {
      {nullptr, "a\r\nb\rc\n"},
      {"transparent", "a\r\nb\rc\n"},
      {"NATIVE", "a\r\nb\rc\n"},
      {"native", "a\nb\nc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endings == nullptr ? "absent" : c.endings);
    // Stays null when the case has no endings, which stands for an absent option.
    RefString endings;
    if (c.endings != nullptr) MakeRefString(&endings, c.endings);
    Blob* blob = Blob::Create(document(), {StringPart("a\r\nb\rc\n")}, RefString(), endings);
    EXPECT_EQ(BytesOf(blob), c.bytes);
  }
}

TEST_F(BlobTest, ClosedBlobsRefuseSlicesUrlsAndASecondClose) {
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("abc", 3, "text/plain"));
  BindingErrorState url_errors;
  RefString url = CreateObjectUrl(document(), blob.Get(), &url_errors);
  ASSERT_EQ(url_errors.code(), kNoError);
  std::string url_text = RefStringToUtf8(url);
  EXPECT_EQ(url_text.rfind("blob:", 0), 0u);
  ASSERT_TRUE(BlobUrlRegistry::Get().Lookup(url_text));

  BindingErrorState close_errors;
  blob->Close(document(), &close_errors);
  EXPECT_EQ(close_errors.code(), kNoError);
  EXPECT_TRUE(blob->closed());
  // A closed blob reports size 0 but keeps its type.
  EXPECT_EQ(blob->size(), 0);
  EXPECT_EQ(RefStringToUtf8(blob->type()), "text/plain");
  // Closing revoked the blob's URL everywhere.
  EXPECT_FALSE(BlobUrlRegistry::Get().Lookup(url_text));
  EXPECT_EQ(ObjectUrlRegistry::From(document())->UrlCount(), 0u);

  // Each call gets a fresh error state, so a code seen below can only come from that call.
  BindingErrorState again;
  blob->Close(document(), &again);
  EXPECT_EQ(again.code(), kInvalidStateErrorCode);
  BindingErrorState slice_errors;
  EXPECT_EQ(blob->Slice(0, 1, RefString(), &slice_errors), nullptr);
  EXPECT_EQ(slice_errors.code(), kInvalidStateErrorCode);
  BindingErrorState closed_url;
  EXPECT_TRUE(CreateObjectUrl(document(), blob.Get(), &closed_url).IsNull());
  EXPECT_EQ(closed_url.code(), kInvalidStateErrorCode);
}

TEST_F(BlobTest, RevokingAUrlForgetsItsBytes) {
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("abc", 3, ""));
  BindingErrorState errors;
  RefString url = CreateObjectUrl(document(), blob.Get(), &errors);
  std::string url_text = RefStringToUtf8(url);
  ASSERT_TRUE(BlobUrlRegistry::Get().Lookup(url_text));
  RevokeObjectUrl(document(), url);
  EXPECT_FALSE(BlobUrlRegistry::Get().Lookup(url_text));
  // A text that names nothing, or no URL at all, changes nothing.
  RevokeObjectUrl(document(), url);
  RefString junk;
  MakeRefString(&junk, "not a url");
  RevokeObjectUrl(document(), junk);
}

// Handles cross threads: the registry keeps them while reads on other threads copy and drop them.
TEST_F(BlobTest, DataHandlesAreSharedAcrossThreads) {
  // The argument is the content type, not data, which is why the size at the end is 0.
  base::RefPtr<BlobDataHandle> handle = BlobDataHandle::Create(BlobData("x"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Captured by value, so each thread holds its own reference while it copies and drops others.
    threads.emplace_back([handle] {
      for (int i = 0; i < 10000; ++i) {
        // Four threads make 40000 copies in all, so the reference count has to be atomic to come
        // out right.
        base::RefPtr<BlobDataHandle> copy = handle;
        EXPECT_EQ(copy->content_type(), "x");
      }
    });
  }
  // Destroying a thread that is still joinable ends the process, so all are joined before the
  // vector goes.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(handle->size(), 0);
}

}  // namespace
}  // namespace engine
