// Temporary folders and file helpers for the tests.
#include "support/TestPaths.h"

#include "platform/Utf16Conversion.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace brindle::test {

namespace fs = std::filesystem;

// Gives each test its own folder on disk, named from the process id and a counter shared by the
// whole process, so that test programs running side by side do not meet. The constructor clears
// what an earlier process with the same id left, and write and copy create parent folders before
// they touch a file.
TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("brindle-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error code form keeps a failed removal from throwing out of the destructor, which would
    // end the program.
    fs::remove_all(path_, ignored);
}

fs::path TempFolder::write(const fs::path& relative, const std::string& bytes) const {
    const fs::path target = path_ / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return target;
}

fs::path TempFolder::copy(const fs::path& from, const fs::path& relative) const {
    const fs::path target = path_ / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(from, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::u16string widePath(const fs::path& path) {
    return platform::utf16FromUtf8(path.string());
}

} // namespace brindle::test
