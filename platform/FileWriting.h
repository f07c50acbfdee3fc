// Writing a whole file so that readers see either the old file or the new one, never a part,
// and making the folders it goes into.
#pragma once

#include <string>
#include <string_view>

namespace brindle::platform {

// Whether writeFileAtomically may put the new file in place of an existing one.
enum class ExistingFile { Keep, Replace };

// Writes the bytes to a new file beside the path (named after it and this process), flushes it
// to the disk and renames it to the path. With ExistingFile::Keep an entry already at the path
// makes it fail, with the entry untouched. With ExistingFile::Replace an existing file belongs
// to its user: a symbolic link (a reparse point on Windows) is written through, the new file
// going beside the link's final target and replacing that; the new file keeps the old one's
// permissions (its attributes on Windows); and a file without write permission for anyone
// (read-only on Windows) or that this process may not write is not replaced. False on any
// failure, and nothing is left behind: the path holds what it held before.
bool writeFileAtomically(const std::u16string& path, std::string_view bytes, ExistingFile existing);

// Makes the folder and every missing folder above it. True when the folder exists afterwards.
bool makeFolders(const std::u16string& path);

} // namespace brindle::platform
