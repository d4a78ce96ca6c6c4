// ResourceStore: the process's shared store of resources: the pack of the interface locale and
// the packs the program adds, searched by resource id.
//
//   runtime_base::ResourceStore* store =
//       runtime_base::InitializeSharedResourceStore("de-CH", nullptr, kLoadLocaleResources);
//   store->AddResourcePack(directory.AddAsciiComponent("kiln_resource.pak"),
//                          runtime_base::GetSupportedResourceScales()[0]);
//   std::string_view text;
//   if (store->GetResource(1, &text)) ...
//
// The locale pack is "locales/<locale>.pak" in the directory of the program's module (path key
// 3). Packs are files of runtime_base/resources/resource_pack.h. A pack that is missing is
// tolerated (noted in the verbose log): the process runs without its resources. A pack that is
// there but corrupt is refused with an error line naming the file. A lookup asks the locale pack
// first, then the added packs in the order they were added. The store is built on the main
// thread during start-up, before other threads run; lookups may come from any thread after that.

#ifndef RUNTIME_BASE_RESOURCES_RESOURCE_STORE_H_
#define RUNTIME_BASE_RESOURCES_RESOURCE_STORE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/path/file_path.h"
#include "runtime_base/resources/resource_pack.h"

namespace runtime_base {

// The load mode of InitializeSharedResourceStore.
inline constexpr int32_t kLoadNoLocaleResources = 0;
inline constexpr int32_t kLoadLocaleResources = 1;

class ResourceStore {
 public:
  ResourceStore(const ResourceStore&) = delete;
  ResourceStore& operator=(const ResourceStore&) = delete;
  ~ResourceStore();

  // Reads the pack at `path` for display `scale` and adds it. False when it is missing or
  // refused; neither stops the process.
  bool AddResourcePack(const base::FilePath& path, int32_t scale);

  // The data of resource `id`, or false when no pack has it.
  bool GetResource(uint16_t id, std::string_view* data) const;

  // The locale the store was made for ("en-US" form).
  const std::string& locale() const { return locale_; }
  size_t pack_count() const { return packs_.size() + (locale_pack_ ? 1 : 0); }
  bool has_locale_pack() const { return locale_pack_ != nullptr; }

 private:
  friend ResourceStore* InitializeSharedResourceStore(const std::string&, void*, int32_t);
  explicit ResourceStore(std::string locale);

  std::string locale_;
  std::unique_ptr<ResourcePack> locale_pack_;
  std::vector<std::unique_ptr<ResourcePack>> packs_;
};

// Makes the process's store for `locale` (empty: the locale of the environment, else "en-US"),
// replacing a store made before; with kLoadLocaleResources it reads the locale's pack. `delegate`
// is reserved and must be null. The store lives until the process ends (or the next call).
ResourceStore* InitializeSharedResourceStore(const std::string& locale, void* delegate,
                                             int32_t mode);
// The process's store, or null before InitializeSharedResourceStore.
ResourceStore* GetSharedResourceStore();

// The display scales this program ships packs for, the preferred first.
const std::vector<int32_t>& GetSupportedResourceScales();

// `locale` in the "en-US" form: the environment's (LC_ALL, LC_MESSAGES, LANG) when empty, with the
// encoding and modifier dropped; "en-US" for none, "C" or "POSIX".
std::string ResolveResourceLocale(const std::string& locale);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_RESOURCES_RESOURCE_STORE_H_
