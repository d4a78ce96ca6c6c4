// Where our Windows layer keeps the objects that processes of one user share by name (named
// events, the sockets that stand in for named pipes): a private directory of the user's runtime
// directory, and the file names made from object names.
//
//   std::string directory;
//   if (!win::internal::GetSharedObjectDirectory("events", &directory)) return fail();
//   std::string path = directory + "/" + win::internal::NamedObjectFileName(name, false, 200);
//
// The base directory is "$XDG_RUNTIME_DIR/kiln" when that variable names an absolute path, else
// "/tmp/kiln-runtime-<uid>"; it and its sub-directories are made with mode 0700 and must be real
// directories (not links) owned by the calling user, with no access for group or others (a
// directory of ours whose mode is wider is narrowed). Only the user's own processes can reach
// what lies inside. Any thread may call.

#ifndef WIN_KERNEL_INTERNAL_NAMED_OBJECT_FILES_H_
#define WIN_KERNEL_INTERNAL_NAMED_OBJECT_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace win::internal {

// The base directory, made when missing. False (errno set) when it cannot be made or fails the
// ownership and mode checks.
bool GetUserRuntimeDirectory(std::string* path);

// The sub-directory `name` (one component) of the base directory, made when missing, with the
// same checks.
bool GetSharedObjectDirectory(std::string_view name, std::string* path);

// A file name for an object name: the UTF-8 bytes of the name, with ASCII letters folded to
// lower case when `fold_case` is set, letters, digits, '-', '_' and '.' kept (a leading '.'
// excepted) and every other byte written as '%' and two hexadecimal digits. A result longer than
// `maximum_length` bytes is replaced by '#' and 32 hexadecimal digits of a 128-bit hash of the
// name, so different names give different files in practice. Never empty: the empty name
// gives "%".
std::string NamedObjectFileName(std::u16string_view name, bool fold_case,
                                std::size_t maximum_length);

// The name without a leading kernel namespace ("Local\" or "Global\"), which has no
// meaning between the processes of one user here.
std::u16string_view StripObjectNamespace(std::u16string_view name);

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_NAMED_OBJECT_FILES_H_
