/*
 * Writes and reads a tree of length-prefixed nodes in one flat byte buffer. Building nests
 * AppendNode calls: a callback appends the children before the node's length is filled in, so a
 * parent's length covers its whole subtree. Lookup goes the other way: ReadNode checks one node
 * against the room its parent leaves, and FindVersionBlockValue steps across siblings, then down
 * one level for each part of the path. The two sides must agree on the alignment.
 */
#include "win/version_block.h"

#include <cstring>

namespace win {

namespace {

constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
std::size_t Align4(std::size_t value) { return (value + 3) & ~std::size_t{3}; }

void Pad(std::vector<std::uint8_t>* out) { out->resize(Align4(out->size()), 0); }

void Put16(std::vector<std::uint8_t>* out, std::size_t at, std::uint16_t value) {
  std::memcpy(out->data() + at, &value, 2);
}

// Appends a node: header, key, value, then the children `children` appends; fixes its length.
template <typename Children>
void AppendNode(std::vector<std::uint8_t>* out, const std::u16string& key, const void* value,
                std::size_t value_bytes, std::uint16_t value_length, std::uint16_t type,
                Children children) {
  // Padding comes before the node, so it counts in the parent's length but not in this one's. It
  // also puts each node at a multiple of 4, which lets ReadNode align offsets from the node's
  // start and get the same places.
  Pad(out);
  const std::size_t start = out->size();
  out->resize(start + 6, 0);
  // The value length is passed apart from the byte count because texts count units: "Kiln" takes
  // 10 bytes but stores 5.
  Put16(out, start + 2, value_length);
  Put16(out, start + 4, type);
  const auto* key_bytes = reinterpret_cast<const std::uint8_t*>(key.c_str());
  out->insert(out->end(), key_bytes, key_bytes + (key.size() + 1) * 2);
  Pad(out);
  const auto* bytes = static_cast<const std::uint8_t*>(value);
  if (value_bytes > 0) out->insert(out->end(), bytes, bytes + value_bytes);
  children();
  // Known only now that the children are in. The place is kept as an offset because growing the
  // vector may move its data.
  Put16(out, start, static_cast<std::uint16_t>(out->size() - start));
}

std::u16string HexKey(std::uint16_t language, std::uint16_t code_page) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  const std::uint32_t value = (std::uint32_t{language} << 16) | code_page;
  std::u16string key(8, u'0');
  // Fills from the last digit back: 0x0409 and 1200 (0x04B0) make 0x040904B0, and so "040904b0".
  for (int i = 0; i < 8; ++i) key[7 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return key;
}

char16_t Fold(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// A node read from a block, with its extent checked against its parent's.
struct Node {
  const std::uint8_t* start;
  std::size_t length;
  std::uint16_t value_length;
  std::uint16_t type;
  std::u16string key;
  std::size_t value_offset;     // from start
  std::size_t children_offset;  // from start
};

std::uint16_t Read16(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

bool ReadNode(const std::uint8_t* start, std::size_t room, Node* node) {
  if (room < 6) return false;
  node->start = start;
  node->length = Read16(start);
  node->value_length = Read16(start + 2);
  node->type = Read16(start + 4);
  // The minimum of 6 also guarantees that a walk over siblings moves forward at every step.
  if (node->length < 6 || node->length > room) return false;
  node->key.clear();
  std::size_t at = 6;
  while (true) {
    // The key's NUL must lie inside the node, so an unterminated key fails here instead of reading
    // on.
    if (at + 2 > node->length) return false;
    const char16_t unit = Read16(start + at);
    at += 2;
    if (unit == u'\0') break;
    node->key.push_back(unit);
  }
  node->value_offset = Align4(at);
  // Type 1 counts its value in 16-bit units, other types in bytes.
  const std::size_t value_bytes =
      node->type == 1 ? std::size_t{node->value_length} * 2 : node->value_length;
  // May lie past the node's end: "ProductName" with "Kiln" has its value at 32 and ends at 42,
  // while this gives 44. The child loop then does not run.
  node->children_offset = Align4(node->value_offset + value_bytes);
  return node->value_offset + value_bytes <= node->length;
}

bool SameKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockDescription& description) {
  std::vector<std::uint8_t> out;
  // The header and root key take 38 bytes, so the fixed information starts at 40 and ends at 92.
  AppendNode(&out, kRootKey, &description.fixed,
             description.has_fixed ? sizeof(VS_FIXEDFILEINFO) : 0,
             description.has_fixed ? sizeof(VS_FIXEDFILEINFO) : 0, 0, [&] {
               AppendNode(&out, u"StringFileInfo", nullptr, 0, 0, 1, [&] {
                 for (const VersionStringTable& table : description.tables) {
                   AppendNode(&out, HexKey(table.language, table.code_page), nullptr, 0, 0, 1, [&] {
                     for (const auto& [name, text] : table.strings) {
                       AppendNode(&out, name, text.c_str(), (text.size() + 1) * 2,
                                  static_cast<std::uint16_t>(text.size() + 1), 1, [] {});
                     }
                   });
                 }
               });
               AppendNode(&out, u"VarFileInfo", nullptr, 0, 0, 1, [&] {
                 std::vector<std::uint32_t> pairs;
                 for (const auto& [language, code_page] : description.translations) {
                   // The language goes in the low half here, the reverse of HexKey: 0x0409 and
                   // 1200 give 0x04B00409.
                   pairs.push_back(std::uint32_t{language} | (std::uint32_t{code_page} << 16));
                 }
                 AppendNode(&out, u"Translation", pairs.data(), pairs.size() * 4,
                            static_cast<std::uint16_t>(pairs.size() * 4), 0, [] {});
               });
             });
  return out;
}

bool FindVersionBlockValue(const void* block, const char16_t* path, const void** value,
                           UINT* length) {
  if (block == nullptr || path == nullptr || value == nullptr || length == nullptr) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  Node node;
  // The block comes without a size, so the root's own length field bounds the whole walk; the
  // caller must supply at least that many readable bytes.
  if (!ReadNode(bytes, Read16(bytes), &node)) return false;
  const std::u16string text(path);
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == u'\\') ++at;
    // Runs of backslashes count as one separator, so a path of backslashes alone, or an empty one,
    // selects the root.
    if (at == text.size()) break;
    std::size_t end = text.find(u'\\', at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string wanted = text.substr(at, end - at);
    at = end;
    // Look for the child with that key.
    bool found = false;
    for (std::size_t offset = node.children_offset; offset < node.length;) {
      Node child;
      // A malformed sibling ahead of the wanted child ends the search, since its length is needed
      // to find the next one.
      if (!ReadNode(node.start + offset, node.length - offset, &child)) return false;
      if (SameKey(child.key, wanted)) {
        node = child;
        found = true;
        break;
      }
      offset = Align4(offset + child.length);
    }
    if (!found) return false;
  }
  // Nodes without a value, such as the string tables, count as not found even though the path
  // matched.
  if (node.value_length == 0) return false;
  *value = node.start + node.value_offset;
  *length = node.value_length;
  return true;
}

}  // namespace win
