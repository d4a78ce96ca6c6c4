// A file control's FileList in a running frame: the same object until the control's files
// change, and cloned (posted or structuredClone'd) as a new list of new files with the same
// names, types, sizes and bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class FileListFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    dir_ = ::testing::TempDir() + "file_list_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0700);
    ShowPage("<!doctype html><input id=a type=file multiple><input id=b type=file>"
             "<script>window.got = []; addEventListener('message', (e) => got.push(e.data));"
             "window.texts = (list) => Promise.all(Array.from(list, (f) => new Promise((done) => {"
             "  const r = new FileReader(); r.onload = () => done(r.result); r.readAsText(f); })))"
             "  .then((t) => { window.read = t.join('|'); });</script>");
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
  // Chooses `paths` for the control with id `id`, as the chooser's answer does.
  void Choose(const char* id, const std::vector<std::u16string>& paths) {
    v8::HandleScope handles(isolate());
    v8::Context::Scope enter(MainContextOf(frame_));
    v8::Local<v8::Value> value =
        FrameTest::Run(std::string("document.getElementById('") + id + "')");
    ASSERT_TRUE(!value.IsEmpty() && value->IsObject());
    auto* input = dynamic_cast<InputElement*>(NativeOfWrapper(value.As<v8::Object>()));
    ASSERT_NE(input, nullptr);
    auto* control = dynamic_cast<FileInputBehavior*>(input->behavior());
    ASSERT_NE(control, nullptr);
    std::vector<ChosenFileInfo> files;
    for (const std::u16string& path : paths) files.push_back(ChosenFileInfo::ForPath(path));
    control->FilesChosen(files);
  }
  // Reads the texts of the list `list` evaluates to into `read`.
  std::string TextsOf(const std::string& list) {
    Run("window.read = null; texts(" + list + ");");
    for (int i = 0; i < 20 && Run("read") == "null"; ++i) {
      runner_->RunUntilIdle();
      base::LoopRun run;
      run.StopWhenIdle();
      run.Run();
    }
    return Run("read");
  }

  std::string dir_;
  std::vector<std::string> written_;
};

// One list object per selection: the same one (and the same files) on every read, a new one after
// another selection, and a list set from script becomes the control's own.
TEST_F(FileListFrameTest, TheListIsTheSameObjectUntilTheFilesChange) {
  std::u16string one = Write("one.txt", "first");
  std::u16string two = Write("two.txt", "second!");
  Run("const a = document.getElementById('a'); window.empty = a.files;");
  EXPECT_EQ(Run("[a.files === empty, empty.length, empty instanceof FileList].join()"),
            "true,0,true");
  Choose("a", {one, two});
  EXPECT_EQ(Run("window.first = a.files;"
                "[first !== empty, first === a.files, first[0] === a.files.item(0),"
                " first[1] === a.files[1], first.length, first[2], first.item(2),"
                " [...first].map((f) => f.name).join('+')].join()"),
            "true,true,true,true,2,,,one.txt+two.txt");
  Choose("a", {two});
  EXPECT_EQ(Run("[a.files !== first, a.files.length, first.length].join()"), "true,1,2");
  // Setting: a FileList is taken as it is; other values leave the list.
  EXPECT_EQ(Run("const b = document.getElementById('b'); const before = b.files;"
                "b.files = null; b.files = {length: 1}; const kept = b.files === before;"
                "b.files = first;"
                "[kept, b.files === first, b.files[1] === first[1], b.files.length].join()"),
            "true,true,true,2");
  EXPECT_EQ(Run("typeof document.createElement('input').files + ' ' +"
                "(() => { try { new FileList(); return 'made'; } catch (e) { return e.name; } })()"),
            "object TypeError");
}

// A clone is a new FileList of new files carrying the same names, types, sizes and bytes; an empty
// list clones as an empty list.
TEST_F(FileListFrameTest, AClonedListHasNewFilesWithTheSameData) {
  std::u16string one = Write("one.txt", "first");
  std::u16string two = Write("pic.png", "png!");
  Choose("a", {one, two});
  Run("const a = document.getElementById('a');"
      "window.copy = structuredClone(a.files); postMessage({list: a.files}, '*');");
  runner_->RunUntilIdle();
  ASSERT_EQ(Run("got.length"), "1");
  for (const char* list : {"copy", "got[0].list"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(Run(std::string("{ const c = ") + list + ";" +
                  "[c instanceof FileList, c !== a.files, c[0] instanceof File,"
                  " c[0] !== a.files[0], c[0] === c.item(0), c.length,"
                  " Array.from(c, (f) => [f.name, f.type, f.size].join(':')).join('+')"
                  "].join() }"),
              "true,true,true,true,true,2,one.txt:text/plain:5+pic.png:image/png:4");
    EXPECT_EQ(TextsOf(list), "first|png!");
  }
  EXPECT_EQ(Run("{ const e = structuredClone(document.getElementById('b').files);"
                "[e instanceof FileList, e.length].join() }"),
            "true,0");
}

}  // namespace
}  // namespace engine
