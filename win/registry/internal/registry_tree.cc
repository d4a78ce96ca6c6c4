#include "win/registry/internal/registry_tree.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace win::internal {

const char* const kRegistryRootNames[kRegistryRootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

namespace {

constexpr char kFormatKey[] = "format";
constexpr char kFormatName[] = "kiln-registry";
constexpr char kVersionKey[] = "version";
constexpr int32_t kVersion = 1;
constexpr char kRootsKey[] = "roots";
constexpr char kValuesKey[] = "values";
constexpr char kKeysKey[] = "keys";
constexpr char kNameKey[] = "name";
constexpr char kTypeKey[] = "type";
constexpr char kDataKey[] = "data";

char16_t Fold(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Orders names as the registry enumerates them: ASCII letters folded, then unit by unit.
bool NameLess(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FromHex(const std::string& text, std::vector<std::uint8_t>* bytes) {
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  bytes->reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return true;
}

std::unique_ptr<base::ValueDictionary> NodeToValue(const RegistryNode& node) {
  auto dictionary = std::make_unique<base::ValueDictionary>();
  auto values = std::make_unique<base::ValueList>();
  for (const RegistryValueEntry& value : node.values) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreForKey(kNameKey, base::MakeStringValue(base::WideStringSpan(value.name)));
    entry->StoreForKey(kTypeKey, base::MakeDoubleValue(static_cast<double>(value.type)));
    entry->StoreStringForKey(kDataKey, ToHex(value.data));
    values->AddLast(std::move(entry));
  }
  dictionary->StoreForKey(kValuesKey, std::move(values));
  auto keys = std::make_unique<base::ValueDictionary>();
  for (const auto& subkey : node.subkeys) {
    keys->StoreForKey(base::ConvertWideToUtf8(subkey->name), NodeToValue(*subkey));
  }
  dictionary->StoreForKey(kKeysKey, std::move(keys));
  return dictionary;
}

// The name with ASCII letters folded: equal registry names give equal texts.
std::u16string FoldedName(const std::u16string& name) {
  std::u16string folded(name);
  for (char16_t& unit : folded) unit = Fold(unit);
  return folded;
}

bool NodeFromValue(const base::ValueDictionary& dictionary, RegistryNode* node) {
  const base::ValueList* values = nullptr;
  const base::ValueDictionary* keys = nullptr;
  if (!dictionary.LookupListForKey(kValuesKey, &values) ||
      !dictionary.LookupDictionaryForKey(kKeysKey, &keys)) {
    return false;
  }
  // Where each name sits in the node's values, so that a name stored twice is found at once
  // (the node may hold values already when the file names its key twice, in two cases).
  std::unordered_map<std::u16string, std::size_t> position_of_name;
  position_of_name.reserve(node->values.size() + values->size());
  for (std::size_t i = 0; i < node->values.size(); ++i) {
    position_of_name.emplace(FoldedName(node->values[i].name), i);
  }
  for (const base::Value& element : *values) {
    const base::ValueDictionary* entry = nullptr;
    const base::Value* name_value = nullptr;
    std::u16string name;
    double type = 0;
    std::string hex;
    if (!element.AsDictionary(&entry) || !entry->LookupForKey(kNameKey, &name_value) ||
        !name_value->AsString(&name) || !entry->LookupDoubleForKey(kTypeKey, &type) ||
        !entry->LookupStringForKey(kDataKey, &hex) || type < 0 || type > 0xFFFFFFFFu) {
      return false;
    }
    RegistryValueEntry value;
    value.name = std::move(name);
    value.type = static_cast<DWORD>(type);
    if (!FromHex(hex, &value.data)) return false;
    // A name stored twice keeps its first entry's place and its last entry's data.
    const auto [at, first] = position_of_name.emplace(FoldedName(value.name), node->values.size());
    if (first) {
      node->values.push_back(std::move(value));
    } else {
      node->values[at->second] = std::move(value);
    }
  }
  for (const base::ValueDictionaryEntry& entry : *keys) {
    const base::ValueDictionary* child = nullptr;
    if (!entry.value.AsDictionary(&child)) return false;
    bool created = false;
    RegistryNode* subkey = node->FindOrAddSubkey(base::ConvertUtf8ToWide(entry.key), &created);
    if (!NodeFromValue(*child, subkey)) return false;
  }
  return true;
}

// Each name goes in with its length, so no two different keys give one text.
void AppendName(const std::u16string& name, std::string* out) {
  const std::string utf8 = base::ConvertWideToUtf8(name);
  *out += std::to_string(utf8.size());
  out->push_back(':');
  *out += utf8;
}

void AppendSnapshot(const RegistryNode& node, DWORD filter, bool subtree, std::string* out) {
  out->push_back('{');
  if (filter & 0x4) {  // values
    for (const RegistryValueEntry& value : node.values) {
      AppendName(value.name, out);
      out->push_back('=');
      *out += std::to_string(value.type);
      out->push_back(':');
      *out += ToHex(value.data);
      out->push_back(';');
    }
  }
  out->push_back('|');
  for (const auto& subkey : node.subkeys) {
    if (filter & 0x1) AppendName(subkey->name, out);  // names
    if (subtree) AppendSnapshot(*subkey, filter, subtree, out);
  }
  out->push_back('}');
}

}  // namespace

bool EqualRegistryNames(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

RegistryNode* RegistryNode::FindSubkey(const std::u16string& subkey_name) const {
  auto at = std::lower_bound(subkeys.begin(), subkeys.end(), subkey_name,
                             [](const std::unique_ptr<RegistryNode>& node,
                                const std::u16string& name) { return NameLess(node->name, name); });
  if (at == subkeys.end() || !EqualRegistryNames((*at)->name, subkey_name)) return nullptr;
  return at->get();
}

RegistryNode* RegistryNode::FindOrAddSubkey(const std::u16string& subkey_name, bool* created) {
  auto at = std::lower_bound(subkeys.begin(), subkeys.end(), subkey_name,
                             [](const std::unique_ptr<RegistryNode>& node,
                                const std::u16string& name) { return NameLess(node->name, name); });
  if (at != subkeys.end() && EqualRegistryNames((*at)->name, subkey_name)) {
    *created = false;
    return at->get();
  }
  auto node = std::make_unique<RegistryNode>();
  node->name = subkey_name;
  *created = true;
  return subkeys.insert(at, std::move(node))->get();
}

bool RegistryNode::RemoveSubkey(const std::u16string& subkey_name) {
  for (auto at = subkeys.begin(); at != subkeys.end(); ++at) {
    if (EqualRegistryNames((*at)->name, subkey_name)) {
      subkeys.erase(at);
      return true;
    }
  }
  return false;
}

RegistryValueEntry* RegistryNode::FindValue(const std::u16string& value_name) {
  for (RegistryValueEntry& value : values) {
    if (EqualRegistryNames(value.name, value_name)) return &value;
  }
  return nullptr;
}

void RegistryNode::SetValue(const std::u16string& value_name, DWORD type, const std::uint8_t* data,
                            std::size_t size) {
  RegistryValueEntry* value = FindValue(value_name);
  if (value == nullptr) {
    values.push_back(RegistryValueEntry{value_name, 0, {}});
    value = &values.back();
  }
  value->type = type;
  value->data.assign(data, data + size);
}

bool RegistryNode::RemoveValue(const std::u16string& value_name) {
  for (auto at = values.begin(); at != values.end(); ++at) {
    if (EqualRegistryNames(at->name, value_name)) {
      values.erase(at);
      return true;
    }
  }
  return false;
}

RegistryNode* FindRegistryNode(const RegistryTree& tree, int root,
                               const std::vector<std::u16string>& path) {
  RegistryNode* node = const_cast<RegistryNode*>(&tree.roots[root]);
  for (const std::u16string& component : path) {
    node = node->FindSubkey(component);
    if (node == nullptr) return nullptr;
  }
  return node;
}

std::string SerializeRegistry(const RegistryTree& tree) {
  base::ValueDictionary file;
  file.StoreStringForKey(kFormatKey, kFormatName);
  file.StoreIntegerForKey(kVersionKey, kVersion);
  auto roots = std::make_unique<base::ValueDictionary>();
  for (int i = 0; i < kRegistryRootCount; ++i) {
    roots->StoreForKey(kRegistryRootNames[i], NodeToValue(tree.roots[i]));
  }
  file.StoreForKey(kRootsKey, std::move(roots));
  std::string text;
  base::JsonWriter::WriteWithFlags(
      file, base::JsonIndentedLayout | base::JsonIntegralDoublesAsIntegers, &text);
  return text;
}

bool ParseRegistry(const std::string& text, RegistryTree* tree) {
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  const base::ValueDictionary* file = nullptr;
  std::string format;
  int32_t version = 0;
  const base::ValueDictionary* roots = nullptr;
  if (value == nullptr || !value->AsDictionary(&file) ||
      !file->LookupStringForKey(kFormatKey, &format) || format != kFormatName ||
      !file->LookupIntegerForKey(kVersionKey, &version) || version != kVersion ||
      !file->LookupDictionaryForKey(kRootsKey, &roots)) {
    return false;
  }
  for (int i = 0; i < kRegistryRootCount; ++i) {
    tree->roots[i] = RegistryNode();
    const base::ValueDictionary* root = nullptr;
    if (!roots->LookupDictionaryForKey(kRegistryRootNames[i], &root)) continue;
    if (!NodeFromValue(*root, &tree->roots[i])) return false;
  }
  return true;
}

std::string SnapshotRegistryKey(const RegistryNode* node, DWORD filter, bool subtree) {
  if (node == nullptr) return "<missing>";
  std::string snapshot;
  AppendSnapshot(*node, filter, subtree, &snapshot);
  return snapshot;
}

}  // namespace win::internal
