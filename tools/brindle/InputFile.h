// Reading one input of brindle whole: a file, a pipe, a device or standard input, never more
// than a size limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brindle::tools {

// The bytes of the input at the path ("-" for standard input), or nullopt with a one-line
// reason in `error`. A regular file larger than maxSize is refused before anything is read;
// anything else (a pipe, a terminal, a device such as /dev/zero) is read until its end or until
// it has given more than maxSize bytes, which is an error.
std::optional<std::string> readInput(const std::string& path, std::uint64_t maxSize,
                                     std::string& error);

// How an input is named in messages: the path, or "standard input" for "-".
std::string inputName(const std::string& path);

} // namespace brindle::tools
