// Reading the dump format of the command-line host.
#include "DumpReading.h"

#include <algorithm>
#include <sstream>

namespace brindle::test {

// Turns the text of a dump into a Dump one line at a time, and cuts run lists to a range for
// comparison. A line "runs" or "levels" sets the section that decides how later lines are read;
// before either, a line with no known keyword is dropped.
Dump readDump(const std::string& text) {
    Dump dump;
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        if (line.starts_with("lexer ")) {
            dump.lexer = line.substr(6);
        } else if (line.starts_with("range ")) {
            std::string word;
            words >> word >> dump.rangeStart >> dump.rangeEnd;
        } else if (line == "runs" || line == "levels") {
            section = line;
        } else if (section == "runs") {
            DumpRun run;
            words >> run.start >> run.end >> run.style >> run.name;
            dump.runs.push_back(run);
        } else if (section == "levels") {
            dump.levels.push_back(line);
        }
    }
    return dump;
}

std::vector<DumpRun> runsWithin(const std::vector<DumpRun>& runs, long start, long end) {
    std::vector<DumpRun> cut;
    for (const DumpRun& run : runs) {
        const long from = std::max(run.start, start), to = std::min(run.end, end);
        // Ends are exclusive, so a run that only touches the range drops out: 5 to 9 cut to [3, 5)
        // gives from 5, to 5.
        if (from < to)
            cut.push_back({from, to, run.style, run.name});
    }
    return cut;
}

} // namespace brindle::test
