/*
 * Drives FileOperationProxy against real temporary files, with the test thread as the caller's
 * sequence and a second thread as the runner. Each operation gets a callback that writes its
 * outcome into a Result and quits the current loop run, and WaitForReplies keeps running the loop
 * until that Result has counted enough replies. Two tests park the file thread on an event, so
 * that a proxy can be destroyed while its work is still queued. The tests then drain that thread
 * before they end or look at the descriptor.
 */
#include "base/files/file_operation_proxy.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/signal_event.h"

namespace base {
namespace {

struct Result {
  // Starts as a failure, so FileErrorNone can come only from a reply.
  FileError error = FileErrorGeneric;
  // No reply gives -2: ReadWork stores -1 when there is no file, and 0 means the end of the file.
  // A status reply leaves it alone.
  int bytes = -2;
  std::string data;
  FilePath path;
  int replies = 0;
};

class FileOperationProxyTest : public testing::Test {
 public:
  // Runs this thread's loop until `count` replies arrived.
  void WaitForReplies(Result* result, int count) {
    // A run ends on a reply for any Result, so the count is checked again after each one. A count
    // already reached runs no loop at all.
    while (result->replies < count) {
      LoopRun run;
      // Replaced on each pass, because the callback belongs to one run. Replies must therefore
      // arrive while this loop is running.
      quit_ = run.QuitCallback();
      run.Run();
    }
  }

  FileOperationProxy::StatusCallback Status(Result* result) {
    return BindOnce(
        [](FileOperationProxyTest* test, Result* result, FileError error) {
          result->error = error;
          ++result->replies;
          test->quit_.Run();
        },
        this, result);
  }
  FileOperationProxy::ReadCallback Read(Result* result) {
    return BindOnce(
        [](FileOperationProxyTest* test, Result* result, FileError error, const char* data,
           int bytes) {
          result->error = error;
          result->bytes = bytes;
          // The buffer dies with the record after the call, so the bytes are copied. The guard
          // also keeps -1 from becoming a huge size_t length.
          if (bytes > 0) result->data.assign(data, bytes);
          ++result->replies;
          test->quit_.Run();
        },
        this, result);
  }
  FileOperationProxy::TemporaryCallback Temporary(Result* result) {
    return BindOnce(
        [](FileOperationProxyTest* test, Result* result, FileError error, const FilePath& path) {
          result->error = error;
          result->path = path;
          ++result->replies;
          test->quit_.Run();
        },
        this, result);
  }

  // Waits until the file thread has run everything posted to it so far.
  void DrainFileThread() {
    SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
    file_thread_.runner()->PostTask(KILN_FROM_HERE,
                                    BindOnce([](SignalEvent* done) { done->Raise(); }, &done));
    done.WaitForever();
  }

  TaskLoop loop_{TaskLoop::kTypeDefault};
  ThreadWithLoop file_thread_;
  Callback<void()> quit_;
};

TEST_F(FileOperationProxyTest, OperationsOnATemporaryFile) {
  FileOperationProxy proxy(file_thread_.runner());
  Result created;
  // Read access has to be asked for: CreateTemporary itself adds only write access, and later
  // steps read.
  ASSERT_TRUE(proxy.CreateTemporary(FileFlagReadAccess, Temporary(&created)));
  WaitForReplies(&created, 1);
  ASSERT_EQ(created.error, FileErrorNone);
  ASSERT_FALSE(created.path.value().empty());
  EXPECT_TRUE(proxy.IsValid());

  struct Step {
    const char* name;
    bool (*start)(FileOperationProxyTest*, FileOperationProxy*, Result*);
    FileError error;
    int bytes;  // -2 when not a read
  };
  // The order matters, as each step works on what the one before left. Length 5 makes the read at
  // 0 give 5 bytes and the read at 5 give 0; after the close, the last read takes no file and gets
  // -1.
  const Step steps[] = {
      {"set length",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->SetLength(5, t->Status(r));
       },
       FileErrorNone, -2},
      {"read all",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->Read(0, t->Read(r));
       },
       FileErrorNone, 5},
      {"read at the end",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->Read(5, t->Read(r));
       },
       FileErrorNone, 0},
      {"flush",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->Flush(t->Status(r));
       },
       FileErrorNone, -2},
      {"set times",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->SetTimes(WallTime::Now(), WallTime::Now(), t->Status(r));
       },
       FileErrorNone, -2},
      {"close",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->Close(t->Status(r));
       },
       FileErrorNone, -2},
      {"read after close",
       [](FileOperationProxyTest* t, FileOperationProxy* p, Result* r) {
         return p->Read(0, t->Read(r));
       },
       FileErrorGeneric, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Result result;
    ASSERT_TRUE(step.start(this, &proxy, &result));
    // Not a race: the record takes the file before the start returns, and the reply that brings it
    // back needs this thread's loop.
    EXPECT_FALSE(proxy.IsValid());  // the file is away while the operation runs
    WaitForReplies(&result, 1);
    EXPECT_EQ(result.error, step.error);
    EXPECT_EQ(result.bytes, step.bytes);
  }
  EXPECT_FALSE(proxy.IsValid());
  DeletePath(created.path, false);
}

// A second operation started before the first's reply works on no file; the proxy keeps the file
// the first brought back.
TEST_F(FileOperationProxyTest, OverlappingOperations) {
  FileOperationProxy proxy(file_thread_.runner());
  Result created;
  proxy.CreateTemporary(FileFlagReadAccess, Temporary(&created));
  WaitForReplies(&created, 1);
  Result first;
  Result second;
  ASSERT_TRUE(proxy.Read(0, Read(&first)));
  ASSERT_TRUE(proxy.Read(0, Read(&second)));
  // If the first read's reply comes first, it ends a run while second.replies is still 0, and the
  // loop runs again. The next wait then returns at once.
  WaitForReplies(&second, 1);
  WaitForReplies(&first, 1);
  EXPECT_EQ(first.error, FileErrorNone);
  EXPECT_EQ(first.bytes, 0);
  EXPECT_EQ(second.error, FileErrorGeneric);
  EXPECT_TRUE(proxy.IsValid());
  DeletePath(created.path, false);
}

// Destroyed while an operation is in flight: the caller still hears back, the proxy is not touched
// and the file is closed by a task on the file thread.
TEST_F(FileOperationProxyTest, DestroyedWhileAnOperationIsInFlight) {
  FilePath path;
  ASSERT_TRUE(MakeTempFile(&path));
  auto proxy = std::make_unique<FileOperationProxy>(file_thread_.runner());
  proxy->SetFile(File(path, FileFlagOpenExisting | FileFlagReadAccess));
  ASSERT_TRUE(proxy->IsValid());

  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  // Holds the file thread, so the read below cannot start before the proxy is gone.
  file_thread_.runner()->PostTask(
      KILN_FROM_HERE, BindOnce([](SignalEvent* release) { release->WaitForever(); }, &release));
  Result result;
  ASSERT_TRUE(proxy->Read(0, Read(&result)));
  // The file is already in the read's record, so the destructor has none to close; it cuts the
  // weak link, and Finish then posts the close.
  proxy.reset();
  release.Raise();
  WaitForReplies(&result, 1);
  EXPECT_EQ(result.error, FileErrorNone);
  // Finish posts the close before the callback runs, so the drain's task is queued behind it.
  DrainFileThread();
  DeletePath(path, false);
}

TEST_F(FileOperationProxyTest, DestructionClosesTheFileOnTheRunner) {
  FilePath path;
  ASSERT_TRUE(MakeTempFile(&path));
  File file(path, FileFlagOpenExisting | FileFlagReadAccess);
  // Kept as a number because the File itself is moved into the proxy.
  const int descriptor = static_cast<int>(file.SystemHandle());
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  file_thread_.runner()->PostTask(
      KILN_FROM_HERE, BindOnce([](SignalEvent* release) { release->WaitForever(); }, &release));
  {
    FileOperationProxy proxy(file_thread_.runner());
    proxy.SetFile(std::move(file));
  }
  EXPECT_NE(fcntl(descriptor, F_GETFD), -1);  // still open: the runner is busy
  release.Raise();
  DrainFileThread();
  // Holds only while nothing else in the process opens a descriptor in between, since the system
  // may hand out the same number again.
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
  DeletePath(path, false);
}

}  // namespace
}  // namespace base
