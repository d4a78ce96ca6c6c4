#include "app/services/partitions/browsing_context_base.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/services/partitions/request_context_builder.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/files/directory_walker.h"
#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// The application's data directory (the user-data path).
constexpr int32_t kUserDataPathKey = 11000;

using LiveContextMap = std::map<std::pair<std::string, bool>, base::WeakLink<BrowsingContextBase>>;

LiveContextMap& LiveContexts() {
  static LiveContextMap* map = new LiveContextMap();
  return *map;
}

// Earlier runs kept the default partition's files in a folder of its own under the partitions
// folder; they move up into the data directory once. An entry whose name the data directory
// holds already stays where it was (nothing is replaced or lost), and so does its folder.
void MoveEarlierDefaultPartitionData(const base::FilePath& root) {
  base::FilePath earlier = root.AddAsciiComponent(BrowsingContextBase::kPartitionsFolder)
                               .AddAsciiComponent(BrowsingContextBase::EscapeFolderName(""));
  std::vector<base::FilePath> entries;
  base::DirectoryWalker walker(earlier, /*recursive=*/false,
                               base::DirectoryWalker::kFiles | base::DirectoryWalker::kDirectories);
  for (base::FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
    entries.push_back(path);
  }
  for (const base::FilePath& entry : entries) {
    if (!base::MovePathWithoutReplacing(entry, root.AddComponent(entry.LastComponent()))) {
      KILN_LOG(base::kLogWarning)
          << "kept an earlier file of the default session in its old folder";
    }
  }
  // Only an emptied folder goes.
  (void)base::DeletePath(earlier, /*recursive=*/false);
}

}  // namespace

BrowsingContextBase::BrowsingContextBase(std::string name, bool in_memory)
    : name_(std::move(name)), in_memory_(in_memory) {}

BrowsingContextBase::~BrowsingContextBase() {
  weak_links_.Invalidate();
  // Requests that still hold the getter hear on the network thread that the session went.
  if (getter_ != nullptr) {
    runtime_base::PostTaskToThread(
        runtime_base::kHostThreadIo, KILN_FROM_HERE,
        base::BindOnce(
            [](const base::RefPtr<runtime_base::LazyRequestContextGetter>& getter) {
              getter->NotifyContextShuttingDown();
            },
            getter_));
  }
  PartitionRegistry::Leave(name_, in_memory_);
  download_directory_.reset();
}

void BrowsingContextBase::Initialize() {
  base::FilePath root;
  if (!in_memory_ && base::GetPathForKey(kUserDataPathKey, &root)) {
    // The default partition (the empty name) lives in the data directory itself.
    if (name_.empty()) {
      MoveEarlierDefaultPartitionData(root);
      data_path_ = root;
    } else {
      data_path_ =
          root.AddAsciiComponent(kPartitionsFolder).AddAsciiComponent(EscapeFolderName(name_));
    }
    base::FileError error;
    // Cookies, storage and preferences live here: no other user may look in.
    if (!base::CreatePrivateDirectoryTree(data_path_, &error)) {
      KILN_LOG(base::kLogError) << "cannot make the folder of session \"" << name_ << "\"";
    }
  }
  getter_ = base::MakeRefCounted<runtime_base::LazyRequestContextGetter>(
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo), MakeRequestContextBuilder());
  PartitionRegistry::Enter(name_, in_memory_, weak_links_.GetWeakLink());
}

void BrowsingContextBase::InitializePreferences() {
  download_directory_.reset();
  preferences_ = PartitionPreferences::Open(
      in_memory_ ? base::FilePath() : data_path_,
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService));
  preference_registry_ = std::make_unique<PreferenceRegistry>();
  DownloadDirectoryPreference::Register(preference_registry_.get());
  RunPreferenceRegistrationFunctions(preference_registry_.get());
  RegisterPreferences(preference_registry_.get());
}

DownloadDirectoryPreference* BrowsingContextBase::GetDownloadDirectoryPreference() {
  if (in_memory_ || preferences_ == nullptr) return nullptr;
  if (download_directory_ == nullptr)
    download_directory_ = std::make_unique<DownloadDirectoryPreference>(preferences_.get());
  return download_directory_.get();
}

void BrowsingContextBase::ReleaseUse() {
  if (--use_count_ == 0) delete this;
}

std::unique_ptr<CacheBackendFactory> BrowsingContextBase::CreateCacheBackendFactory(
    const base::FilePath& path) {
  const int32_t max_size =
      RequestContextSwitches::FromCommandLine(base::CommandLine::OfThisProcess()).cache_size;
  if (in_memory_ || path.empty()) return CreateMemoryCacheBackendFactory(max_size);
  return CreateDiskCacheBackendFactory(path, max_size);
}

void BrowsingContextBase::GetCookieableSchemes(std::vector<std::string>* schemes) const {
  *schemes = {"http", "https", "ws", "wss"};
}

std::string BrowsingContextBase::EscapeFolderName(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Capitals are escaped too, so names differing only in case keep separate folders on file
    // systems that ignore case (the escapes' own hex digits are always capitals, and '%' itself
    // is escaped, so no two names meet).
    bool plain =
        (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
    if (plain) {
      escaped += c;
      continue;
    }
    escaped += '%';
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 15];
  }
  // The empty name still needs a folder of its own.
  return escaped.empty() ? std::string("%") : escaped;
}

runtime_base::LazyRequestContextGetter::Builder BrowsingContextBase::MakeRequestContextBuilder() {
  return runtime_base::LazyRequestContextGetter::Builder();
}

BrowsingContextBase* PartitionRegistry::Find(const std::string& name, bool in_memory) {
  return LiveContexts()[{name, in_memory}].get();
}

void PartitionRegistry::Enter(const std::string& name, bool in_memory,
                              base::WeakLink<BrowsingContextBase> link) {
  LiveContexts()[{name, in_memory}] = std::move(link);
}

void PartitionRegistry::Leave(const std::string& name, bool in_memory) {
  // Drop the entry when it still names this context (or nothing).
  LiveContextMap& map = LiveContexts();
  auto found = map.find({name, in_memory});
  if (found != map.end() && found->second.get() == nullptr) map.erase(found);
}

BrowsingContextBase* FindLiveBrowsingContextBase(const std::string& name, bool in_memory) {
  return PartitionRegistry::Find(name, in_memory);
}

}  // namespace app
