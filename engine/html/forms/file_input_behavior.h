// FileInputBehavior: the behaviour of an input element of the file type. It owns the control's
// FileList, builds its shadow tree (one button), opens the page's file chooser on activation,
// turns chooser replies, drops and restored form state into BlobFiles, and supplies the
// control's value, validation, tool tip and form data.
//
//   input->SetAttribute(names.type_attr, text("file"));
//   auto* files = static_cast<FileInputBehavior*>(input->behavior());
//   files->FilesChosen({ChosenFileInfo::ForPath(u"C:\\a.txt")});  // a change event, value
//                                                                 // "C:\fakepath\a.txt"
//
// FileChooserClient: the page's chooser as the embedder supplies it (SetFileChooserClientProvider
// installs the lookup from a document to its page's client); replies come back through the
// FileChooserReply handed with each request, which reaches the control's FilesChosen only while
// the behaviour that asked is alive and still its element's type. ChooserGrants: the paths the user
// gave the page through the chooser or a drop, remembered for the page process's profile; restored
// form state may only name these. Main thread only.

#ifndef ENGINE_HTML_FORMS_FILE_INPUT_BEHAVIOR_H_
#define ENGINE_HTML_FORMS_FILE_INPUT_BEHAVIOR_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/path/file_path.h"
#include "engine/html/forms/input_behavior.h"

namespace engine {

class BlobFile;
class Document;
class Element;
class FileList;

inline constexpr uint16_t kFileInputInsecureContextFeature = 801;
inline constexpr uint16_t kFileInputSecureContextFeature = 802;
// The prefix a file control's value shows in place of the real path.
inline constexpr char16_t kFakePathPrefix[] = u"C:\\fakepath\\";
// The most files a restored form state brings back, and the most paths the grants remember.
inline constexpr uint32_t kMaxRestoredFiles = 1024;
inline constexpr uint32_t kMaxChooserGrants = 4096;

// One file the chooser gave.
struct ChosenFileInfo {
  std::u16string path;
  std::u16string display_name;  // empty: none
  std::string file_system_url;  // empty for native files
  double modification_time = __builtin_nan("");
  int64_t length = -1;
  bool is_directory = false;

  static ChosenFileInfo ForPath(std::u16string path, std::u16string display_name = u"") {
    ChosenFileInfo info;
    info.path = std::move(path);
    info.display_name = std::move(display_name);
    return info;
  }
};

struct FileChooserRequest {
  bool multiple = false;
  bool directory = false;
  std::vector<std::u16string> accepted_mime_types;
  std::vector<std::u16string> accepted_extensions;
  std::vector<std::u16string> selected_paths;
  bool media_capture = false;
};

// The side of a file control the chooser answers. The reply the control hands out holds the
// control only weakly: answered after the control's file type was replaced or collected, it
// does nothing. Main thread only (it is made, answered and destroyed there).
class FileChooserReply {
 public:
  virtual ~FileChooserReply() = default;
  virtual void FilesChosen(const std::vector<ChosenFileInfo>& files) = 0;
};

class FileChooserClient {
 public:
  virtual ~FileChooserClient() = default;
  // Shows a chooser for `document`'s frame; the choice comes back through `reply` (later, or
  // not at all when the user cancels). The client owns the reply and destroys it when the
  // chooser is done with it.
  virtual void OpenFileChooser(Document& document, const FileChooserRequest& request,
                               std::unique_ptr<FileChooserReply> reply) = 0;
  // Lists the files below the request's one selected path, through `reply`.
  virtual void EnumerateDirectory(Document& document, const FileChooserRequest& request,
                                  std::unique_ptr<FileChooserReply> reply) = 0;
};

// The chooser client of a document's page; null when the document has no frame, page or client.
using FileChooserClientProvider = FileChooserClient* (*)(Document& document);
// Installs the provider (null: none) and answers the previous one.
FileChooserClientProvider SetFileChooserClientProvider(FileChooserClientProvider provider);

// Makes the box of a file upload control: a block flow that keeps the element's
// can-receive-dropped-files bit. The layout layer installs it with its hooks.
using UploadControlBoxFactory = LayoutNode* (*)(InputElement& element);
// Installs the factory (null: none) and answers the previous one.
UploadControlBoxFactory SetUploadControlBoxFactory(UploadControlBoxFactory factory);

// The paths the user granted to pages of this profile, oldest dropped first beyond
// kMaxChooserGrants.
class ChooserGrants {
 public:
  static ChooserGrants& Get();
  void Grant(const std::u16string& path);
  bool IsGranted(const std::u16string& path) const;
  void Clear();

 private:
  std::vector<std::u16string> order_;
  std::unordered_set<std::u16string> paths_;
};

// What a drop brings: the dropped files' paths and the drop's file-system id.
struct DroppedFiles {
  std::vector<std::u16string> paths;
  std::string file_system_id;
};

class FileInputBehavior final : public InputBehavior {
 public:
  static InputBehavior* Create(InputElement& element);
  explicit FileInputBehavior(InputElement& element);
  void Trace(runtime_base::GcTracer* tracer) const override;

  InternedString TypeName() const override;
  void CountUsage();
  FileList* files() const { return files_; }
  const std::string& dropped_file_system_id() const { return dropped_file_system_id_; }

  bool UsesFilenameValueMode() const override { return true; }
  RefString FilenameModeValue() override;
  bool AcceptsValue(const RefString& value) override { return value.IsEmpty(); }
  void StoreValue(const RefString& value, bool value_changed,
                  ValueChangeEventBehavior events) override;
  bool IsValueMissing(const RefString& value) override;
  RefString ValueMissingMessage() override;
  RefString DefaultToolTip() override;
  void AddToFormData(FormData& data) override;
  SavedControlState SaveState() override;
  void RestoreState(const SavedControlState& state) override;

  void BuildShadowTree() override;
  void DisabledAttributeChanged() override;
  void MultipleAttributeChanged() override;
  void OnActivate(Event* event) override;
  void CopyStateFrom(InputElement& source) override;
  // The upload control's box, made by the installed factory (null without one).
  LayoutNode* CreateLayoutNode() override;

  // The chooser's answer: the chosen files replace the list.
  void FilesChosen(const std::vector<ChosenFileInfo>& files);
  // A reply for a chooser request that reaches FilesChosen while this behaviour is alive and
  // still its element's type.
  std::unique_ptr<FileChooserReply> MakeChooserReply();
  void SetFilesFromPathList(const std::vector<std::u16string>& paths);
  void SetFilesFromFolder(const std::u16string& path);
  bool AcceptDroppedFiles(const DroppedFiles& drop);

  // A new list for `records`; in directory mode each file gets its path relative to the parent
  // of the directory the records share, under `rules`.
  static FileList* CreateFileList(const std::vector<ChosenFileInfo>& records, bool directory,
                                  base::PathRules rules = base::kHostPathRules);
  // The records of a saved state's (path, name) pairs, only for paths the user granted.
  static std::vector<ChosenFileInfo> FilesFromControlState(const SavedControlState& state);
  // The paths of those records: what a saved state references (the form controller's reader).
  static std::vector<RefString> PathsFromControlState(const SavedControlState& state);
  // Replaces the list (a null list is ignored) and dispatches a change event when the files
  // differ.
  void SetFiles(FileList* list);

 private:
  bool IsDirectoryMode();
  RefString ButtonLabel();
  // The text beside the button, and bringing the shown one up to date.
  RefString ChosenFilesText();
  void UpdateChosenFilesText();
  FileChooserRequest RequestFromAttributes();
  Element* UploadButton();

  FileList* files_;
  std::string dropped_file_system_id_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FILE_INPUT_BEHAVIOR_H_
