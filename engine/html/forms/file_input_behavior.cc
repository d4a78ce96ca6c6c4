/*
 * Implements the behaviour of a file input: the list of chosen files, the button and text in its
 * shadow tree, and the routes by which files arrive. Chooser replies, restored state and dropped
 * paths are turned into a FileList by CreateFileList and take effect in SetFiles, which fires the
 * change event when the files differ. In directory mode a drop first goes to the chooser client
 * for enumeration and comes back as a reply. ChooserGrants is shared by the whole process: chosen
 * and dropped paths enter it, and restoring admits no others. The chooser client and the layout
 * box depend on hooks that have to be set beforehand.
 */
#include "engine/html/forms/file_input_behavior.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_element.h"
#include "runtime_base/text/locale_messages.h"

namespace engine {
namespace {

// The style-change type of a subtree recalculation.
inline constexpr uint32_t kSubtreeStyleChange = 0x80000;

// Null until SetFileChooserClientProvider is called; until then activation opens no chooser and
// folders are not enumerated.
FileChooserClientProvider g_chooser_client_provider = nullptr;

RefString Text16(const std::u16string& text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

std::u16string Utf16Of(const RefString& text) {
  std::u16string units;
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

RefString Message(int32_t number) {
  std::string text = runtime_base::FormatLocaleMessage(number, {});
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

std::vector<std::u16string> Utf16List(const std::vector<RefString>& texts) {
  std::vector<std::u16string> list;
  list.reserve(texts.size());
  for (const RefString& text : texts) list.push_back(Utf16Of(text));
  return list;
}

UploadControlBoxFactory g_upload_control_box_factory = nullptr;

// The reason the control's box gives for repainting whole when its files change.
constexpr uint32_t kFilesChangedPaintInvalidation = 3;

// Null means there is nobody to ask, and both callers test for it before building a request.
FileChooserClient* ChooserClientFor(InputElement& element) {
  Document* document = element.document();
  if (document == nullptr || g_chooser_client_provider == nullptr) return nullptr;
  return g_chooser_client_provider(*document);
}

// The parent of `path`, or the empty text at a root (whose parent is itself).
std::u16string ParentOf(const std::u16string& path, base::PathRules rules) {
  base::FilePath parent = base::FilePath::FromUtf16(path, rules).Parent();
  // Turning a root's parent into the empty text is what lets the loop in CreateFileList end:
  // "/docs" gives "/", and "/" gives "".
  if (parent.value() == path) return std::u16string();
  return parent.value();
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  // The compared range is clamped to the text's end, so a text shorter than the prefix simply does
  // not match.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The reply a chooser holds, possibly long after the control asked: the behaviour is watched
// weakly (the heap empties the handle when it dies), and one the element has since replaced
// with another type is no longer its control.
class WeakChooserReply final : public FileChooserReply {
 public:
  explicit WeakChooserReply(FileInputBehavior* behavior) : behavior_(behavior) {}
  void FilesChosen(const std::vector<ChosenFileInfo>& files) override {
    FileInputBehavior* behavior = behavior_.Get();
    if (behavior == nullptr || behavior->element().behavior() != behavior) return;
    behavior->FilesChosen(files);
  }

 private:
  // A strong handle would keep the behaviour alive for as long as a chooser holds its reply.
  GcWeakRootHandle<FileInputBehavior> behavior_;
};

}  // namespace

FileChooserClientProvider SetFileChooserClientProvider(FileChooserClientProvider provider) {
  // The former provider is returned so that a caller can put it back later.
  return std::exchange(g_chooser_client_provider, provider);
}

ChooserGrants& ChooserGrants::Get() {
  // Allocated once and never destroyed, so no destructor runs for it at process exit.
  static ChooserGrants* const kGrants = new ChooserGrants();
  return *kGrants;
}

void ChooserGrants::Grant(const std::u16string& path) {
  // A path granted again keeps its old place in the order, so eviction goes by the first grant and
  // not by the latest.
  if (path.empty() || !paths_.insert(path).second) return;
  order_.push_back(path);
  if (order_.size() <= kMaxChooserGrants) return;
  // The oldest path leaves both containers, which must hold the same paths. The set is erased
  // first because front() refers to the string that the next line destroys. One eviction is
  // enough, as each call adds at most one path.
  paths_.erase(order_.front());
  order_.erase(order_.begin());
}

// The path has to be spelled as it was granted; nothing is normalised here.
bool ChooserGrants::IsGranted(const std::u16string& path) const { return paths_.count(path) != 0; }

void ChooserGrants::Clear() {
  order_.clear();
  paths_.clear();
}

InputBehavior* FileInputBehavior::Create(InputElement& element) {
  auto* behavior = MakeGarbageCollected<FileInputBehavior>(element);
  behavior->CountUsage();
  return behavior;
}

// The list starts empty rather than null, so the methods can read its length without a test.
FileInputBehavior::FileInputBehavior(InputElement& element)
    : InputBehavior(element), files_(MakeGarbageCollected<FileList>()) {}

void FileInputBehavior::Trace(runtime_base::GcTracer* tracer) const {
  // Without this the collector would not see the reference and could free the list while the
  // control uses it.
  tracer->TraceMember(files_);
  InputBehavior::Trace(tracer);
}

InternedString FileInputBehavior::TypeName() const { return InternedString("file"); }

void FileInputBehavior::CountUsage() {
  Document* document = element().document();
  if (document == nullptr) return;
  document->CountFeatureUse(document->IsSecureContext(0) ? kFileInputSecureContextFeature
                                                         : kFileInputInsecureContextFeature);
}

bool FileInputBehavior::IsDirectoryMode() {
  return element().HasAttribute(GetFormNames().directory_attr);
}

// Reports the first file alone, by name behind a fixed prefix, so the real directory does not
// appear in the value. Without files the result is a null string.
RefString FileInputBehavior::FilenameModeValue() {
  if (files_->length() == 0) return RefString();
  return Text16(kFakePathPrefix + files_->item(0)->name());
}

// The text itself is ignored: a value cannot name files, so a changed value just empties the list.
// The FileList object stays the same here, whereas SetFiles replaces it, and no change event is
// fired.
void FileInputBehavior::StoreValue(const RefString&, bool value_changed, ValueChangeEventBehavior) {
  if (!value_changed) return;
  files_->Clear(CurrentGcThreadData()->AllowsBackingFreeing());
  element().MarkForStyleRecalc(kSubtreeStyleChange, StyleChangeReason("control value"));
  element().MarkValidityDirty();
}

bool FileInputBehavior::IsValueMissing(const RefString& value) {
  return element().HasAttribute(GetFormNames().required_attr) && value.IsEmpty();
}

RefString FileInputBehavior::ValueMissingMessage() {
  return Message(element().HasAttribute(GetFormNames().multiple_attr)
                     ? runtime_base::kLocaleMessageFilesMissing
                     : runtime_base::kLocaleMessageFileMissing);
}

RefString FileInputBehavior::DefaultToolTip() {
  if (files_->length() == 0) return Message(runtime_base::kLocaleMessageNoFileChosen);
  std::u16string names;
  for (uint32_t i = 0; i < files_->length(); ++i) {
    // The break goes between names, so two files give two lines with no trailing one.
    if (i > 0) names += u'\n';
    names += files_->item(i)->name();
  }
  return Text16(names);
}

void FileInputBehavior::AddToFormData(FormData& data) {
  RefString name = element().name();
  if (files_->length() == 0) {
    // An empty selection still contributes one entry, a file with an empty path, so the field's
    // name is present in the submitted data.
    data.AppendFile(name, BlobFile::CreateForPath(u"", kUserVisible));
    return;
  }
  for (BlobFile* file : files_->files()) data.AppendFile(name, file);
}

// The state is a flat run of pairs, path then name, so two files give four values.
// FilesFromControlState reads them back in steps of two, and the order within a pair must match
// there. Files without a backing file have no path to come back by and are left out.
SavedControlState FileInputBehavior::SaveState() {
  SavedControlState state;
  for (BlobFile* file : files_->files()) {
    if (!file->has_backing_file()) continue;
    state.Append(Text16(file->path()));
    state.Append(Text16(file->name()));
  }
  return state;
}

std::vector<ChosenFileInfo> FileInputBehavior::FilesFromControlState(
    const SavedControlState& state) {
  // Saved state comes from outside the page: only paths the user gave a page of this profile
  // come back, and no more than kMaxRestoredFiles of them.
  std::vector<ChosenFileInfo> records;
  const std::vector<RefString>& values = state.values();
  // The bound i + 1 keeps the name of each pair in range: of five values, the pairs at 0 and 2 are
  // read and the last value is ignored. The limit counts accepted records, so refused paths do not
  // use it up.
  for (size_t i = 0; i + 1 < values.size() && records.size() < kMaxRestoredFiles; i += 2) {
    std::u16string path = Utf16Of(values[i]);
    if (!ChooserGrants::Get().IsGranted(path)) continue;
    // The path is moved from here, so the grant test has to come before.
    records.push_back(ChosenFileInfo::ForPath(std::move(path), Utf16Of(values[i + 1])));
  }
  return records;
}

std::vector<RefString> FileInputBehavior::PathsFromControlState(const SavedControlState& state) {
  std::vector<RefString> paths;
  // The same test as RestoreControlState: a state that restores nothing references nothing.
  if (state.value_count() % 2 != 0) return paths;
  for (const ChosenFileInfo& record : FilesFromControlState(state)) {
    paths.push_back(Text16(record.path));
  }
  return paths;
}

void FileInputBehavior::RestoreState(const SavedControlState& state) {
  // An odd count cannot be whole pairs, so the control keeps the files it has. An even count whose
  // paths are all refused does go on, and replaces them with an empty list.
  if (state.value_count() % 2 != 0) return;
  SetFiles(CreateFileList(FilesFromControlState(state), IsDirectoryMode()));
}

RefString FileInputBehavior::ButtonLabel() {
  return Message(element().HasAttribute(GetFormNames().multiple_attr)
                     ? runtime_base::kLocaleMessageChooseFiles
                     : runtime_base::kLocaleMessageChooseFile);
}

// Finds the button by position, as the first child of the shadow root, where BuildShadowTree puts
// it. Null until that tree exists.
Element* FileInputBehavior::UploadButton() {
  ShadowRoot* root = element().FirstShadowRoot();
  if (root == nullptr) return nullptr;
  Node* first = root->firstChild();
  return first != nullptr && first->IsElementNode() ? static_cast<Element*>(first) : nullptr;
}

void FileInputBehavior::BuildShadowTree() {
  const FormNames& names = GetFormNames();
  Document* document = element().document();
  if (document == nullptr) return;
  // FIXME: the button is marked as made by the user agent once elements carry that mark.
  InputElement* button = InputElement::Create(*document);
  button->SetAttribute(names.type_attr, Text16(u"button"));
  button->SetAttribute(names.value_attr, ButtonLabel());
  button->SetAttribute(names.part_attr, Text16(u"file-selector-button"));
  BindingErrorState errors;
  ShadowRoot* root = element().EnsureBuiltInShadowRoot();
  // The button has to go in before the text: UploadButton takes the first child, and
  // UpdateChosenFilesText takes the sibling after it.
  root->AppendChild(button, &errors);
  // Beside the button, what is chosen: the file's name, how many files, or that none is.
  root->AppendChild(Text::Create(document, ChosenFilesText()), &errors);
  // Errors from the two appends are dropped here and not passed to the caller.
  errors.Clear();
}

RefString FileInputBehavior::ChosenFilesText() {
  const uint32_t count = files_ != nullptr ? files_->length() : 0;
  // A space keeps the text apart from the button.
  std::u16string text = u" ";
  if (count == 0) {
    const RefString none = Message(runtime_base::kLocaleMessageNoFileChosen);
    for (uint32_t i = 0; i < none.Length(); ++i) text += none[i];
  } else if (count == 1) {
    text += files_->item(0)->name();
  } else {
    // From two files on, the count stands in for the names: three files show as "3 files" after
    // the leading space.
    const std::string files = std::to_string(count) + " files";
    text.append(files.begin(), files.end());
  }
  // Note: a name longer than a line could show is cut; the rest is never laid out.
  constexpr size_t kMaxShownUnits = 512;
  // The limit includes the leading space, so at most 511 units of a name are shown.
  if (text.size() > kMaxShownUnits) text.resize(kMaxShownUnits);
  return Text16(text);
}

void FileInputBehavior::UpdateChosenFilesText() {
  ShadowRoot* root = element().FirstShadowRoot();
  Node* button = root != nullptr ? root->firstChild() : nullptr;
  Node* text = button != nullptr ? button->nextSibling() : nullptr;
  // Does nothing before the shadow tree is built, or when the node after the button is not text.
  if (text == nullptr || !text->IsTextNode()) return;
  const RefString shown = ChosenFilesText();
  // Written only when it differs, so choosing another file of the same name causes no change to
  // the tree.
  if (!(static_cast<Text*>(text)->data() == shown)) static_cast<Text*>(text)->SetData(shown);
}

void FileInputBehavior::DisabledAttributeChanged() {
  Element* button = UploadButton();
  if (button == nullptr) return;
  // The effective state is mirrored and not just the input's own attribute, so a disabled field
  // set above disables the button as well.
  if (element().IsDisabledFormControl()) {
    button->SetAttribute(GetFormNames().disabled_attr, Text16(u""));
  } else {
    button->RemoveAttribute(GetFormNames().disabled_attr);
  }
}

void FileInputBehavior::MultipleAttributeChanged() {
  if (Element* button = UploadButton()) {
    // The label has a singular and a plural form, so it is chosen again whenever the attribute
    // changes.
    button->SetAttribute(GetFormNames().value_attr, ButtonLabel());
  }
}

FileChooserRequest FileInputBehavior::RequestFromAttributes() {
  const FormNames& names = GetFormNames();
  InputElement& input = element();
  FileChooserRequest request;
  request.directory = IsDirectoryMode();
  // A directory stands for many files, so directory mode asks for several even without the
  // multiple attribute.
  request.multiple = request.directory || input.HasAttribute(names.multiple_attr);
  request.accepted_mime_types = Utf16List(input.AcceptMimeTypes());
  request.accepted_extensions = Utf16List(input.AcceptFileExtensions());
  return request;
}

void FileInputBehavior::OnActivate(Event* event) {
  InputElement& input = element();
  // A chooser opens only for an enabled control and during a user gesture; a scripted click
  // outside one ends here, with the event left unmarked.
  if (input.IsDisabledFormControl() || !GestureTokenScope::IsProcessingUserGesture()) return;
  if (FileChooserClient* client = ChooserClientFor(input)) {
    FileChooserRequest request = RequestFromAttributes();
    request.selected_paths = files_->VisibleFilePaths();
    // FIXME: media capture follows the capture attribute once the feature switch exists.
    request.media_capture = false;
    // The selection is not touched here. It changes when the client calls the reply, which may be
    // much later or not at all.
    client->OpenFileChooser(*input.document(), request, MakeChooserReply());
  }
  // Marked as handled even when no client was there to open a chooser.
  event->SetFlag(kEventDefaultHandled);
}

// Files are cloned, so the two controls do not share file objects. They are appended directly and
// not through SetFiles, so copying fires no change event. A source of another input type
// contributes nothing.
void FileInputBehavior::CopyStateFrom(InputElement& source) {
  auto* other = dynamic_cast<FileInputBehavior*>(source.behavior());
  if (other == nullptr) return;
  for (BlobFile* file : other->files_->files()) files_->Append(BlobFile::Clone(*file));
}

std::unique_ptr<FileChooserReply> FileInputBehavior::MakeChooserReply() {
  return std::make_unique<WeakChooserReply>(this);
}

void FileInputBehavior::FilesChosen(const std::vector<ChosenFileInfo>& files) {
  // Granted before SetFiles, whose change event can run handlers; by then the paths can already be
  // restored from saved state. Grant ignores a record with an empty path.
  for (const ChosenFileInfo& file : files) ChooserGrants::Get().Grant(file.path);
  SetFiles(CreateFileList(files, IsDirectoryMode()));
}

FileList* FileInputBehavior::CreateFileList(const std::vector<ChosenFileInfo>& records,
                                            bool directory, base::PathRules rules) {
  auto* list = MakeGarbageCollected<FileList>();
  // Step 1: plain files.
  if (!directory || records.empty()) {
    for (const ChosenFileInfo& record : records) {
      if (record.file_system_url.empty()) {
        list->Append(
            BlobFile::CreateForPathWithName(record.path, record.display_name, kUserVisible));
      } else {
        // A file named by URL takes its length and time from the record, whereas a plain file is
        // made from its path and display name.
        BlobFile::Metadata metadata{record.length, record.modification_time};
        list->Append(BlobFile::CreateForFileSystemUrl(record.display_name, record.file_system_url,
                                                      metadata, kUserVisible));
      }
    }
    return list;
  }
  // Step 2: the directory the records share. Note: the walk ends at a root (its parent is
  // itself), so paths on different drives share the empty root.
  std::u16string root = ParentOf(records[0].path, rules);
  // The shared root can only get shorter, so the records already passed still start with it.
  for (size_t i = 1; i < records.size(); ++i) {
    while (!root.empty() && !StartsWith(records[i].path, root)) root = ParentOf(root, rules);
  }
  // One level more, so that the relative paths keep the chosen directory's own name (a root
  // has no level above it).
  std::u16string above = root.empty() ? std::u16string() : ParentOf(root, rules);
  // At a root such as "/" there is nothing above, so it stays as it is.
  if (!above.empty()) root = std::move(above);
  size_t skip = root.size();
  // A root ending in a separator already covers it: "/" skips 1 unit, so "/a.txt" becomes "a.txt".
  // An empty root skips nothing, and the whole path is kept.
  if (!root.empty() && root.back() != '\\' && root.back() != '/') ++skip;
  // Step 3.
  for (const ChosenFileInfo& record : records) {
    // The length test keeps substr from being called past the end, where it would throw; such a
    // path gets an empty relative path.
    std::u16string relative = record.path.size() > skip ? record.path.substr(skip) : u"";
    // Relative paths use forward slashes on every platform, while the file's own path keeps its
    // separators.
    std::replace(relative.begin(), relative.end(), u'\\', u'/');
    BlobFile* file = BlobFile::CreateForPath(record.path, kUserVisible);
    file->set_relative_path(std::move(relative));
    list->Append(file);
  }
  return list;
}

void FileInputBehavior::SetFiles(FileList* list) {
  if (list == nullptr) return;
  // Step 1.
  bool changed = list->length() != files_->length();
  for (uint32_t i = 0; !changed && i < list->length(); ++i) {
    changed = !list->item(i)->HasSameSource(*files_->item(i));
  }
  // Step 2: what the session history keeps of the form is out of date, and the control shows
  // other files.
  files_ = list;
  // Has to follow the assignment, because the text is made from files_.
  UpdateChosenFilesText();
  InputElement& input = element();
  Document* document = input.document();
  if (document != nullptr && document->frame() != nullptr &&
      IsActiveLifecycleState(document->lifecycle_state())) {
    DomServices::Current().frame->DidChangeFormState(document->frame());
  }
  input.MarkValidityDirty();
  if (LayoutNode* box = input.GetLayoutNode()) {
    DomServices::Current().layout->RequestFullPaintInvalidation(box,
                                                                kFilesChangedPaintInvalidation);
  }
  // Step 3.
  if (!changed) return;
  Event* event = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
  event->SetTrusted();
  // Dispatched last, so handlers that run now find the new files, text and validity in place.
  DispatchEventOrQueue(&element(), event->CreateDispatchRecord());
}

UploadControlBoxFactory SetUploadControlBoxFactory(UploadControlBoxFactory factory) {
  UploadControlBoxFactory previous = g_upload_control_box_factory;
  g_upload_control_box_factory = factory;
  return previous;
}

LayoutNode* FileInputBehavior::CreateLayoutNode() {
  // Without a factory the control gets no box at all.
  if (g_upload_control_box_factory == nullptr) return nullptr;
  return g_upload_control_box_factory(element());
}

void FileInputBehavior::SetFilesFromPathList(const std::vector<std::u16string>& paths) {
  // An empty list of paths leaves the current files alone; it does not clear them.
  if (paths.empty()) return;
  if (IsDirectoryMode()) {
    // The first path is taken as the folder and the rest are ignored. The files arrive later,
    // through the chooser reply.
    SetFilesFromFolder(paths[0]);
    return;
  }
  std::vector<ChosenFileInfo> records;
  bool multiple = element().HasAttribute(GetFormNames().multiple_attr);
  for (const std::u16string& path : paths) {
    records.push_back(ChosenFileInfo::ForPath(path));
    // Without the multiple attribute one file is taken, so three paths give one record.
    if (!multiple) break;
  }
  SetFiles(CreateFileList(records, false));
}

void FileInputBehavior::SetFilesFromFolder(const std::u16string& path) {
  FileChooserClient* client = ChooserClientFor(element());
  if (client == nullptr) return;
  FileChooserRequest request = RequestFromAttributes();
  // Both flags are set regardless of the attributes, because the client is asked to list a whole
  // folder. Its reply ends in FilesChosen, which grants each listed file.
  request.directory = true;
  request.multiple = true;
  request.selected_paths = {path};
  client->EnumerateDirectory(*element().document(), request, MakeChooserReply());
}

bool FileInputBehavior::AcceptDroppedFiles(const DroppedFiles& drop) {
  if (drop.paths.empty()) return false;
  if (!IsDirectoryMode()) dropped_file_system_id_ = drop.file_system_id;
  // The user handed these files to the page.
  for (const std::u16string& path : drop.paths) ChooserGrants::Get().Grant(path);
  // Runs after the grants, since setting the files can fire the change event.
  SetFilesFromPathList(drop.paths);
  // True says that the drop carried paths, not that the selection changed: in directory mode
  // without a chooser client the files stay as they were.
  return true;
}

}  // namespace engine
