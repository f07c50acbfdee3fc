// Reading `brindle dump` output back, and what a dump of a range must say given the dump of the
// whole document.
#pragma once

#include <string>
#include <vector>

namespace brindle::test {

struct DumpRun {
    long start = 0;
    long end = 0;
    int style = 0;
    std::string name;
    bool operator==(const DumpRun&) const = default;
};

struct Dump {
    std::string lexer;
    long rangeStart = 0;
    long rangeEnd = 0;
    std::vector<DumpRun> runs;
    std::vector<std::string> levels; // "line level" lines, as written
};

Dump readDump(const std::string& text);

// The runs of the whole document cut to [start, end).
std::vector<DumpRun> runsWithin(const std::vector<DumpRun>& runs, long start, long end);

} // namespace brindle::test
