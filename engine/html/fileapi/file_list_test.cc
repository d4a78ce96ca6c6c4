/*
 * Checks that a FileList's visible paths leave out a user-invisible file and give the others in
 * the order they were appended, by path where there is one and by name otherwise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/fileapi/blob_file.h"

namespace engine {
namespace {

using FileListTest = DomTest;

TEST_F(FileListTest, VisiblePathsShowPathsOfBackedFilesAndNamesOfOthers) {
  GcRootHandle<FileList> list(MakeGarbageCollected<FileList>());
  list->Append(BlobFile::CreateForPath(u"/home/u/hidden.txt", kUserInvisible));
  list->Append(BlobFile::CreateForFileSystemUrl(u"remote.txt", "filesystem:https://a.example/x",
                                                BlobFile::Metadata(), kUserVisible));
  // Path and shown name differ here, so the expectation on paths[1] proves that the path wins over
  // the name.
  list->Append(BlobFile::CreateForPathWithName(u"/home/u/b.txt", u"shown", kUserVisible));
  const std::vector<std::u16string> paths = list->VisibleFilePaths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], u"remote.txt");
  EXPECT_EQ(paths[1], u"/home/u/b.txt");
  EXPECT_EQ(FileList::WrapperTypeRecordOf(), list->GetWrapperTypeRecord());
}

}  // namespace
}  // namespace engine
