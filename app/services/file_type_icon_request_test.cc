#include "app/services/file_type_icon_request.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <utility>

#include "app/host/file_icon_cache.h"
#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "runtime_base/threads/host_threads.h"
#include "win/shell/file_info.h"

namespace app {
namespace {

TEST(FileTypeIconRequestTest, IconGroups) {
  struct Case {
    const char16_t* path;
    const char16_t* group;
  } cases[] = {
      {u"/home/a/notes.txt", u".txt"},
      {u"/srv/other/readme.txt", u".txt"},  // one ordinary type, one group
      {u"/opt/app/run.exe", u"/opt/app/run.exe"},
      {u"/opt/other/run.exe", u"/opt/other/run.exe"},  // self-describing: their own group
      {u"/opt/app/App.ICO", u"/opt/app/App.ICO"},
      {u"/desk/link.lnk", u"/desk/link.lnk"},
      {u"/home/a/Makefile", u""},  // no extension, empty group
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.path, test.path + std::char_traits<char16_t>::length(test.path)));
    EXPECT_EQ(IconGroupForPath(test.path), test.group);
  }
}

// A result as the asking thread saw it.
struct Answer {
  bool has_image = false;
  int32_t width = 0;
  std::u16string group;
  std::thread::id asked_on;
  std::thread::id completed_on;
};

class FileTypeIconLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    win::TakeShellFileInfoCalls();
    ASSERT_TRUE(service_.Launch());
    ASSERT_TRUE(asking_.Launch());
    runtime_base::RegisterHostThread(runtime_base::kHostThreadService, service_.Runner());
  }
  void TearDown() override {
    runtime_base::RegisterHostThread(runtime_base::kHostThreadService, nullptr);
    asking_.Shutdown();
    service_.Shutdown();
  }

  // Loads on the asking thread and waits for the one completion there.
  Answer Load(const char16_t* path, FileIconSize size) {
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    auto start = [](std::u16string path, FileIconSize size,
                    std::shared_ptr<std::promise<Answer>> promise) {
      auto loader = MakeFileTypeIconLoader();
      std::thread::id asked_on = std::this_thread::get_id();
      loader->Load(base::FilePath(path), size,
                   base::BindOnce(
                       [](std::shared_ptr<std::promise<Answer>> promise, std::thread::id asked_on,
                          std::unique_ptr<FileIconImage> image, std::u16string group) {
                         Answer seen;
                         seen.asked_on = asked_on;
                         auto* icon = static_cast<FileTypeIconImage*>(image.get());
                         seen.has_image = icon != nullptr;
                         seen.width = icon != nullptr ? icon->image().GetSize().width : 0;
                         seen.group = std::move(group);
                         seen.completed_on = std::this_thread::get_id();
                         promise->set_value(std::move(seen));
                       },
                       promise, asked_on));
    };
    asking_.Runner()->PostTask(KILN_FROM_HERE,
                               base::BindOnce(start, std::u16string(path), size, promise));
    Answer result = answer.get();
    EXPECT_EQ(result.completed_on, result.asked_on) << "completed on another thread";
    return result;
  }

  base::LoopThread service_{"IconService"};
  base::LoopThread asking_{"IconAsker"};
};

TEST_F(FileTypeIconLoadTest, SizesAskTheShellWithTheirFlags) {
  Answer small = Load(u"/home/a/notes.txt", kFileIconSmall);
  Answer normal = Load(u"/home/a/notes.txt", kFileIconNormal);
  EXPECT_TRUE(small.has_image);
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(small.group, u".txt");
  EXPECT_TRUE(normal.has_image);
  EXPECT_EQ(normal.width, 32);
  std::vector<win::ShellFileInfoCall> calls = win::TakeShellFileInfoCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].flags, 0x111u);
  EXPECT_EQ(calls[1].flags, 0x110u);
  EXPECT_EQ(calls[0].attributes, 128u);
  EXPECT_EQ(calls[0].path, u".txt");  // the group is what the shell is asked about
  EXPECT_NE(small.completed_on, std::this_thread::get_id());
}

TEST_F(FileTypeIconLoadTest, AFailedLookupStillCompletesOnceWithoutAnImage) {
  // The shell refuses paths of 260 units or more; the group of this one is that long.
  std::u16string long_extension = u"/a/b." + std::u16string(300, u'x');
  Answer failed = Load(long_extension.c_str(), kFileIconNormal);
  EXPECT_FALSE(failed.has_image);
  EXPECT_EQ(failed.group.size(), 301u);
  // An empty group goes to the shell unchanged.
  Answer empty = Load(u"/home/a/Makefile", kFileIconSmall);
  EXPECT_EQ(empty.group, u"");
  std::vector<win::ShellFileInfoCall> calls = win::TakeShellFileInfoCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].path, u"");
}

TEST_F(FileTypeIconLoadTest, WithoutAServiceThreadTheLoadFails) {
  runtime_base::RegisterHostThread(runtime_base::kHostThreadService, nullptr);
  Answer answer = Load(u"/home/a/photo.png", kFileIconSmall);
  EXPECT_FALSE(answer.has_image);
  EXPECT_EQ(answer.group, u".png");
  EXPECT_TRUE(win::TakeShellFileInfoCalls().empty());
}

}  // namespace
}  // namespace app
