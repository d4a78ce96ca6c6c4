#include "app/host/file_icon_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"

namespace app {
namespace {

class TestIcon final : public FileIconImage {
 public:
  explicit TestIcon(int* alive) : alive_(alive) { ++*alive_; }
  ~TestIcon() override { --*alive_; }

 private:
  // Points at the fixture's alive_icons_, which has to outlive every icon the cache or a
  // completion holds.
  int* alive_;
};

// Keeps every load until the test completes it.
class HeldLoader final : public FileTypeIconLoader {
 public:
  struct Request {
    std::u16string path;
    FileIconSize size;
    Completion completion;
  };

  void Load(const base::FilePath& path, FileIconSize size, Completion completion) override {
    requests->push_back({path.value(), size, std::move(completion)});
  }

  // Points at the fixture's requests_ and must be set before the first Load. Keeping the requests
  // outside the loader lets them survive the cache, which owns the loader.
  std::vector<Request>* requests;
};

class FileIconCacheTest : public ::testing::Test {
 protected:
  FileIconCacheTest() {
    handle_.Install(runner_);
    auto loader = std::make_unique<HeldLoader>();
    loader->requests = &requests_;
    cache_ = std::make_unique<FileIconCache>(std::move(loader));
  }
  ~FileIconCacheTest() override {
    // The cache goes before the parked completions, and leftover tasks run while the runner is
    // still installed.
    cache_.reset();
    requests_.clear();
    runner_->RunUntilIdle();
    handle_.Remove();
  }

  // Starts a load (through `cache`, else the fixture's) whose requester appends what it got
  // ("img" or "null") to answers_.
  void Ask(const char* path, FileIconSize size, FileIconCache* cache = nullptr) {
    (cache != nullptr ? cache : cache_.get())
        ->Load(base::FilePath::FromUtf8Text(path), size,
               base::BindOnce(
                   [](std::vector<std::string>* answers, FileIconImage* image) {
                     answers->push_back(image != nullptr ? "img" : "null");
                   },
                   &answers_),
               &tracker_);
  }
  void Complete(size_t index, bool with_image, std::u16string group) {
    std::unique_ptr<FileIconImage> image;
    if (with_image) image = std::make_unique<TestIcon>(&alive_icons_);
    // The index counts the loads parked since the test began, from 0. A completion is used up by
    // running it, so an index is completed once.
    requests_.at(index).completion.RunOnce(std::move(image), std::move(group));
  }
  FileIconImage* Lookup(const char* path, FileIconSize size) {
    return cache_->Lookup(base::FilePath::FromUtf8Text(path), size);
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  base::TaskCancelRegistry tracker_;
  std::vector<HeldLoader::Request> requests_;
  std::vector<std::string> answers_;
  int alive_icons_ = 0;
  std::unique_ptr<FileIconCache> cache_;
};

TEST_F(FileIconCacheTest, FilesOfOneGroupShareTheImageOnceEachPathHasLoaded) {
  Ask("/docs/a.txt", kFileIconSmall);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].path, u"/docs/a.txt");
  EXPECT_EQ(requests_[0].size, kFileIconSmall);
  EXPECT_EQ(Lookup("/docs/a.txt", kFileIconSmall), nullptr);
  Complete(0, true, u".txt");
  EXPECT_EQ(answers_, std::vector<std::string>{"img"});
  FileIconImage* icon = Lookup("/docs/a.txt", kFileIconSmall);
  ASSERT_NE(icon, nullptr);
  // The load filled only the entry for ".txt" and size 0; size 1 finds the group but no image.
  EXPECT_EQ(Lookup("/docs/a.txt", kFileIconNormal), nullptr) << "sizes are kept apart";
  EXPECT_EQ(Lookup("/docs/A.txt", kFileIconSmall), nullptr) << "paths match case-sensitively";

  // The second file of the group misses until its own load has told the cache its group.
  EXPECT_EQ(Lookup("/docs/b.txt", kFileIconSmall), nullptr);
  Ask("/docs/b.txt", kFileIconSmall);
  Complete(1, true, u".txt");
  EXPECT_NE(Lookup("/docs/b.txt", kFileIconSmall), nullptr);
  EXPECT_EQ(Lookup("/docs/a.txt", kFileIconSmall), Lookup("/docs/b.txt", kFileIconSmall))
      << "one entry per group and size";
  // Two icons were made, one per load. The second took the place of the first under ".txt" and
  // size 0, which brought the count from 2 back to 1.
  EXPECT_EQ(alive_icons_, 1) << "the replaced image is freed";
}

TEST_F(FileIconCacheTest, AFailedLoadAnswersNullErasesTheEntryAndStillRecordsTheGroup) {
  Ask("/docs/a.txt", kFileIconNormal);
  Complete(0, true, u".txt");
  ASSERT_NE(Lookup("/docs/a.txt", kFileIconNormal), nullptr);

  Ask("/docs/c.txt", kFileIconNormal);
  // The failure of c.txt erases the entry for ".txt" and size 1, the very one that a.txt had
  // filled.
  Complete(1, false, u".txt");
  EXPECT_EQ(answers_, (std::vector<std::string>{"img", "null"}));
  EXPECT_EQ(Lookup("/docs/a.txt", kFileIconNormal), nullptr) << "the group's image is gone";
  EXPECT_EQ(alive_icons_, 0);

  // The failed path knows its group now: a later success through another path serves it too.
  Ask("/docs/a.txt", kFileIconNormal);
  Complete(2, true, u".txt");
  EXPECT_NE(Lookup("/docs/c.txt", kFileIconNormal), nullptr);
}

TEST_F(FileIconCacheTest, ACancelledRequestIsNotAnsweredButTheCacheIsUpdated) {
  Ask("/docs/a.txt", kFileIconSmall);
  // The cancel falls between the start of the load and its completion, the gap that the wrapped
  // requester checks for.
  tracker_.CancelEverything();
  Complete(0, true, u".txt");
  EXPECT_TRUE(answers_.empty());
  EXPECT_NE(Lookup("/docs/a.txt", kFileIconSmall), nullptr);
}

TEST_F(FileIconCacheTest, CompletionsAfterTheCacheIsGoneDoNothing) {
  Ask("/docs/a.txt", kFileIconSmall);
  cache_.reset();
  // The completion still sits in requests_, but its weak link is dead, so neither the requester
  // nor the store step runs.
  Complete(0, true, u".txt");
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(alive_icons_, 0) << "the image handed to the dead cache is freed with the call";
}

TEST_F(FileIconCacheTest, TheStandInLoaderCompletesLaterWithTheExtensionAndNoImage) {
  FileIconCache cache(MakeStandInFileTypeIconLoader());
  Ask("/docs/a.txt", kFileIconSmall, &cache);
  EXPECT_TRUE(answers_.empty()) << "never inside Load";
  runner_->RunUntilIdle();
  EXPECT_EQ(answers_, std::vector<std::string>{"null"});
  // The path has its group by now, but no image was stored, so the second step of Lookup misses.
  EXPECT_EQ(cache.Lookup(base::FilePath::FromUtf8Text("/docs/a.txt"), kFileIconSmall), nullptr);
}

}  // namespace
}  // namespace app
