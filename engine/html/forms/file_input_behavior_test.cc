/*
 * Drives file input controls through their behaviour and checks the value, change events, file
 * list, form data, saved state, shadow tree and chooser requests that result. Most tests share a
 * fixture whose recording chooser client only stores what it is asked, so a test answers by
 * calling FilesChosen on the stored reply, or skips the chooser and calls the behaviour's
 * FilesChosen. Change events collect in one log that TakeChanges empties, which makes each count
 * relative to the previous call. A second fixture builds a frame's document and counts the notices
 * its client receives. Chooser grants live in a singleton that outlasts a test, so the first
 * fixture clears them before and after.
 */
#include "engine/html/forms/file_input_behavior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_element_classes.h"
#include "engine/html/forms/test/form_test_support.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// File names and paths are UTF-16 standard strings, while the expectations are narrow literals, so
// the text goes through a RefString to reach the UTF-8 converter.
std::string Utf8Of16(const std::u16string& text) {
  return RefStringToUtf8(MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
}

// Records the requests the control makes of its page's chooser.
class RecordingChooserClient final : public FileChooserClient {
 public:
  void OpenFileChooser(Document&, const FileChooserRequest& request,
                       std::unique_ptr<FileChooserReply> reply) override {
    opened.push_back(request);
    // Storing a new reply destroys the one held before. A test that needs an earlier reply must
    // move it out before the next request.
    last_reply = std::move(reply);
  }
  void EnumerateDirectory(Document&, const FileChooserRequest& request,
                          std::unique_ptr<FileChooserReply> reply) override {
    enumerated.push_back(request);
    // Shares the slot with OpenFileChooser, so last_reply belongs to the latest request of either
    // kind.
    last_reply = std::move(reply);
  }
  std::vector<FileChooserRequest> opened;
  std::vector<FileChooserRequest> enumerated;
  std::unique_ptr<FileChooserReply> last_reply;
};

// The provider is a plain function pointer and its lambda can capture nothing, so it finds the
// fixture's client through this global. Setting it to null makes the document look as if its page
// had no chooser client.
RecordingChooserClient* g_chooser_client = nullptr;

class FileInputBehaviorTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_chooser_client = &client_;
    // The previous provider is kept so that TearDown can put it back, which leaves the installed
    // lookup as the test found it.
    previous_ = SetFileChooserClientProvider(
        [](Document&) -> FileChooserClient* { return g_chooser_client; });
    // A path granted by an earlier test would otherwise let a restore succeed here that should be
    // refused.
    ChooserGrants::Get().Clear();
  }
  void TearDown() override {
    SetFileChooserClientProvider(previous_);
    // client_ is a member of the fixture and dies with it, so the global must not keep pointing at
    // it.
    g_chooser_client = nullptr;
    ChooserGrants::Get().Clear();
    FormTest::TearDown();
  }
  // A connected file control recording its change events.
  InputElement* NewFileInput(FormAttributes attributes = {}) {
    // The type is set at creation and the other attributes follow, so changes to attributes such
    // as multiple reach a control that already has its file behaviour.
    InputElement* input = Append(Root(), NewInput({{"type", "file"}}));
    for (const auto& [name, value] : attributes) SetAttr(input, name, value);
    // Controls made here record into the same events_, so a test with several of them cannot tell
    // from the count alone which one fired.
    RecordEvents(input, &events_, {"change"});
    return input;
  }
  // The cast holds only while the element's type is file. After a type change the element has
  // another behaviour, and a pointer taken earlier no longer belongs to it.
  static FileInputBehavior* Files(InputElement* input) {
    return static_cast<FileInputBehavior*>(input->behavior());
  }
  std::vector<std::string> Names(InputElement* input) {
    std::vector<std::string> names;
    for (BlobFile* file : Files(input)->files()->files()) names.push_back(Utf8Of16(file->name()));
    return names;
  }
  // Reading also empties the log. A test that skips the call after one step would see that step's
  // events added to the next count.
  int TakeChanges() {
    int count = static_cast<int>(events_.size());
    events_.clear();
    return count;
  }

  RecordingChooserClient client_;
  FileChooserClientProvider previous_ = nullptr;
};

// The value names the first file alone, behind the fake prefix, while the tool tip lists the names
// of both, one per line. The two chosen paths use different separators, and both are cut down to
// their last component.
TEST_F(FileInputBehaviorTest, ValueToolTipAndValidation) {
  InputElement* input = NewFileInput({{"required", ""}});
  EXPECT_EQ(Utf8Of(input->behavior()->TypeName().string()), "file");
  // A control without files has a null value, which is a stronger expectation than an empty one.
  EXPECT_TRUE(input->Value().IsNull());
  EXPECT_EQ(Utf8Of(input->behavior()->DefaultToolTip()), "No file selected");
  EXPECT_TRUE(input->ValueMissing());
  EXPECT_EQ(Utf8Of(input->behavior()->ValueMissingMessage()), "A file must be chosen.");
  // Only the wording depends on multiple. The control still has no files at this point, so the
  // value is missing either way.
  SetAttr(input, "multiple", "");
  EXPECT_EQ(Utf8Of(input->behavior()->ValueMissingMessage()), "At least one file must be chosen.");

  Files(input)->FilesChosen(
      {ChosenFileInfo::ForPath(u"C:\\docs\\a.txt"), ChosenFileInfo::ForPath(u"/tmp/b.txt")});
  EXPECT_EQ(Utf8Of(input->Value()), "C:\\fakepath\\a.txt");
  EXPECT_EQ(Utf8Of(input->behavior()->DefaultToolTip()), "a.txt\nb.txt");
  EXPECT_FALSE(input->ValueMissing());

  // Script may only empty the value.
  input->SetValueFromScript(Str("C:\\other.txt"), &errors_);
  EXPECT_EQ(errors_.code(), 9);
  errors_.Clear();
  // The refused value must leave the list alone, so both chosen files are still there.
  EXPECT_EQ(Files(input)->files()->length(), 2u);
  input->SetValueFromScript(Str(""), &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(Files(input)->files()->length(), 0u);
  EXPECT_TRUE(input->Value().IsNull());
}

TEST_F(FileInputBehaviorTest, ChangeEventsOnlyForOtherFiles) {
  InputElement* input = NewFileInput();
  // The cases run in order on one control, and each is compared with the list the previous one
  // left. Files are told apart by path: the third case changes only the display name and fires
  // nothing, while the fourth keeps the name a.txt but moves from /d to /e and fires once.
  struct Case {
    std::vector<ChosenFileInfo> files;
    int changes;
  } cases[] = {
      {{ChosenFileInfo::ForPath(u"/d/a.txt")}, 1},
      {{ChosenFileInfo::ForPath(u"/d/a.txt")}, 0},                // the same file again
      {{ChosenFileInfo::ForPath(u"/d/a.txt", u"shown.txt")}, 0},  // same path, other name
      {{ChosenFileInfo::ForPath(u"/e/a.txt")}, 1},                // same name, other path
      {{ChosenFileInfo::ForPath(u"/e/a.txt"), ChosenFileInfo::ForPath(u"/e/b.txt")}, 1},
      {{}, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    Files(input)->FilesChosen(c.files);
    EXPECT_EQ(TakeChanges(), c.changes);
  }
}

TEST_F(FileInputBehaviorTest, DirectoryModeRelativePaths) {
  // Relative paths start at the parent of the shared directory and use forward slashes. In the
  // first case C:\d\sub\x.txt and C:\d\y.txt share C:\d, whose parent is C:\, so the results are
  // d/sub/x.txt and d/y.txt. Passing the rules explicitly lets Windows and POSIX paths be checked
  // on one host.
  struct Case {
    base::PathRules rules;
    std::vector<std::u16string> paths;
    std::vector<std::string> relative;
  } cases[] = {
      {base::PathRules::kWindows,
       {u"C:\\d\\sub\\x.txt", u"C:\\d\\y.txt"},
       {"d/sub/x.txt", "d/y.txt"}},
      {base::PathRules::kPosix, {u"/home/u/d/x", u"/home/u/d/s/y"}, {"d/x", "d/s/y"}},
      {base::PathRules::kPosix, {u"/home/u/d/x"}, {"d/x"}},
      // Paths on two drives share no directory: the walk ends at the drive's root, and each
      // relative path is the whole path.
      {base::PathRules::kWindows, {u"D:\\a.txt", u"C:\\b\\c.txt"}, {"D:/a.txt", "C:/b/c.txt"}},
      // Files of the root directory itself: there is no level above it.
      {base::PathRules::kPosix, {u"/a", u"/b/c"}, {"a", "b/c"}},
      {base::PathRules::kWindows, {u"C:\\a", u"C:\\b"}, {"a", "b"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    std::vector<ChosenFileInfo> records;
    for (const std::u16string& path : c.paths) records.push_back(ChosenFileInfo::ForPath(path));
    FileList* list = FileInputBehavior::CreateFileList(records, /*directory=*/true, c.rules);
    // Stops the test on a wrong count, since the loop below indexes the expected paths by position
    // in the list.
    ASSERT_EQ(list->length(), c.relative.size());
    for (uint32_t i = 0; i < list->length(); ++i) {
      EXPECT_EQ(Utf8Of16(list->item(i)->relative_path()), c.relative[i]);
      EXPECT_TRUE(list->item(i)->has_backing_file());
      // Only the relative path is rewritten with forward slashes. The file's own path stays
      // exactly as the record gave it.
      EXPECT_EQ(list->item(i)->path(), c.paths[i]);
    }
  }
}

TEST_F(FileInputBehaviorTest, DropsAndPathLists) {
  InputElement* single = NewFileInput();
  // A drop without paths is not accepted.
  EXPECT_FALSE(Files(single)->AcceptDroppedFiles({}));
  // Without multiple, only the first of the three paths is kept, yet the drop still counts as
  // accepted.
  EXPECT_TRUE(Files(single)->AcceptDroppedFiles({{u"/a", u"/b", u"/c"}, "drop-1"}));
  EXPECT_EQ(Names(single), (std::vector<std::string>{"a"}));
  EXPECT_EQ(Files(single)->dropped_file_system_id(), "drop-1");

  InputElement* multiple = NewFileInput({{"multiple", ""}});
  EXPECT_TRUE(Files(multiple)->AcceptDroppedFiles({{u"/a", u"/b", u"/c"}, "drop-2"}));
  EXPECT_EQ(Names(multiple), (std::vector<std::string>{"a", "b", "c"}));

  // In directory mode a dropped folder is listed through the chooser client.
  InputElement* folder = NewFileInput({{"directory", ""}, {"accept", "image/png, .TXT,, x"}});
  // Accepted as soon as the listing is requested. The files themselves arrive later, through the
  // reply.
  EXPECT_TRUE(Files(folder)->AcceptDroppedFiles({{u"/pics", u"/other"}, "drop-3"}));
  // The id drop-3 is not kept when the drop turns into a folder listing.
  EXPECT_TRUE(Files(folder)->dropped_file_system_id().empty());
  ASSERT_EQ(client_.enumerated.size(), 1u);
  // A reference into the client's vector, valid only until another directory request is recorded.
  const FileChooserRequest& request = client_.enumerated[0];
  // The control has no multiple attribute. Directory mode alone makes the request ask for several
  // files.
  EXPECT_TRUE(request.directory && request.multiple);
  // Only the first dropped path is listed; /other is ignored.
  EXPECT_EQ(request.selected_paths, (std::vector<std::u16string>{u"/pics"}));
  EXPECT_EQ(request.accepted_mime_types, (std::vector<std::u16string>{u"image/png"}));
  // The accept list is split at commas and trimmed. Its item .TXT comes out in lower case, while
  // the empty item and x, which has neither a slash nor a leading dot, are dropped from both
  // lists.
  EXPECT_EQ(request.accepted_extensions, (std::vector<std::u16string>{u".txt"}));
  client_.last_reply->FilesChosen(
      {ChosenFileInfo::ForPath(u"/pics/a.png"), ChosenFileInfo::ForPath(u"/pics/b/c.png")});
  ASSERT_EQ(Files(folder)->files()->length(), 2u);
  // Both files lie under /pics, whose parent is the root, so the relative path begins with pics.
  EXPECT_EQ(Utf8Of16(Files(folder)->files()->item(1)->relative_path()), "pics/b/c.png");
}

TEST_F(FileInputBehaviorTest, FormDataSubmitsAnEmptyFileWithoutFiles) {
  InputElement* input = NewFileInput({{"name", "upload"}});
  FormData empty;
  input->behavior()->AddToFormData(empty);
  // A control without files still submits one entry under its name, holding a file with no name
  // and no path.
  ASSERT_EQ(empty.entries().size(), 1u);
  EXPECT_EQ(Utf8Of(empty.entries()[0].name), "upload");
  ASSERT_NE(empty.entries()[0].file, nullptr);
  EXPECT_TRUE(empty.entries()[0].file->name().empty());
  EXPECT_TRUE(empty.entries()[0].file->path().empty());

  Files(input)->FilesChosen({ChosenFileInfo::ForPath(u"/a"), ChosenFileInfo::ForPath(u"/b")});
  FormData two;
  input->behavior()->AddToFormData(two);
  // One entry for each file, in list order.
  ASSERT_EQ(two.entries().size(), 2u);
  EXPECT_EQ(Utf8Of16(two.entries()[1].file->path()), "/b");
}

TEST_F(FileInputBehaviorTest, RestoredStateBringsBackOnlyGrantedPaths) {
  InputElement* input = NewFileInput();
  // With no files there is nothing to save, so the state is marked to be skipped.
  EXPECT_EQ(input->behavior()->SaveState().type(), SavedControlState::Type::kSkip);
  // Choosing the file is also what grants its path. SetUp cleared the grants, so this is the one
  // path the cases below can restore.
  Files(input)->FilesChosen({ChosenFileInfo::ForPath(u"/granted/a.txt", u"a.txt")});
  SavedControlState saved = input->behavior()->SaveState();
  // Each file is saved as two strings, its path and then its name, so one file gives two values.
  ASSERT_EQ(saved.value_count(), 2u);
  EXPECT_EQ(Utf8Of(saved.values()[0]), "/granted/a.txt");
  EXPECT_EQ(Utf8Of(saved.values()[1]), "a.txt");

  InputElement* restored = NewFileInput();
  // In the second case the ungranted pair is skipped without spoiling the pair after it, and the
  // blank saved name falls back to a.txt, the last part of the path. In the third the saved name
  // wins over the path's.
  struct Case {
    std::vector<const char*> values;
    std::vector<std::string> names;
  } cases[] = {
      // An odd number of strings is ignored whole.
      {{"/granted/a.txt", "a.txt", "/granted/a.txt"}, {}},
      // A path the user never gave a page is not restored.
      {{"/etc/secret", "secret", "/granted/a.txt", ""}, {"a.txt"}},
      {{"/granted/a.txt", "renamed.txt"}, {"renamed.txt"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    SavedControlState state;
    for (const char* value : c.values) state.Append(Str(value));
    // Empties the control first, so files restored by one case cannot be mistaken for the next
    // one's result. It takes an empty list, because SetFiles ignores a null one.
    Files(restored)->SetFiles(MakeGarbageCollected<FileList>());
    restored->behavior()->RestoreState(state);
    EXPECT_EQ(Names(restored), c.names);
  }

  // The count is bounded.
  SavedControlState many;
  // Appends 1029 pairs of one granted path. Repeats are not merged, so the limit alone brings the
  // result down to 1024.
  for (uint32_t i = 0; i < kMaxRestoredFiles + 5; ++i) {
    many.Append(Str("/granted/a.txt"));
    many.Append(Str("a.txt"));
  }
  EXPECT_EQ(FileInputBehavior::FilesFromControlState(many).size(), kMaxRestoredFiles);
}

// A saved state kept with a history entry comes from outside the page: the files it references
// are only those that restoring it would bring back, the paths the user gave a page.
TEST_F(FileInputBehaviorTest, AStateReferencesOnlyTheFilesARestoreWouldBringBack) {
  InstallFormElementClasses();
  InputElement* input = NewFileInput();
  // Grants /granted/a.txt. Without this the expected list of paths would be empty.
  Files(input)->FilesChosen({ChosenFileInfo::ForPath(u"/granted/a.txt", u"a.txt")});
  // Two file states of one control: a granted and an ungranted pair, then an odd count.
  FormStateVector vector = {FormStateSignature()};
  // Each state gives a name, a type and a count, followed by that many strings. The first has 4
  // strings, two pairs, of which only the second pair's path is granted; the other has 3, which
  // cannot form pairs.
  for (const char* text :
       {"k", "2", "up", "file", "4", "/etc/secret", "s", "/granted/a.txt", "a.txt", "up", "file",
        "3", "/granted/a.txt", "a.txt", "/granted/a.txt"}) {
    vector.push_back(Str(text));
  }
  std::vector<std::string> paths;
  for (const RefString& path : FormStateController::GetReferencedFilePaths(vector)) {
    paths.push_back(Utf8Of(path));
  }
  // The second state has an odd number of strings, which restores nothing.
  EXPECT_EQ(paths, std::vector<std::string>{"/granted/a.txt"});
}

TEST_F(FileInputBehaviorTest, ActivationOpensTheChooserDuringAUserGesture) {
  InputElement* input =
      NewFileInput({{"multiple", ""}, {"accept", "text/plain,.md"}, {"capture", ""}});
  // Gives the control a current file, which the request must pass on as its selected path.
  Files(input)->FilesChosen({ChosenFileInfo::ForPath(u"/x/one.md")});
  // Makes a new event for each call, so the handled flag it returns can only come from that
  // activation.
  auto activate = [&]() {
    Event* event = Event::CreateWithCurrentTime(Str("DOMActivate"), true, false);
    input->behavior()->OnActivate(event);
    return event->HasFlag(kEventDefaultHandled);
  };
  // Without a user gesture nothing happens.
  EXPECT_FALSE(activate());
  EXPECT_TRUE(client_.opened.empty());
  {
    // The token counts only while this scope lives, so the activations that are expected to work
    // stay inside the block.
    GestureTokenScope gesture(UserGestureToken::Create());
    EXPECT_TRUE(activate());
    ASSERT_EQ(client_.opened.size(), 1u);
    const FileChooserRequest& request = client_.opened[0];
    EXPECT_TRUE(request.multiple);
    EXPECT_FALSE(request.directory);
    EXPECT_EQ(request.accepted_mime_types, (std::vector<std::u16string>{u"text/plain"}));
    EXPECT_EQ(request.accepted_extensions, (std::vector<std::u16string>{u".md"}));
    EXPECT_EQ(request.selected_paths, (std::vector<std::u16string>{u"/x/one.md"}));

    // A disabled control does nothing; without a chooser client the event is still handled.
    SetAttr(input, "disabled", "");
    EXPECT_FALSE(activate());
    RemoveAttr(input, "disabled");
    // Nothing has to set this back, since TearDown clears the global anyway. The count of opened
    // requests staying at 1 shows that no client was reached.
    g_chooser_client = nullptr;
    EXPECT_TRUE(activate());
    EXPECT_EQ(client_.opened.size(), 1u);
  }
}

TEST_F(FileInputBehaviorTest, AClickOnTheControlActivatesItAndOpensTheChooser) {
  InputElement* input = Append(Root(), NewFileInput());
  GestureTokenScope gesture(UserGestureToken::Create());
  // Goes through event dispatch instead of calling OnActivate, so it also covers the step from a
  // click to the control's activation. The gesture scope above has to be alive while the click is
  // dispatched.
  DispatchSimulatedClick(input, nullptr, SimulatedClickEvents::kClickOnly,
                         SimulatedClickCreation::kFromUserAgent);
  EXPECT_EQ(client_.opened.size(), 1u);
}

TEST_F(FileInputBehaviorTest, ChooserReplyOutlivingItsControlIsDropped) {
  // Hands the reply over to the caller, so a later request cannot destroy it. The gesture ends
  // when the lambda returns, so the answers below arrive outside any user gesture.
  auto open_chooser = [&](InputElement* input) {
    GestureTokenScope gesture(UserGestureToken::Create());
    Event* event = Event::CreateWithCurrentTime(Str("DOMActivate"), true, false);
    input->behavior()->OnActivate(event);
    EXPECT_NE(client_.last_reply, nullptr);
    return std::move(client_.last_reply);
  };
  const std::vector<ChosenFileInfo> chosen = {ChosenFileInfo::ForPath(u"/late.txt")};

  // Answered while the control still asks: the files arrive.
  InputElement* input = NewFileInput();
  open_chooser(input)->FilesChosen(chosen);
  EXPECT_EQ(Names(input), (std::vector<std::string>{"late.txt"}));
  EXPECT_EQ(TakeChanges(), 1);

  // The type changed while the chooser was open, and changed back: neither the text type nor the
  // new file type take the old chooser's answer.
  std::unique_ptr<FileChooserReply> stale = open_chooser(input);
  SetAttr(input, "type", "text");
  stale->FilesChosen(chosen);
  SetAttr(input, "type", "file");
  // The control is of the file type again, but with a new behaviour. The reply is tied to the one
  // that asked, so matching the element and its type is not enough.
  stale->FilesChosen(chosen);
  EXPECT_TRUE(Names(input).empty());
  EXPECT_EQ(TakeChanges(), 0);

  // The behaviour that asked is collected: the reply finds nothing to answer. (The watching
  // handles live off the stack, so that they alone do not decide what the test sees.)
  stale = open_chooser(input);
  // Taken before the type changes, because Files may only be used while the control is a file
  // input.
  auto asked = std::make_unique<GcWeakRootHandle<FileInputBehavior>>(Files(input));
  SetAttr(input, "type", "text");
  CollectGarbageNow();
  // If the behaviour were still alive, the answer below would show nothing about a collected one,
  // so the test stops here.
  ASSERT_EQ(asked->Get(), nullptr);
  stale->FilesChosen(chosen);
  EXPECT_EQ(Utf8Of(input->Value()), "");

  // So is the whole control, taken out of the document.
  InputElement* removed = Append(Root(), NewInput({{"type", "file"}}));
  stale = open_chooser(removed);
  auto control = std::make_unique<GcWeakRootHandle<InputElement>>(removed);
  static_cast<ParentNode*>(Root())->RemoveChild(removed, &errors_);
  // Drops the local pointer before collecting, so that it does not keep the control alive.
  removed = nullptr;
  CollectGarbageNow();
  ASSERT_EQ(control->Get(), nullptr);
  stale->FilesChosen(chosen);
  // Destroys the reply after its control is gone, so that this order is exercised too.
  stale.reset();
}

TEST_F(FileInputBehaviorTest, ShadowButtonFollowsMultipleAndDisabled) {
  InputElement* input = NewFileInput();
  ShadowRoot* root = input->FirstShadowRoot();
  ASSERT_NE(root, nullptr);
  auto* button = static_cast<InputElement*>(root->firstChild());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Utf8Of(button->GetStoredAttribute(AttributeName("value"))), "Select a file");
  EXPECT_EQ(Utf8Of(button->type_keyword().string()), "button");
  SetAttr(input, "multiple", "");
  // The label changes on the same button element, which the test keeps using throughout.
  EXPECT_EQ(Utf8Of(button->GetStoredAttribute(AttributeName("value"))), "Select files");
  SetAttr(input, "disabled", "");
  EXPECT_TRUE(button->HasAttribute(AttributeName("disabled")));
  RemoveAttr(input, "disabled");
  EXPECT_FALSE(button->HasAttribute(AttributeName("disabled")));
  // Beside the button the control says what is chosen.
  auto shown = [&] { return Utf8Of(static_cast<Text*>(button->nextSibling())->data()); };
  ASSERT_NE(button->nextSibling(), nullptr);
  // The leading space is part of the text and sets it apart from the button.
  EXPECT_EQ(shown(), " No file selected");
  Files(input)->FilesChosen(
      {ChosenFileInfo::ForPath(u"/d/a.txt"), ChosenFileInfo::ForPath(u"/d/b")});
  // Several files show as a count, while a single one shows by name.
  EXPECT_EQ(shown(), " 2 files");
  Files(input)->FilesChosen({ChosenFileInfo::ForPath(u"/d/a.txt")});
  EXPECT_EQ(shown(), " a.txt");
  Files(input)->FilesChosen({});
  EXPECT_EQ(shown(), " No file selected");

  // A clone copies the files.
  Files(input)->FilesChosen({ChosenFileInfo::ForPath(u"/a")});
  auto* copy = static_cast<InputElement*>(input->Clone(false));
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"a"}));
  // The clone has file objects of its own, so the two lists hold equal names but share no entry.
  EXPECT_NE(Files(copy)->files()->item(0), Files(input)->files()->item(0));
}

// A file control of a frame's document, whose client hears of form-state changes.
class FileInputFrameTest : public testing::Test {
 protected:
  FileInputFrameTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_, .html = &html_}) {}
  void TearDown() override {
    // Lets go of the frames before collecting, while the hooks and the log are still alive, since
    // the members are destroyed only after TearDown.
    frames_.Clear();
    CollectGarbageNow();
  }
  // How many form-state notices the frame's client had since the last call.
  int TakeNotices() {
    // Counts the notices of the frame named a only, but the clear below discards the other log
    // lines as well.
    int count = static_cast<int>(std::count(log_.begin(), log_.end(), "a: form state changed"));
    log_.clear();
    return count;
  }

  // Declared first because members are initialised in declaration order: its initialiser sets up
  // the engine heap before the hooks are built. The stored 0 carries no meaning.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  RecordingHtmlHooks html_;
  // Declared last, since it takes pointers to the hooks above. It is therefore destroyed first,
  // before anything it points to.
  ScopedDomServices services_;
};

TEST_F(FileInputFrameTest, TheFrameClientHearsOfEveryListWhileTheDocumentIsActive) {
  // The frame's name has to match the one TakeNotices looks for in the log.
  Document* document = frames_.NewFrame("a")->document;
  InputElement* input = InputElement::Create(*document);
  RefString file;
  MakeRefString(&file, "file");
  input->SetAttribute(AttributeName("type"), file);
  auto* behavior = static_cast<FileInputBehavior*>(input->behavior());
  // Before the document is active nothing is told.
  behavior->FilesChosen({ChosenFileInfo::ForPath(u"/d/a.txt")});
  EXPECT_EQ(TakeNotices(), 0);
  document->Initialize();
  ASSERT_TRUE(IsActiveLifecycleState(document->lifecycle_state()));
  struct Case {
    const char16_t* path;  // null: no files
  } cases[] = {{u"/d/b.txt"}, {u"/d/b.txt"}, {nullptr}};
  for (const Case& c : cases) {
    // Told for every list stored, the same files again too.
    std::vector<ChosenFileInfo> files;
    if (c.path != nullptr) files.push_back(ChosenFileInfo::ForPath(c.path));
    behavior->FilesChosen(files);
    EXPECT_EQ(TakeNotices(), 1);
  }
}

}  // namespace
}  // namespace engine
