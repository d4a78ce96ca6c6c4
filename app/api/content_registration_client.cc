#include "app/api/content_registration_client.h"

#include <sys/stat.h>

#include <utility>

#include "app/api/page_process_client.h"
#include "base/text/split_text.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

std::string& StoredSchemes() {
  static std::string* text = new std::string;
  return *text;
}

std::string AsciiValue(const base::CommandLine& line, const char* name) {
  return line.SwitchValueNarrow(name);
}

std::u16string PathValue(const base::CommandLine& line, const char* name) {
  std::u16string value = line.SwitchValue(name);
  const size_t nul = value.find(u'\0');
  if (nul != std::u16string::npos) value.resize(nul);
  return value;
}

}  // namespace

void ReadListSwitch(const base::CommandLine& line, const char* name,
                    std::vector<std::string>* out) {
  for (std::string& piece : ReadSwitchList(line, name)) out->push_back(std::move(piece));
}

PluginRecord MakeFirstSwitchPluginRecord(std::u16string path, const std::string& version) {
  PluginRecord record;
  record.path = std::move(path);
  record.name = "Kiln Media Plug-in";
  record.permissions = 0x3F;
  std::vector<std::string> pieces =
      base::SplitStringByChar(base::StringSpan(version.data(), version.size()), '.',
                              base::PieceTrimming::kTrimWhitespace, base::EmptyPieces::kDrop);
  if (pieces.empty()) pieces.push_back(kVersionFirstDefault);
  if (pieces[0].empty()) pieces[0] = kVersionFirstDefault;
  if (pieces.size() < 2) pieces.push_back(kVersionSecondDefault);
  if (pieces.size() < 3) pieces.push_back(kVersionLaterDefault);
  if (pieces.size() < 4) pieces.push_back(kVersionLaterDefault);
  record.description =
      record.name + " " + pieces[0] + kVersionSeparator + pieces[1] + " r" + pieces[2];
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) record.version += kVersionSeparator;
    record.version += pieces[i];
  }
  record.mime_entries.push_back({"application/x-kiln-media", "kmedia", "Kiln media", {}, {}});
  record.mime_entries.push_back(
      {"application/x-kiln-media-stream", "kstream", "Kiln media stream", {}, {}});
  return record;
}

PluginRecord MakeSecondSwitchPluginRecord(std::u16string path, const std::string& version) {
  PluginRecord record;
  record.path = std::move(path);
  record.name = "Kiln Widget Add-on Content Viewer";
  record.version = version;
  record.description = "Widget add-on, version " + version + ".";
  PluginMimeEntry entry{
      "application/x-kiln-widget-addon-view", "", "Widget add-on content", {}, {}};
  entry.parameter_names.push_back(u"renderer");
  entry.parameter_values.push_back(u"gpu,plain,auto");
  record.mime_entries.push_back(std::move(entry));
  return record;
}

void StoreSchemeListForChildren(const std::vector<std::string>& schemes) {
  std::string joined;
  for (size_t i = 0; i < schemes.size(); ++i) {
    if (i > 0) joined += ",";
    joined += schemes[i];
  }
  StoredSchemes() = std::move(joined);
}

const std::string& SchemeListForChildren() { return StoredSchemes(); }

ContentRegistrationClient::ContentRegistrationClient(const base::CommandLine* line)
    : line_(line != nullptr ? *line : *base::CommandLine::OfThisProcess()) {}

void ContentRegistrationClient::AddPlugins(std::vector<PluginRecord>* records) const {
  const std::u16string first = PathValue(line_, kPluginPathSwitch);
  if (!first.empty()) {
    records->push_back(MakeFirstSwitchPluginRecord(first, AsciiValue(line_, kPluginVersionSwitch)));
  }
  const std::u16string second = PathValue(line_, kAddonPathSwitch);
  const std::string second_version = AsciiValue(line_, kAddonVersionSwitch);
  struct stat info;
  if (!second.empty() && stat(base::ConvertWideToUtf8(second).c_str(), &info) == 0 &&
      !second_version.empty()) {
    records->push_back(MakeSecondSwitchPluginRecord(second, second_version));
  }
  PluginRecord builtin;
  builtin.is_builtin = true;
  builtin.name = "Kiln Document Viewer";
  builtin.description = "Portable Document Format";
  builtin.path = u"kiln-document-viewer";
  builtin.mime_entries.push_back(
      {"application/x-kiln-pdf-document", "pdf", builtin.description, {}, {}});
  records->push_back(std::move(builtin));
}

void ContentRegistrationClient::AddSchemes(SchemeLists* lists) const {
  lists->standard.push_back(kApplicationScheme);
  ReadListSwitch(line_, kSecureSchemesSwitch, &lists->secure);
  lists->secure.push_back(kAlwaysSecureScheme);
  ReadListSwitch(line_, kCorsSchemesSwitch, &lists->cors_enabled);
}

}  // namespace app
