#include "win/kernel/internal/named_object_files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/text/utf_conversion.h"

namespace win::internal {
namespace {

// Makes `path` a directory of ours with mode 0700, or checks the one that is there.
bool EnsurePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
    errno = EACCES;
    return false;
  }
  if ((status.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// UTF-8 of the name; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view name, bool fold_case) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t unit = name[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = 0xFFFD;
    }
    if (fold_case && unit >= 'A' && unit <= 'Z') unit += 'a' - 'A';
    base::AppendCodePointAsUtf8(unit, &out);
  }
  return out;
}

// FNV-1a over the bytes, from a given offset basis.
uint64_t Fnv1a(const std::string& bytes, uint64_t basis) {
  uint64_t hash = basis;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

void AppendHex(uint64_t value, std::string* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out->push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

bool GetUserRuntimeDirectory(std::string* path) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::string base;
  if (runtime != nullptr && runtime[0] == '/') {
    base = std::string(runtime) + "/kiln";
  } else {
    base = "/tmp/kiln-runtime-" + std::to_string(geteuid());
  }
  if (!EnsurePrivateDirectory(base)) return false;
  *path = std::move(base);
  return true;
}

bool GetSharedObjectDirectory(std::string_view name, std::string* path) {
  std::string base;
  if (!GetUserRuntimeDirectory(&base)) return false;
  std::string directory = base + "/" + std::string(name);
  if (!EnsurePrivateDirectory(directory)) return false;
  *path = std::move(directory);
  return true;
}

std::string NamedObjectFileName(std::u16string_view name, bool fold_case,
                                std::size_t maximum_length) {
  const std::string bytes = ToUtf8(name, fold_case);
  std::string out;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                      (byte == '.' && i != 0);
    if (kept) {
      out.push_back(static_cast<char>(byte));
    } else {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0xF]);
    }
  }
  if (out.empty()) out = "%";
  if (out.size() <= maximum_length) return out;
  std::string hashed = "#";
  AppendHex(Fnv1a(bytes, 0xCBF29CE484222325ull), &hashed);
  AppendHex(Fnv1a(bytes, 0x84222325CBF29CE4ull) ^ bytes.size(), &hashed);
  return hashed;
}

std::u16string_view StripObjectNamespace(std::u16string_view name) {
  for (std::u16string_view prefix :
       {std::u16string_view(u"Local\\"), std::u16string_view(u"Global\\")}) {
    if (name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
  }
  return name;
}

}  // namespace win::internal
