// VersionResource: the version information of a loaded module or of a file on disk, answering
// text properties by name.
//
//   std::unique_ptr<base::VersionResource> version =
//       base::VersionResource::ForModule(win::GetModuleHandleW(nullptr));
//   if (version) Show(version->ProductName(), version->FileVersion());
//
// A property is looked up in the string table of the resource's first translation, then in the
// user's default language with that code page, then in both languages with code page 1252. A
// module's resource stays in the module; a file's data is copied into the object. A file's data
// comes from the file version calls (win/desktop/version_info.h), which find the version resource of a
// PE32+ image through the finder ForFile installs on its first call. The object is immutable and
// may be read from any thread.

#ifndef BASE_WINDOWS_VERSION_RESOURCE_H_
#define BASE_WINDOWS_VERSION_RESOURCE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/path/file_path.h"
#include "win/desktop/modules.h"
#include "win/version_block.h"

namespace base {

class VersionResource {
 public:
  // The marker property and the text that marks a release build.
  static constexpr char16_t kMarkerProperty[] = u"ReleaseBuild";
  static constexpr char16_t kMarkerValue[] = u"1";

  // Null for a null module, a module without version resource, or one without translations.
  static std::unique_ptr<VersionResource> ForModule(win::HMODULE module);
  // Null for a file without version data or without translations.
  static std::unique_ptr<VersionResource> ForFile(const FilePath& path);

  VersionResource(const VersionResource&) = delete;
  VersionResource& operator=(const VersionResource&) = delete;
  virtual ~VersionResource() = default;

  // True with the property's text (up to its first NUL).
  bool GetText(const char16_t* name, std::u16string* text) const;

  // The properties; empty when absent.
  virtual std::u16string Comments() const;
  virtual std::u16string CompanyName() const;
  virtual std::u16string FileDescription() const;
  virtual std::u16string FileVersion() const;
  virtual std::u16string InternalName() const;
  virtual std::u16string LegalCopyright() const;
  virtual std::u16string LegalTrademarks() const;
  virtual std::u16string OriginalFilename() const;
  virtual std::u16string PrivateBuild() const;
  virtual std::u16string ProductName() const;
  virtual std::u16string ProductVersion() const;
  virtual std::u16string SpecialBuild() const;
  virtual std::u16string BuildChannel() const;
  virtual std::u16string SourceRevision() const;
  virtual std::u16string ApplicationId() const;

  // The marker property holds the release-build text.
  bool HasMarkerValue() const;

  // The fixed file information, or null when the resource has none.
  const win::VS_FIXEDFILEINFO* fixed_file_info() const { return fixed_info_; }
  uint16_t language() const { return language_; }
  uint16_t code_page() const { return code_page_; }

 private:
  VersionResource(std::vector<uint8_t> data_buffer, const void* data, uint16_t language,
                  uint16_t code_page, const win::VS_FIXEDFILEINFO* fixed_info);
  // The object over `data` (kept in `buffer` when owned), or null without translations.
  static std::unique_ptr<VersionResource> Make(std::vector<uint8_t> buffer, const void* data);
  std::u16string TextOrEmpty(const char16_t* name) const;

  std::vector<uint8_t> data_buffer_;
  const void* data_;
  uint16_t language_;
  uint16_t code_page_;
  const win::VS_FIXEDFILEINFO* fixed_info_;
};

}  // namespace base

#endif  // BASE_WINDOWS_VERSION_RESOURCE_H_
