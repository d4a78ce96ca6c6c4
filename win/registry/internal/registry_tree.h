// The registry's tree in memory, its JSON form and the change snapshots of watched keys.
//
// One RegistryTree holds a node per predefined root. A node owns its values (in the order they
// were first set) and its subkeys (sorted by name without regard to ASCII case). Plain data; the
// registry guards it with its lock.

#ifndef WIN_REGISTRY_INTERNAL_REGISTRY_TREE_H_
#define WIN_REGISTRY_INTERNAL_REGISTRY_TREE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/last_error.h"

namespace win::internal {

struct RegistryValueEntry {
  std::u16string name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
};

struct RegistryNode {
  std::u16string name;
  std::vector<RegistryValueEntry> values;
  std::vector<std::unique_ptr<RegistryNode>> subkeys;

  RegistryNode* FindSubkey(const std::u16string& subkey_name) const;
  // The existing subkey of that name, or a new one put in name order.
  RegistryNode* FindOrAddSubkey(const std::u16string& subkey_name, bool* created);
  bool RemoveSubkey(const std::u16string& subkey_name);
  RegistryValueEntry* FindValue(const std::u16string& value_name);
  void SetValue(const std::u16string& value_name, DWORD type, const std::uint8_t* data,
                std::size_t size);
  bool RemoveValue(const std::u16string& value_name);
};

inline constexpr int kRegistryRootCount = 4;
// The JSON names of the roots, in the order of their handle values.
extern const char* const kRegistryRootNames[kRegistryRootCount];

struct RegistryTree {
  RegistryNode roots[kRegistryRootCount];
};

// Key and value names are equal when they match with ASCII letters folded.
bool EqualRegistryNames(const std::u16string& a, const std::u16string& b);

// The node at `path` below the root, or null.
RegistryNode* FindRegistryNode(const RegistryTree& tree, int root,
                               const std::vector<std::u16string>& path);

std::string SerializeRegistry(const RegistryTree& tree);
// False when the text is not a registry file (bad JSON, a wrong layout, bad hexadecimal data);
// `tree` is then unspecified.
bool ParseRegistry(const std::string& text, RegistryTree* tree);

// A text that changes exactly when the key changes in the ways `filter` selects (subkey names,
// values), throughout the subtree when `subtree`; a distinct text for a missing key.
std::string SnapshotRegistryKey(const RegistryNode* node, DWORD filter, bool subtree);

}  // namespace win::internal

#endif  // WIN_REGISTRY_INTERNAL_REGISTRY_TREE_H_
