/*
 * Keeps one process-wide store and answers id lookups from it. Initialization resolves the locale
 * name, builds a new store in place of the old one and can read the locale's pack; further packs
 * are appended later through the same loading routine. Views handed out by lookups point into the
 * packs' own bytes, so they end when the store is replaced.
 */
#include "runtime_base/resources/resource_store.h"

#include <stdlib.h>

#include "base/check/check.h"
#include "base/files/path_keys.h"
#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace runtime_base {

namespace {

constexpr char kDefaultLocale[] = "en-US";
constexpr char kLocaleFolder[] = "locales";
constexpr char kPackExtension[] = ".pak";

// Allocated once and never freed, so the store is not destroyed at exit while something may still
// read it.
std::unique_ptr<ResourceStore>& SharedStore() {
  static std::unique_ptr<ResourceStore>* store = new std::unique_ptr<ResourceStore>;
  return *store;
}

// Reads and parses one pack; null when it is missing or refused (the refusal is logged).
std::unique_ptr<ResourcePack> LoadPack(const base::FilePath& path, int32_t scale) {
  std::string bytes;
  // The limit is one byte above the largest pack, 67108865 against 67108864, so a string filled to
  // it is refused by Parse as too large.
  if (!base::ReadWholeFileUpTo(path, &bytes, ResourcePack::kMaximumSize + 1)) {
    KILN_VLOG(1) << "resource pack " << base::ConvertWideToUtf8(path.value())
                 << " is missing; its resources are not available";
    return nullptr;
  }
  std::string error;
  std::unique_ptr<ResourcePack> pack = ResourcePack::Parse(std::move(bytes), scale, &error);
  if (!pack) {
    KILN_LOG(base::kLogError) << "resource pack " << base::ConvertWideToUtf8(path.value())
                              << " is refused: " << error;
  }
  return pack;
}

}  // namespace

ResourceStore::ResourceStore(std::string locale) : locale_(std::move(locale)) {}

ResourceStore::~ResourceStore() = default;

bool ResourceStore::AddResourcePack(const base::FilePath& path, int32_t scale) {
  std::unique_ptr<ResourcePack> pack = LoadPack(path, scale);
  if (!pack) return false;
  // Growth of the vector moves the pointers, not the packs, so views into earlier packs stay
  // valid.
  packs_.push_back(std::move(pack));
  return true;
}

bool ResourceStore::GetResource(uint16_t id, std::string_view* data) const {
  if (locale_pack_ && locale_pack_->Find(id, data)) return true;
  for (const std::unique_ptr<ResourcePack>& pack : packs_) {
    if (pack->Find(id, data)) return true;
  }
  return false;
}

ResourceStore* InitializeSharedResourceStore(const std::string& locale, void* delegate,
                                             int32_t mode) {
  KILN_CHECK(delegate == nullptr, "the resource store takes no delegate");
  std::unique_ptr<ResourceStore>& store = SharedStore();
  // Destroys the previous store, so pointers and views obtained from it must no longer be used.
  store.reset(new ResourceStore(ResolveResourceLocale(locale)));
  base::FilePath directory;
  if (mode == kLoadLocaleResources && base::GetPathForKey(base::kPathModuleDirectory, &directory)) {
    // The resolved name holds only letters, digits and dashes, so the path stays in the locales
    // folder.
    const std::string file = store->locale_ + kPackExtension;
    store->locale_pack_ =
        LoadPack(directory.AddAsciiComponent(kLocaleFolder).AddAsciiComponent(file),
                 kResourceScaleIndependent);
  }
  return store.get();
}

ResourceStore* GetSharedResourceStore() { return SharedStore().get(); }

const std::vector<int32_t>& GetSupportedResourceScales() {
  static const std::vector<int32_t>* scales = new std::vector<int32_t>{kResourceScale100Percent};
  return *scales;
}

// ICU takes no part here: letter case and old codes stay, so "iw_IL" gives "iw-IL".
std::string ResolveResourceLocale(const std::string& locale) {
  std::string name = locale;
  if (name.empty()) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = getenv(variable);
      // An empty variable counts as unset; the first other one decides, even "C".
      if (value != nullptr && value[0] != 0) {
        name = value;
        break;
      }
    }
  }
  // "de_CH.UTF-8@euro" -> "de-CH"
  name = name.substr(0, name.find_first_of(".@"));
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  // Tested after the cut, so "C.UTF-8" takes the default too.
  if (name.empty() || name == "C" || name == "POSIX") return kDefaultLocale;
  // Only letters, digits and dashes name a pack file.
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!plain) return kDefaultLocale;
  }
  return name;
}

}  // namespace runtime_base
