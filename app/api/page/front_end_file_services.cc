/*
 * Carries out the front end's file requests: picking and forgetting folders, saving and appending
 * text, and indexing and searching folder contents. Answers go back through Call as named
 * functions on the host. The folder list in the preferences decides what may be indexed or
 * searched, while saved_paths_ ties a URL to the file the user chose for it. Writes run on the
 * file runner and report to the asking thread. Callbacks that finish later hold a weak link, so
 * they can outlive this object.
 */
#include "app/api/page/front_end_file_services.h"

#include <limits>
#include <utility>
#include <vector>

#include "app/api/page/file_dialogs.h"
#include "app/api/page/picked_folder_registry.h"
#include "base/callback/bind.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_list.h"

namespace app {

namespace {

constexpr uint32_t kAllFolderGrants =
    kFolderGrantRead | kFolderGrantWrite | kFolderGrantCreate | kFolderGrantDelete;

// Text from the page as a path: up to its first NUL.
base::FilePath PathFromText(const std::u16string& text) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  return base::FilePath(text.substr(0, text.find(u'\0')));
}

// "https://a.test:8443" -> "https_a.test_8443".
std::string OriginIdentifier(const std::string& origin) {
  // At "://" one '_' is written and i moves on by 2, with the loop's own step passing the third
  // character. Any other ':' , such as the one before a port, becomes '_' on its own.
  std::string identifier;
  for (size_t i = 0; i < origin.size(); ++i) {
    if (origin.compare(i, 3, "://") == 0) {
      identifier += '_';
      i += 2;
    } else {
      identifier += origin[i] == ':' ? '_' : origin[i];
    }
  }
  return identifier;
}

base::ValueDictionary RecordToDictionary(const FileSystemRecord& record) {
  base::ValueDictionary dictionary;
  dictionary.StoreStringForKey(FrontEndFileServices::kNameKey, record.name);
  dictionary.StoreStringForKey(FrontEndFileServices::kRootUrlKey, record.root_url);
  dictionary.StoreStringForKey(FrontEndFileServices::kPathKey, record.path);
  return dictionary;
}

// Writes or appends on the file runner; whether every byte was stored.
bool WriteOrAppend(const base::FilePath& path, const std::string& content, bool append) {
  // The file functions take an int size, so longer content is refused here before the cast could
  // change its value.
  if (content.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  const int size = static_cast<int>(content.size());
  if (append) return base::AppendBytesToPath(path, content.data(), size);
  // A short write gives a count other than size and so counts as a failure.
  return base::WriteWholeFile(path, content.data(), size) == size;
}

}  // namespace

FrontEndFileServices::FrontEndFileServices(Client* client, FrontEndHost* host,
                                           PartitionPreferences* preferences,
                                           base::RefPtr<base::TaskRunner> file_runner,
                                           FileContentIndex* index)
    : client_(client),
      host_(host),
      preferences_(preferences),
      file_runner_(std::move(file_runner)),
      index_(index) {}

FrontEndFileServices::~FrontEndFileServices() {
  // Stops the jobs still listed. The callbacks they were given check their weak link before
  // touching this object.
  for (auto& [id, job] : jobs_) job->Stop();
}

void FrontEndFileServices::Call(const char* function, const base::Value* first,
                                const base::Value* second, const base::Value* third) {
  // With no host the call is dropped. Arguments a function does not use are null.
  if (host_ != nullptr) host_->CallFunction(function, first, second, third);
}

// Gives the front end's process all four rights on the registered file system, but on the folder's
// real path just reading, and that only when it cannot read there already. The id names the folder
// in the record sent to the page.
std::string FrontEndFileServices::RegisterFileSystem(const base::FilePath& folder) {
  const std::string id = PickedFolderRegistry::Get().RegisterFolder(folder);
  const int32_t process_id = client_->FrontEndProcessId();
  FolderAccessGrants& grants = FolderAccessGrants::Get();
  grants.GrantFileSystem(process_id, id, kAllFolderGrants);
  if (!grants.CanReadPath(process_id, folder)) grants.GrantReadFolder(process_id, folder);
  return id;
}

FileSystemRecord FrontEndFileServices::MakeFileSystemRecord(const std::string& id,
                                                            const std::string& path) {
  const std::string origin = client_->FrontEndOrigin();
  FileSystemRecord record;
  record.name = OriginIdentifier(origin) + ":" + kPickedFolderFileSystemName + "_" + id;
  record.root_url =
      "filesystem:" + origin + "/picked/" + id + "/" + kPickedFolderFileSystemName + "/";
  record.path = path;
  return record;
}

// The folders are the keys of the stored dictionary; the values are ignored. A missing preference
// or one of another type gives an empty set. The keys are copied, so the set stays valid when the
// preference is replaced.
std::set<std::string> FrontEndFileServices::StoredFolders() const {
  std::set<std::string> folders;
  const base::Value* stored = preferences_->GetValue(kFoldersPreference);
  const base::ValueDictionary* dictionary;
  if (stored == nullptr || !stored->AsDictionary(&dictionary)) return folders;
  for (const base::ValueDictionaryEntry& entry : *dictionary)
    folders.insert(std::string(entry.key));
  return folders;
}

// The gate for indexing and searching. It compares the exact UTF-8 text, so another spelling of
// the same folder does not match.
bool FrontEndFileServices::IsStoredFolder(const std::string& path) const {
  return StoredFolders().count(path) != 0;
}

void FrontEndFileServices::RequestFileSystems() {
  base::ValueList list;
  // Each stored folder is registered again, as the page needs an id and the process its grants
  // before it can use the folder. With none stored, the page still gets an empty list.
  for (const std::string& folder : StoredFolders()) {
    const base::FilePath path = PathFromText(base::ConvertUtf8ToWide(folder));
    const std::string id = RegisterFileSystem(path);
    list.AddLast(std::make_unique<base::ValueDictionary>(
        RecordToDictionary(MakeFileSystemRecord(id, folder))));
  }
  Call(kFileSystemsLoaded, &list);
}

void FrontEndFileServices::AddFileSystem(const std::u16string& path) {
  // Note: the page only suggests where the chooser opens; the folder is always the user's pick,
  // so a page cannot take a folder the user never chose.
  FileDialogSettings settings;
  settings.owner_window = client_->FrontEndWindow();
  settings.properties = kFileDialogPickFolders;
  settings.default_path = PathFromText(path);
  std::vector<base::FilePath> chosen;
  // Waits for the user. A cancel ends the request without an answer to the page. The dialog can
  // also succeed with no paths, hence the second check before chosen[0].
  if (!RunFileDialog(settings, &chosen) || chosen.empty()) return;
  const base::FilePath folder = chosen[0];
  const std::string utf8 = folder.ToUtf8Text();
  const std::string id = RegisterFileSystem(folder);
  // A folder picked again has just had its registration and grants renewed, but it is not
  // announced to the page a second time.
  if (IsStoredFolder(utf8)) return;

  base::ValueDictionary folders;
  if (const base::Value* stored = preferences_->GetValue(kFoldersPreference)) {
    const base::ValueDictionary* dictionary;
    // The stored dictionary is const, so a copy is extended and put back whole. If the preference
    // is not a dictionary, the list starts empty.
    if (stored->AsDictionary(&dictionary)) folders = std::move(*dictionary->Clone());
  }
  folders.StoreForKey(utf8, std::make_unique<base::Value>());
  // Stored before the page is told, so a request to index the new folder passes IsStoredFolder.
  preferences_->SetValue(kFoldersPreference, std::move(folders));
  const base::ValueDictionary record = RecordToDictionary(MakeFileSystemRecord(id, utf8));
  Call(kFileSystemAdded, &record);
}

// Without a host nothing is changed. Otherwise the registration is revoked first, then the key
// removed from a copy of the stored dictionary. The page is told of the removal even when the path
// was not stored.
void FrontEndFileServices::RemoveFileSystem(const std::string& path) {
  if (host_ == nullptr) return;
  PickedFolderRegistry::Get().RevokeFolder(PathFromText(base::ConvertUtf8ToWide(path)));
  if (const base::Value* stored = preferences_->GetValue(kFoldersPreference)) {
    const base::ValueDictionary* dictionary;
    if (stored->AsDictionary(&dictionary)) {
      std::unique_ptr<base::ValueDictionary> folders = dictionary->Clone();
      folders->RemoveForKey(path, nullptr);
      preferences_->SetValue(kFoldersPreference, std::move(*folders));
    }
  }
  const base::Value removed(path);
  Call(kFileSystemRemoved, &removed);
}

// The first save of a URL asks for a file; later ones reuse it unless `ask` is set. A cancelled or
// failed dialog is answered with kSaveRefused and leaves an earlier choice in place, so Append
// still goes to the old file.
void FrontEndFileServices::Save(const std::string& url, const std::string& content, bool ask) {
  auto saved = saved_paths_.find(url);
  base::FilePath path;
  if (saved != saved_paths_.end() && !ask) {
    path = saved->second;
  } else {
    FileDialogSettings settings;
    settings.owner_window = client_->FrontEndWindow();
    settings.default_path = PathFromText(base::ConvertUtf8ToWide(url));
    if (!RunSaveDialog(settings, &path) || path.empty()) {
      const base::Value refused(url);
      Call(kSaveRefused, &refused);
      return;
    }
  }
  // Recorded before the write has run, so an Append made in the meantime finds the path. A new
  // choice replaces the old one.
  saved_paths_.insert_or_assign(url, path);
  // Taken here because inside the task the current runner would no longer be the asking thread's.
  base::RefPtr<base::TaskRunner> asking = base::GetCurrentTaskRunner();
  file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](base::FilePath path, std::string content, std::string url,
             base::RefPtr<base::TaskRunner> asking, base::WeakLink<FrontEndFileServices> self) {
            // The task works on its own copies and just passes `self` on; OnWritten is posted
            // back, so this object is used on the asking thread alone.
            const bool written = WriteOrAppend(path, content, /*append=*/false);
            asking->PostTask(KILN_FROM_HERE, base::BindOnce(&FrontEndFileServices::OnWritten, self,
                                                            std::move(url), false, written));
          },
          path, content, url, asking, weak_links_.GetWeakLink()));
}

void FrontEndFileServices::Append(const std::string& url, const std::string& content) {
  auto saved = saved_paths_.find(url);
  // Appending does not open a dialog: a URL without a chosen file is ignored, with no answer to
  // the page.
  if (saved == saved_paths_.end()) return;
  base::RefPtr<base::TaskRunner> asking = base::GetCurrentTaskRunner();
  file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](base::FilePath path, std::string content, std::string url,
             base::RefPtr<base::TaskRunner> asking, base::WeakLink<FrontEndFileServices> self) {
            const bool written = WriteOrAppend(path, content, /*append=*/true);
            asking->PostTask(KILN_FROM_HERE, base::BindOnce(&FrontEndFileServices::OnWritten, self,
                                                            std::move(url), true, written));
          },
          saved->second, content, url, asking, weak_links_.GetWeakLink()));
}

// Ends both Save and Append. `appended` picks the name of the success answer; a failure of either
// uses the same answer as a refused save dialog.
void FrontEndFileServices::OnWritten(std::string url, bool appended, bool written) {
  const base::Value answer(std::move(url));
  // A failed write is reported as such: the front end must not take the text as stored.
  if (!written) {
    Call(kSaveRefused, &answer);
  } else {
    Call(appended ? kAppended : kSaved, &answer);
  }
}

void FrontEndFileServices::IndexFolder(int32_t request_id, const std::string& path) {
  // A folder the user has not added is not read. The request is answered as done, so the page is
  // not left waiting.
  if (!IsStoredFolder(path)) {
    jobs_.erase(request_id);
    const base::Value id(request_id);
    const base::Value folder(path);
    Call(kIndexingDone, &id, &folder);
    return;
  }
  // A request id already in use keeps its running job, and the repeated request is dropped.
  if (jobs_.count(request_id) != 0) return;
  base::WeakLink<FrontEndFileServices> self = weak_links_.GetWeakLink();
  // Shared by the two progress callbacks. It owns copies of the id and path, and a report that
  // arrives after this object is gone is dropped.
  auto report = [self, request_id, path](const char* function, int32_t work) {
    FrontEndFileServices* services = self.get();
    if (services == nullptr) return;
    const base::Value id(request_id);
    const base::Value folder(path);
    const base::Value amount(work);
    services->Call(function, &id, &folder, &amount);
  };
  // The entry is stored once StartIndexing returns, and OnIndexingDone erases it, so the done
  // callback has to come after that.
  jobs_[request_id] = index_->StartIndexing(
      PathFromText(base::ConvertUtf8ToWide(path)),
      [report](int32_t total) { report(kIndexingTotalWork, total); },
      [report](int32_t worked) { report(kIndexingWorked, worked); },
      [self, request_id, path] {
        if (FrontEndFileServices* services = self.get()) services->OnIndexingDone(request_id, path);
      });
}

// The path is taken by value, as erasing the job may destroy the callback holding the caller's
// copy. The id is free again before the page hears that the work is done.
void FrontEndFileServices::OnIndexingDone(int32_t request_id, std::string path) {
  jobs_.erase(request_id);
  const base::Value id(request_id);
  const base::Value folder(std::move(path));
  Call(kIndexingDone, &id, &folder);
}

// An unknown or finished id is ignored. The job is stopped before its entry is dropped, and no
// answer is sent from here.
void FrontEndFileServices::StopIndexing(int32_t request_id) {
  auto found = jobs_.find(request_id);
  if (found == jobs_.end()) return;
  found->second->Stop();
  jobs_.erase(found);
}

void FrontEndFileServices::SearchInFolder(int32_t request_id, const std::string& path,
                                          const std::string& query) {
  // Takes the object as an argument instead of capturing `this`, so the same code serves the
  // immediate answer and the later one, which must check the weak link first.
  auto answer = [request_id, path](FrontEndFileServices* services,
                                   const std::vector<std::string>& found) {
    base::ValueList list;
    list.AddStrings(found);
    const base::Value id(request_id);
    const base::Value folder(path);
    services->Call(kSearchCompleted, &id, &folder, &list);
  };
  if (!IsStoredFolder(path)) {
    // A folder that is not stored gives a completed search with no matches, the same form of
    // answer as a search that found nothing.
    answer(this, {});
    return;
  }
  base::WeakLink<FrontEndFileServices> self = weak_links_.GetWeakLink();
  index_->Search(PathFromText(base::ConvertUtf8ToWide(path)), query,
                 [self, answer](std::vector<std::string> found) {
                   if (FrontEndFileServices* services = self.get()) answer(services, found);
                 });
}

}  // namespace app
