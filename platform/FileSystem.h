// File-system queries the catalogue and the grammar loader need: existence and kind of an entry,
// enumeration of a folder by a file-name pattern, and reading a whole file as raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindle::platform {

// The separator between the parts of a path on this platform.
#if defined(_WIN32)
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

enum class EntryKind { File, Directory };

// The kind of whatever exists under the path, or nullopt when nothing does (or it cannot be
// queried). Symbolic links are followed.
std::optional<EntryKind> entryKind(const std::u16string& path);

// The names (not paths) of the entries of a folder whose name matches a pattern in which '*'
// stands for any run of characters. nullopt when the enumeration cannot start; an empty list
// when nothing matches. Entries of every kind are returned, in the platform's order.
std::optional<std::vector<std::u16string>> listFolder(const std::u16string& folder,
                                                      const std::u16string& pattern);

// Every byte of a regular file, unchanged (no line-end or character conversion), read while
// other programs may read and write it. nullopt when the file cannot be opened or read, is not
// a regular file, or holds more than maxBytes (found before reading, or as it grows meanwhile).
std::optional<std::string> readFileBytes(const std::u16string& path,
                                         std::size_t maxBytes = SIZE_MAX);

} // namespace brindle::platform
