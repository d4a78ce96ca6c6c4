/*
 * Reads version information from a loaded module or a file and looks up its text properties by
 * language and code page. Both factories end in Make, which takes the first translation and the
 * optional fixed information and gives no object without a translation. The accessors go through
 * TextOrEmpty to GetText, which tries up to four string tables in turn. The stored pointers lead
 * either into the object's own buffer or into the module's memory, so they last only as long as
 * that storage.
 */
#include "base/windows/version_resource.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "base/windows/pe_image_as_file.h"
#include "win/desktop/module_resources.h"
#include "win/desktop/version_info.h"

namespace base {

namespace {

constexpr char16_t kTranslationPath[] = u"\\VarFileInfo\\Translation";
constexpr char16_t kRootPath[] = u"\\";
constexpr uint16_t kWesternCodePage = 1252;
// The limit includes the terminating NUL, so the longest usable path has 259 units. The fixed part
// takes 25 (16 for \StringFileInfo\, 8 hex digits and a backslash), which leaves 234 for the name.
constexpr size_t kQueryPathUnits = 260;
// The resource type and id of a version resource in an image.
constexpr uint32_t kVersionResourceType = 16;
constexpr uint32_t kVersionResourceId = 1;

// Takes four bits at a time from the top and keeps leading zeros, as table names need: 0x0409
// gives 0409, and 1200 gives 04b0.
void AppendHex4(uint16_t value, std::u16string* out) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kDigits[(value >> shift) & 0xF]);
}

// The version resource of a PE32+ image read as a file, for the file version calls.
const uint8_t* FindVersionResourceInImage(const uint8_t* bytes, size_t size,
                                          uint32_t* resource_size) {
  const PeImageAsFile image(bytes, size);
  // The magic must be verified before the resource search, since the bytes may come from a file
  // that is no image at all.
  if (!image.VerifyMagic()) return nullptr;
  return FindPeResource(image, kVersionResourceType, kVersionResourceId, resource_size);
}

// The file version calls find resources in images only through a finder this layer supplies.
void InstallVersionResourceFinderOnce() {
  // The comma expression drops the call's result and yields true, giving the static something to
  // hold. Its initialization happens once, even with concurrent first calls.
  static const bool installed =
      (win::InstallVersionResourceFinder(&FindVersionResourceInImage), true);
  (void)installed;
}

}  // namespace

VersionResource::VersionResource(std::vector<uint8_t> data_buffer, const void* data,
                                 uint16_t language, uint16_t code_page,
                                 const win::VS_FIXEDFILEINFO* fixed_info)
    : data_buffer_(std::move(data_buffer)),
      data_(data),
      language_(language),
      code_page_(code_page),
      fixed_info_(fixed_info) {}

// A non-empty buffer takes precedence over the pointer argument. An empty one means that the data
// belongs to someone else.
std::unique_ptr<VersionResource> VersionResource::Make(std::vector<uint8_t> buffer,
                                                       const void* data) {
  // An owned buffer keeps its bytes where they are when moved into the object.
  if (!buffer.empty()) data = buffer.data();
  void* translation = nullptr;
  win::UINT length = 0;
  // One translation takes 4 bytes, two 16-bit numbers, so anything shorter holds no complete pair.
  if (!win::VerQueryValueW(data, kTranslationPath, &translation, &length) || length < 4) {
    return nullptr;
  }
  uint16_t pair[2];
  // Copies only the first pair, language then code page. Further translations are not consulted.
  memcpy(pair, translation, sizeof(pair));
  void* fixed = nullptr;
  win::UINT fixed_length = 0;
  // Fixed information is optional: when it is absent or too short the pointer is null, but the
  // object is still made.
  const win::VS_FIXEDFILEINFO* fixed_info =
      win::VerQueryValueW(data, kRootPath, &fixed, &fixed_length) &&
              fixed_length >= sizeof(win::VS_FIXEDFILEINFO)
          ? static_cast<const win::VS_FIXEDFILEINFO*>(fixed)
          : nullptr;
  return std::unique_ptr<VersionResource>(
      new VersionResource(std::move(buffer), data, pair[0], pair[1], fixed_info));
}

// The object points into the module's memory, so the module must stay loaded for as long as the
// object is used.
std::unique_ptr<VersionResource> VersionResource::ForModule(win::HMODULE module) {
  if (module == nullptr) return nullptr;
  win::HRSRC resource = win::FindResourceW(module, win::MakeIntResource(1), win::kRtVersion);
  if (resource == nullptr) return nullptr;
  const void* data = win::LockResource(win::LoadResource(module, resource));
  if (data == nullptr) return nullptr;
  return Make(std::vector<uint8_t>(), data);
}

std::unique_ptr<VersionResource> VersionResource::ForFile(const FilePath& path) {
  // Must come before the size query, which already needs the finder to locate the resource in an
  // image.
  InstallVersionResourceFinderOnce();
  const win::DWORD size = win::GetFileVersionInfoSizeW(path.value().c_str(), nullptr);
  if (size == 0) return nullptr;
  // The size is nonzero here, so the buffer cannot be empty and Make will treat it as owned.
  std::vector<uint8_t> buffer(size, 0);
  if (!win::GetFileVersionInfoW(path.value().c_str(), 0, size, buffer.data())) return nullptr;
  return Make(std::move(buffer), nullptr);
}

// On false the output string is left as it was.
bool VersionResource::GetText(const char16_t* name, std::u16string* text) const {
  // Read anew on each call, so a change of the user's language affects the next lookup on an
  // existing object.
  const uint16_t user_language = win::GetUserDefaultLangID();
  // With a translation of 0x0409 and 1200 and a user language of 0x0407, the tables tried are
  // 040904b0, 040704b0, 040904e4 and 040704e4. The first one holding the name wins.
  const uint16_t pairs[4][2] = {{language_, code_page_},
                                {user_language, code_page_},
                                {language_, kWesternCodePage},
                                {user_language, kWesternCodePage}};
  for (const auto& [language, code_page] : pairs) {
    std::u16string path = u"\\StringFileInfo\\";
    AppendHex4(language, &path);
    AppendHex4(code_page, &path);
    path += u"\\";
    path += name;
    // The prefix has the same length for each pair, so a name too long for one is too long for all
    // four and the result is false.
    if (path.size() >= kQueryPathUnits) continue;  // does not fit the query buffer
    void* value = nullptr;
    win::UINT length = 0;
    // An entry that exists with length 0 still ends the search, giving true and an empty text.
    if (!win::VerQueryValueW(data_, path.c_str(), &value, &length) || value == nullptr) continue;
    const char16_t* units = static_cast<const char16_t*>(value);
    *text = std::u16string(units, std::find(units, units + length, u'\0'));
    return true;
  }
  return false;
}

std::u16string VersionResource::TextOrEmpty(const char16_t* name) const {
  std::u16string text;
  return GetText(name, &text) ? text : std::u16string();
}

// Nothing is cached: each of these accessors repeats the table search and returns a new string.
std::u16string VersionResource::Comments() const { return TextOrEmpty(u"Comments"); }
std::u16string VersionResource::CompanyName() const { return TextOrEmpty(u"CompanyName"); }
std::u16string VersionResource::FileDescription() const { return TextOrEmpty(u"FileDescription"); }
std::u16string VersionResource::FileVersion() const { return TextOrEmpty(u"FileVersion"); }
std::u16string VersionResource::InternalName() const { return TextOrEmpty(u"InternalName"); }
std::u16string VersionResource::LegalCopyright() const { return TextOrEmpty(u"LegalCopyright"); }
std::u16string VersionResource::LegalTrademarks() const { return TextOrEmpty(u"LegalTrademarks"); }
std::u16string VersionResource::OriginalFilename() const {
  return TextOrEmpty(u"OriginalFilename");
}
std::u16string VersionResource::PrivateBuild() const { return TextOrEmpty(u"PrivateBuild"); }
std::u16string VersionResource::ProductName() const { return TextOrEmpty(u"ProductName"); }
std::u16string VersionResource::ProductVersion() const { return TextOrEmpty(u"ProductVersion"); }
std::u16string VersionResource::SpecialBuild() const { return TextOrEmpty(u"SpecialBuild"); }
std::u16string VersionResource::BuildChannel() const { return TextOrEmpty(u"BuildChannel"); }
std::u16string VersionResource::SourceRevision() const { return TextOrEmpty(u"SourceRevision"); }
std::u16string VersionResource::ApplicationId() const { return TextOrEmpty(u"ApplicationId"); }

bool VersionResource::HasMarkerValue() const {
  // A missing marker gives an empty text, which differs from the marker value, so absence counts
  // as false.
  return TextOrEmpty(kMarkerProperty) == kMarkerValue;
}

}  // namespace base
