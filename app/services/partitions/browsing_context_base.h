// BrowsingContextBase: the native base of one browsing session (a storage partition): its name,
// whether it keeps anything on disk, its counted request-context getter and its use count; the
// process-wide table of live contexts by (name, in-memory flag); the cache backend factory and
// the list of schemes whose requests carry cookies.
//
//   class Session : public app::BrowsingContextBase { ... };
//   app::BrowsingContextUse<Session> use = app::FindLiveBrowsingContext<Session>("main", false);
//   if (!use) {
//     auto* session = new Session("main", false);
//     session->Initialize();                        // now findable
//     use = app::BrowsingContextUse<Session>(session);
//   }
//
// A context is destroyed (through its virtual destructor) when its last use goes; the table
// holds weak links only, so a later lookup with the same pair finds nothing and a fresh context
// can be made. A persistent context keeps its files under the application's data directory
// (path key 11000): the default one (the empty name) in that directory itself, where the files an
// earlier run kept in "Partitions/%" move once (none replaced); every other in a folder of its
// own, "Partitions/" and the name, with every byte that is not a lower-case letter, digit, '-' or
// '_' escaped as "%XX", so no name reaches outside that folder ('.', separators and NUL are
// escaped) and names differing only in case keep separate folders where the file system ignores
// case. An in-memory context has no folder and
// writes nothing.
//
// A context's preferences are made by InitializePreferences: one store on the folder's
// "Preferences" file (a store of its own, in memory, for an in-memory context) and the registry
// of its keys, filled by the download folder, by every function added with
// AddPreferenceRegistrationFunction and last by the subclass's RegisterPreferences.
//
// The cache backend factory only says where a session's responses would be kept (or that none
// are); the request-context builder makes the cache itself on the network thread. Main thread only
// (the getter is counted and may be handed to the network thread).

#ifndef APP_SERVICES_PARTITIONS_BROWSING_CONTEXT_BASE_H_
#define APP_SERVICES_PARTITIONS_BROWSING_CONTEXT_BASE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/services/partitions/download_directory_preference.h"
#include "app/services/partitions/partition_preferences.h"
#include "app/services/partitions/preference_registry.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "runtime_base/loader/http_cache.h"
#include "runtime_base/loader/request_context_getter.h"

namespace app {

// Where a session's HTTP cache lives.
class CacheBackendFactory {
 public:
  enum class Kind { kDisk, kMemory, kNone };
  virtual ~CacheBackendFactory() = default;
  virtual Kind kind() const = 0;
  // The folder of a disk cache; empty otherwise.
  virtual base::FilePath path() const { return base::FilePath(); }
  // The cache itself, on the network thread; null for kNone or when it cannot be opened.
  virtual std::unique_ptr<runtime_base::HttpCacheStore> CreateBackend() const = 0;
};

class BrowsingContextBase {
 public:
  // The folder under the application's data directory that holds the persistent contexts.
  static constexpr char kPartitionsFolder[] = "Partitions";

  BrowsingContextBase(std::string name, bool in_memory);
  BrowsingContextBase(const BrowsingContextBase&) = delete;
  BrowsingContextBase& operator=(const BrowsingContextBase&) = delete;
  virtual ~BrowsingContextBase();

  // The last construction step: makes the folder of a persistent context (private to the user,
  // mode 0700) and the request-context getter, and enters the context in the table of live
  // contexts.
  void Initialize();

  const std::string& name() const { return name_; }
  bool in_memory() const { return in_memory_; }
  // The context's own folder; empty for an in-memory one (or when the data directory is
  // unknown).
  const base::FilePath& data_path() const { return data_path_; }
  // Null before Initialize.
  const base::RefPtr<runtime_base::LazyRequestContextGetter>& request_context_getter() const {
    return getter_;
  }

  void AddUse() { ++use_count_; }
  // Destroys the context when it was the last use.
  void ReleaseUse();
  int64_t use_count() const { return use_count_; }

  // Makes the preference store and the registry of its keys, replacing earlier ones (and the
  // download folder member made over them). Call after Initialize (the folder is known then).
  void InitializePreferences();
  // Null before InitializePreferences.
  PartitionPreferences* preferences() const { return preferences_.get(); }
  const PreferenceRegistry* preference_registry() const { return preference_registry_.get(); }
  // The download folder of a persistent context, made on first use (after
  // InitializePreferences); null for an in-memory context or before the preferences exist.
  DownloadDirectoryPreference* GetDownloadDirectoryPreference();

  // The cache of a context: on disk at `path` for a persistent one, in memory otherwise, its size
  // limit the process's cache-size switch's.
  virtual std::unique_ptr<CacheBackendFactory> CreateCacheBackendFactory(
      const base::FilePath& path);
  // The schemes whose requests send and store cookies.
  virtual void GetCookieableSchemes(std::vector<std::string>* schemes) const;

  // The folder name of a context name.
  static std::string EscapeFolderName(const std::string& name);

 protected:
  // Builds the context's request context on the network thread. It must not reach this object
  // (which may be gone by then): bind only values. The default builds a plain context.
  virtual runtime_base::LazyRequestContextGetter::Builder MakeRequestContextBuilder();
  // Registers the subclass's own preference keys (after everyone else's).
  virtual void RegisterPreferences(PreferenceRegistry* registry) {}

 private:
  std::string name_;
  bool in_memory_;
  base::RefPtr<runtime_base::LazyRequestContextGetter> getter_;
  int64_t use_count_ = 0;
  base::FilePath data_path_;
  std::shared_ptr<PartitionPreferences> preferences_;
  std::unique_ptr<PreferenceRegistry> preference_registry_;
  // Declared after the store it reads, so it goes first.
  std::unique_ptr<DownloadDirectoryPreference> download_directory_;
  base::WeakLinkIssuerFor<BrowsingContextBase> weak_links_{this};
};

// A counted use of a context (like a shared pointer over the context's plain use count).
template <typename T>
class BrowsingContextUse {
 public:
  BrowsingContextUse() = default;
  // Adds a use of `context` (may be null).
  explicit BrowsingContextUse(T* context) : context_(context) {
    if (context_ != nullptr) context_->AddUse();
  }
  BrowsingContextUse(const BrowsingContextUse& other) : BrowsingContextUse(other.context_) {}
  BrowsingContextUse(BrowsingContextUse&& other) noexcept
      : context_(std::exchange(other.context_, nullptr)) {}
  BrowsingContextUse& operator=(BrowsingContextUse other) noexcept {
    std::swap(context_, other.context_);
    return *this;
  }
  ~BrowsingContextUse() { reset(); }

  void reset() {
    if (T* context = std::exchange(context_, nullptr)) context->ReleaseUse();
  }
  T* get() const { return context_; }
  T* operator->() const { return context_; }
  explicit operator bool() const { return context_ != nullptr; }

 private:
  T* context_ = nullptr;
};

// The process-wide table of live contexts, by (name, in-memory flag): the name compared byte by
// byte, then false before true. It holds weak links, so a context that is gone counts as absent.
class PartitionRegistry {
 public:
  // The live context of the pair, or null (the table gets an empty entry for a new pair).
  static BrowsingContextBase* Find(const std::string& name, bool in_memory);

 private:
  friend class BrowsingContextBase;
  static void Enter(const std::string& name, bool in_memory,
                    base::WeakLink<BrowsingContextBase> link);
  static void Leave(const std::string& name, bool in_memory);
};

// The same as PartitionRegistry::Find.
BrowsingContextBase* FindLiveBrowsingContextBase(const std::string& name, bool in_memory);

// A counted use of the live context of the pair, or an empty use. `T` must be the context's
// class (every context of a process is of one class).
template <typename T>
BrowsingContextUse<T> FindLiveBrowsingContext(const std::string& name, bool in_memory) {
  return BrowsingContextUse<T>(static_cast<T*>(FindLiveBrowsingContextBase(name, in_memory)));
}

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_BROWSING_CONTEXT_BASE_H_
