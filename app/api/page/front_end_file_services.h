// FrontEndFileServices: the local files a front end hosted by a page view may use: the folders
// the user added as file systems (kept in the partition's preferences), texts saved and appended
// to files, and indexing and search in the added folders. Every answer goes back to the front end
// through its FrontEndHost as a call of one of the fixed functions below.
//
//   app::FrontEndFileServices files(&client, &host, &preferences, file_runner, &index);
//   files.AddFileSystem(u"");                       // the folder chooser asks the user
//   files.Save("https://a.test/app.js", "text", /*ask=*/false);   // the save dialog asks once
//   files.Append("https://a.test/app.js", " more");
//   files.SearchInFolder(3, "/home/me/project", "main");
//
// Only a folder the user picked in the folder chooser becomes a file system: a request naming a
// folder opens the chooser there, and a cancel adds nothing. Adding a folder grants the front
// end's process the four kinds on its file system and reading below it. A URL's file is chosen
// in the save dialog the first time (and whenever `ask` is set) and kept for later saves and
// appends. Writes run on the file runner; the answer comes on the calling thread: the saved or
// appended function, or, when the write failed, the save-refused function with the URL. An
// append to a URL never saved does nothing. Indexing or searching a folder that was not added is
// answered at once (done, an empty result). Main thread only; the calling thread must have a
// task loop for the writes' and the index's answers. The client, host, preferences and index
// must outlive the object; answers that arrive after it went are dropped.

#ifndef APP_API_PAGE_FRONT_END_FILE_SERVICES_H_
#define APP_API_PAGE_FRONT_END_FILE_SERVICES_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/api/page/file_content_index.h"
#include "app/api/page/front_end_host.h"
#include "app/services/partitions/partition_preferences.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "base/values/value_dictionary.h"

namespace app {

struct FileSystemRecord {
  std::string name;
  std::string root_url;
  std::string path;
};

class FrontEndFileServices {
 public:
  // The front end's functions.
  static constexpr char kFileSystemsLoaded[] = "frontEndApi.fileSystemsLoaded";
  static constexpr char kFileSystemAdded[] = "frontEndApi.fileSystemAdded";
  static constexpr char kFileSystemRemoved[] = "frontEndApi.fileSystemRemoved";
  static constexpr char kSaveRefused[] = "frontEndApi.fileSaveRefused";
  static constexpr char kSaved[] = "frontEndApi.savedURL";
  static constexpr char kAppended[] = "frontEndApi.appendedToURL";
  static constexpr char kIndexingTotalWork[] = "frontEndApi.indexingTotalWorkCalculated";
  static constexpr char kIndexingWorked[] = "frontEndApi.indexingWorked";
  static constexpr char kIndexingDone[] = "frontEndApi.indexingDone";
  static constexpr char kSearchCompleted[] = "frontEndApi.searchCompleted";

  // The file-system dictionary's keys.
  static constexpr char kNameKey[] = "fileSystemName";
  static constexpr char kRootUrlKey[] = "rootURL";
  static constexpr char kPathKey[] = "fileSystemPath";

  // The preference holding the added folders (a dictionary keyed by their UTF-8 paths).
  static constexpr char kFoldersPreference[] = "frontEnd.fileSystemFolders";

  // What the services need to know of the front end's page.
  class Client {
   public:
    virtual ~Client() = default;
    // The origin of the front end page's URL ("https://a.test:8443").
    virtual std::string FrontEndOrigin() = 0;
    virtual int32_t FrontEndProcessId() = 0;
    // The native handle of the window the dialogs belong to; 0 for none.
    virtual uint64_t FrontEndWindow() { return 0; }
  };

  // `host` may be null (no front end yet); `file_runner` runs the writes.
  FrontEndFileServices(Client* client, FrontEndHost* host, PartitionPreferences* preferences,
                       base::RefPtr<base::TaskRunner> file_runner, FileContentIndex* index);
  FrontEndFileServices(const FrontEndFileServices&) = delete;
  FrontEndFileServices& operator=(const FrontEndFileServices&) = delete;
  ~FrontEndFileServices();

  void set_host(FrontEndHost* host) { host_ = host; }

  // The record of a registered folder's file system.
  FileSystemRecord MakeFileSystemRecord(const std::string& id, const std::string& path);
  std::set<std::string> StoredFolders() const;
  bool IsStoredFolder(const std::string& path) const;

  void RequestFileSystems();
  void AddFileSystem(const std::u16string& path);
  void RemoveFileSystem(const std::string& path);
  void Save(const std::string& url, const std::string& content, bool ask);
  void Append(const std::string& url, const std::string& content);
  void IndexFolder(int32_t request_id, const std::string& path);
  void StopIndexing(int32_t request_id);
  void SearchInFolder(int32_t request_id, const std::string& path, const std::string& query);

  size_t indexing_jobs() const { return jobs_.size(); }

 private:
  // Registers the folder and grants the front end's process its use; the file system id.
  std::string RegisterFileSystem(const base::FilePath& folder);
  void Call(const char* function, const base::Value* first = nullptr,
            const base::Value* second = nullptr, const base::Value* third = nullptr);
  void OnWritten(std::string url, bool appended, bool written);
  void OnIndexingDone(int32_t request_id, std::string path);

  Client* client_;
  FrontEndHost* host_;
  PartitionPreferences* preferences_;
  base::RefPtr<base::TaskRunner> file_runner_;
  FileContentIndex* index_;
  std::map<std::string, base::FilePath> saved_paths_;
  std::map<int32_t, std::shared_ptr<FileContentIndex::Job>> jobs_;
  base::WeakLinkIssuerFor<FrontEndFileServices> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PAGE_FRONT_END_FILE_SERVICES_H_
