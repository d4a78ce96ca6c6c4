// Requests for the fixed hosts: which addresses they take, which path the query names, and what
// is served from the root (and what is refused because it lies outside).

#include "app/api/network/fixed_host_request_handler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/api/network/fixed_host_request_job.h"
#include "app/host/archive_file_access.h"
#include "app/host/test/archive_writer.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/loop_thread.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/url_request.h"

namespace app {
namespace {

using runtime_base::FetchResult;
using runtime_base::ParsedUrl;

// The jobs are made but never started, so the table needs no files on disk; it checks which
// handler takes a host and which path text the job is given.
TEST(FixedHostRequestHandlerTest, HostsAndPathsTable) {
  struct Case {
    const char* url;
    bool application;  // taken by the application's handler
    bool native;       // taken by the runtime's handler
    // nullptr: no job may be made at all. An empty string is different: the host matches, a job is
    // made, and its path is empty.
    const char* path;
  } cases[] = {
      {"http://kiln-files/?src=a.txt", true, false, "a.txt"},
      {"http://KILN-FILES/?src=a.txt", true, false, "a.txt"},
      {"https://kiln-files:8443/x?src=a.txt", true, false, "a.txt"},
      {"http://kiln-filesx/?src=a.txt", false, false, nullptr},  // longer
      {"http://kiln-file/?src=a.txt", false, false, nullptr},    // a prefix
      {"http://sub.kiln-files/?src=a.txt", false, false, nullptr},
      {"http://kiln-res/?src=r.png", false, true, "r.png"},
      {"http://kiln-re/?src=r.png", false, false, nullptr},
      {"http://kiln-files/?src=first&src=second", true, false, "second"},
      {"http://kiln-files/?other=x", true, false, ""},
      {"http://kiln-files/", true, false, ""},
      {"http://kiln-files/?other=x#part", true, false, "#part"},
      {"http://kiln-files/?src=a.txt#", true, false, "a.txt#"},
      {"http://kiln-files/?src=a.txt#top", true, false, "a.txt#top"},
      {"http://kiln-files/?src=dir%2Fmy%20file%2B1%23x.txt", true, false, "dir/my file+1#x.txt"},
      {"http://kiln-files/?src=bad%00%0Aname", true, false, "bad%00%0Aname"},
      {"http://kiln-files/?srcs=a&xsrc=b&src", true, false, ""},
  };
  base::LoopThread files("KilnFixedHostTest");
  ASSERT_TRUE(files.Launch());
  runtime_base::RequestContext context;
  context.set_file_task_runner(files.Runner());
  FixedHostRequestHandler application;
  NativeFixedHostRequestHandler native;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.url);
    ParsedUrl url(test.url);
    ASSERT_TRUE(url.is_valid());
    EXPECT_EQ(application.Handles(url), test.application);
    EXPECT_EQ(native.Handles(url), test.native);
    runtime_base::UrlRequest request(&context, url, nullptr);
    // Rows that neither handler takes are given to the native one, so ForwardCreateJob has to
    // check the host by itself and return null.
    FixedHostHandlerBase* taker =
        test.application ? static_cast<FixedHostHandlerBase*>(&application) : &native;
    std::unique_ptr<runtime_base::RequestJob> job = taker->ForwardCreateJob(&request, url);
    if (test.path == nullptr) {
      EXPECT_EQ(job, nullptr);
      continue;
    }
    ASSERT_NE(job, nullptr);
    // path() still carries the fragment here; the job strips it when it starts. For
    // "?other=x#part" the path is "#part", which Start cuts down to an empty path.
    EXPECT_EQ(static_cast<FixedHostRequestJob*>(job.get())->path(), test.path);
  }
  // A context without a file runner gets no job.
  runtime_base::RequestContext bare;
  runtime_base::UrlRequest request(&bare, ParsedUrl("http://kiln-files/?src=a"), nullptr);
  EXPECT_EQ(application.ForwardCreateJob(&request, request.url()), nullptr);
  files.Shutdown();
}

TEST(FixedHostRequestHandlerTest, InstancesAreMadeOnce) {
  FixedHostRequestHandler* first = FixedHostRequestHandler::Instance();
  EXPECT_EQ(FixedHostRequestHandler::Instance(), first);
  EXPECT_NE(static_cast<void*>(NativeFixedHostRequestHandler::Instance()),
            static_cast<void*>(first));
}

// Serves a real folder tree: the root is base_/app, and the files that must stay out of reach lie
// directly in base_. The handler is the process-wide instance, so the root and the registration
// set here have to be undone in TearDown.
class FixedHostServingTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
    // real folder name.
    char pattern[] = "/tmp/kiln-fixed-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    root_ = base_ + "/app";
    mkdir(root_.c_str(), 0700);
    mkdir((root_ + "/sub").c_str(), 0700);
    Write("app/index.html", "<p>hello</p>");
    Write("app/sub/data.txt", "data");
    Write("outside.txt", "secret");
    // Its full path begins with the same characters as the root, so a prefix comparison without a
    // closing slash would take it for inside.
    Write("app-sibling.txt", "sibling");
    ASSERT_EQ(symlink((base_ + "/outside.txt").c_str(), (root_ + "/link-out.txt").c_str()), 0);
    ASSERT_EQ(symlink((root_ + "/sub/data.txt").c_str(), (root_ + "/link-in.txt").c_str()), 0);
    // Points at the root's parent, so a path through it can leave the root (up/outside.txt) or
    // come back in (up/app/index.html).
    ASSERT_EQ(symlink(base_.c_str(), (root_ + "/up").c_str()), 0);
    // One archive serves two tests: as a file in the root whose entries can be reached, and as a
    // root of its own.
    test::ArchiveWriter writer;
    writer.AddFile("ui/page.html", "<h1>packed</h1>");
    Write("app/res.kiln", writer.Bytes());
    ASSERT_TRUE(files_.Launch());
    net_.RunOn([this] { net_.context()->set_file_task_runner(files_.Runner()); });
    handler_ = FixedHostRequestHandler::Instance();
    handler_->SetServedRoot(base::ConvertUtf8ToWide(root_));
    runtime_base::RegisterRequestHandler(handler_);
  }
  void TearDown() override {
    // Unregistering comes first, so no new request reaches the handler while its root and the
    // files are taken away.
    runtime_base::UnregisterRequestHandler(handler_);
    handler_->SetServedRoot(u"");
    net_.RunOn([] { DropThreadArchiveCache(); });
    files_.Shutdown();
    std::string command = "rm -rf '" + base_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& bytes) {
    base::WriteWholeFile(base::FilePath::FromUtf8Text(base_ + "/" + name), bytes.data(),
                         static_cast<int>(bytes.size()));
  }

  std::string base_;
  std::string root_;
  FixedHostRequestHandler* handler_ = nullptr;
  // Declared before net_, so it is destroyed after it.
  base::LoopThread files_{"KilnFixedHostFiles"};
  runtime_base::NetworkTestThread net_;
};

TEST_F(FixedHostServingTest, ServesInsideTheRootAndNothingOutside) {
  struct Case {
    // Put into the address as it stands, so a row writes its own escapes. "%2E%2E%2Foutside.txt"
    // decodes to "../outside.txt" and must fail like the plain form.
    std::string src;
    int error;
    const char* body;
  } cases[] = {
      {"index.html", runtime_base::kNetOk, "<p>hello</p>"},
      {"sub%2Fdata.txt", runtime_base::kNetOk, "data"},
      {"sub/data.txt#frag", runtime_base::kNetOk, "data"},  // '#' starts the address's fragment
      {"sub/../index.html", runtime_base::kNetOk, "<p>hello</p>"},
      {root_ + "/index.html", runtime_base::kNetOk, "<p>hello</p>"},
      {"link-in.txt", runtime_base::kNetOk, "data"},
      {"res.kiln/ui/page.html", runtime_base::kNetOk, "<h1>packed</h1>"},
      // Everything below leaves the root or names nothing: "not found".
      {"../outside.txt", runtime_base::kNetFileNotFound, ""},
      {"sub/../../outside.txt", runtime_base::kNetFileNotFound, ""},
      {"%2E%2E%2Foutside.txt", runtime_base::kNetFileNotFound, ""},
      {base_ + "/outside.txt", runtime_base::kNetFileNotFound, ""},
      {"/etc/passwd", runtime_base::kNetFileNotFound, ""},
      {"../app-sibling.txt", runtime_base::kNetFileNotFound, ""},
      {"link-out.txt", runtime_base::kNetFileNotFound, ""},
      {"up/outside.txt", runtime_base::kNetFileNotFound, ""},
      {"up/app/index.html", runtime_base::kNetOk, "<p>hello</p>"},  // back inside
      {"res.kiln/../../outside.txt", runtime_base::kNetFileNotFound, ""},
      {"res.kiln/missing.html", runtime_base::kNetFileNotFound, ""},
      {"missing.txt", runtime_base::kNetFileNotFound, ""},
      {"missing/deeper.txt", runtime_base::kNetFileNotFound, ""},
      {"sub", runtime_base::kNetFileNotFound, ""},
      {"", runtime_base::kNetFileNotFound, ""},
  };
  // Some refusals come after the path check: "sub" and the empty src resolve to folders inside the
  // root, and res.kiln/missing.html to an entry path. Those fail when the job tries to serve them,
  // with the same error as a path outside.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.src);
    FetchResult result = net_.Fetch("http://kiln-files/?src=" + test.src);
    EXPECT_EQ(result.error, test.error);
    EXPECT_EQ(result.body, test.body);
  }
  FetchResult page = net_.Fetch("http://kiln-files/?src=index.html");
  EXPECT_EQ(page.headers.MimeType(), "text/html");
}

// ResolveServedPath gives up on an empty root before it touches the disk; a root that does not
// exist fails in realpath.
TEST_F(FixedHostServingTest, WithoutARootNothingIsServed) {
  handler_->SetServedRoot(u"");
  EXPECT_EQ(net_.Fetch("http://kiln-files/?src=index.html").error, runtime_base::kNetFileNotFound);
  handler_->SetServedRoot(base::ConvertUtf8ToWide(base_ + "/no-such-folder"));
  EXPECT_EQ(net_.Fetch("http://kiln-files/?src=index.html").error, runtime_base::kNetFileNotFound);
}

TEST_F(FixedHostServingTest, AnArchiveRootServesItsEntries) {
  // The root is now a regular file. ui/page.html does not exist on disk below it, so the longest
  // existing part is the archive itself, which equals the root and counts as inside; the entry
  // name is then added back.
  handler_->SetServedRoot(base::ConvertUtf8ToWide(root_ + "/res.kiln"));
  FetchResult entry = net_.Fetch("http://kiln-files/?src=ui/page.html");
  EXPECT_EQ(entry.error, runtime_base::kNetOk);
  EXPECT_EQ(entry.body, "<h1>packed</h1>");
  // app/index.html exists, but beside the archive. The ".." is applied to the text first, which
  // removes res.kiln and leaves a path outside the root.
  EXPECT_EQ(net_.Fetch("http://kiln-files/?src=../index.html").error,
            runtime_base::kNetFileNotFound);
  // "ui/.." cancels out and the second ".." removes res.kiln, so this ends at the same file.
  EXPECT_EQ(net_.Fetch("http://kiln-files/?src=ui/../../index.html").error,
            runtime_base::kNetFileNotFound);
}

}  // namespace
}  // namespace app
