// Reading an input with a size limit, by the POSIX calls: the kind and size of the input are
// known before the first read.
#include "tools/brindle/InputFile.h"

#include "tools/brindle/CommandLine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::tools {

namespace {

// Closes the descriptor it holds, unless it is standard input.
struct Descriptor {
    int fd = -1;
    bool owned = false;
    ~Descriptor() {
        if (owned && fd >= 0)
            close(fd);
    }
};

std::string limitText(std::uint64_t maxSize) {
    return sizeText(maxSize) + " (--max-size)";
}

} // namespace

std::string inputName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

std::optional<std::string> readInput(const std::string& path, std::uint64_t maxSize,
                                     std::string& error) {
    const std::string name = inputName(path);
    Descriptor input;
    if (path == "-") {
        input.fd = STDIN_FILENO;
    } else {
        input.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        input.owned = true;
        if (input.fd < 0) {
            error = "cannot open " + name + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    struct stat status {};
    if (fstat(input.fd, &status) != 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const bool regular = S_ISREG(status.st_mode);
    if (regular && static_cast<std::uint64_t>(status.st_size) > maxSize) {
        error = name + " is " + std::to_string(status.st_size) + " bytes, more than the limit of " +
                limitText(maxSize);
        return std::nullopt;
    }

    std::string bytes;
    if (regular)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(input.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot read " + name + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        // A regular file may grow while it is read; it is held to the limit as a pipe is.
        if (bytes.size() + static_cast<std::size_t>(got) > maxSize) {
            error = name + " gave more than the limit of " + limitText(maxSize) +
                    "; it was not read to its end";
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace brindle::tools
