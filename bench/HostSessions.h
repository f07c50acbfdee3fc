// The benchmarks of the editor's view: the plug-in library loaded and its lexers driven only
// through its exports, on a document of our host, by the calls the editor makes after a
// keystroke, while it styles in idle time, and when it opens a document; a call may style less
// than it was asked, and the editor then calls again as it would. Clean and broken documents of
// every pack language.
#pragma once

#include "bench/Timing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brindle {
class GrammarCatalog;
}

namespace brindle::bench {

// What the run measured for one document typed into with one scenario. Times are seconds of CPU
// time; the keystroke figures are the calling thread's (the time the editor waits), the exact
// figures the process's (work on other threads counts too).
//   keystroke       per keystroke, the sum of the calls the editor makes for it: the screen (Lex
//                   and Fold from the edited line's start to 60 lines on) and the follow-up
//                   calls while the styled end is short of the screen's end; not idle styling.
//   floor, ratio    the incremental floor of the same keystroke, measured in pairs with it,
//                   and the ratio per keystroke.
//   longest         per keystroke, the longest single Lex or Fold call; longestIdle per burst,
//                   the longest call of the idle styling after it.
//   followUps       the most follow-up calls one keystroke needed.
//   exact           after the last keystroke of a burst: its calls and the idle styling after
//                   them until the styled end is the document's end; exactFloor the floor of
//                   that keystroke.
//   inexact         bursts after which the document's styles or levels differed from a fresh
//                   pass, or whose idle styling never reached the end.
//   faults          misuses of the document its host saw (writes outside it, ...).
struct TypingFigures {
    std::string label;
    std::string language;
    std::string kind;     // "clean" or "broken"
    std::string scenario; // "letters", "quote", "comment"
    std::size_t bytes = 0;
    Samples keystroke, floor, ratio, longest, longestIdle, exact, exactFloor;
    std::size_t followUps = 0;
    int inexact = 0;
    std::size_t faults = 0;
};

// What the run measured for one document opened: the document's styles cleared, then a new
// lexer's Lex and Fold of the whole document, the first screen, idle styling to the end.
//   longest   the longest single call; total the sum of all (process CPU time);
//   fresh     a fresh parse and query of the whole document (the floor's), ratio total/fresh,
//             in pairs; calls how many calls it took; inexact as for typing.
struct OpeningFigures {
    std::string label;
    std::string language;
    std::size_t bytes = 0;
    Samples longest, total, fresh, ratio, calls;
    int inexact = 0;
    std::size_t faults = 0;
};

// One hostile document (tests/support/HostileDocuments.h) opened as above, once: the longest
// call, the sum of all (process CPU), how many calls, and whether the styled end reached the
// document's end within the benchmark's bounds on calls and time; then a space typed in its
// middle, the screen and idle styling to the end: the longest of those calls and their sum
// (-1 when the opening did not reach the end), and whether they reached it.
struct HostileFigures {
    std::string label;
    std::string language;
    std::size_t bytes = 0;
    double longest = -1;
    double total = -1;
    std::size_t calls = 0;
    bool reached = false;
    double keyLongest = -1;
    double keyTotal = -1;
    bool keyReached = false;
    std::size_t faults = 0;
};

struct SessionSuite {
    std::vector<TypingFigures> typing;
    std::vector<OpeningFigures> opening;
    std::vector<HostileFigures> hostile;
};

// sizes: the document sizes to type into and open (every pack language); bigSizes: the further
// sizes opened for python, javascript, c and json (none for a short run); bursts: how often each
// scenario is typed and undone; hostile: whether the hostile documents are opened too (a lexer
// without bounds on its work never returns from the first of them).
struct SessionOptions {
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> bigSizes;
    int bursts = 3;
    bool hostile = false;
};

// Builds the documents and registers the benchmarks (named "host/...").
void registerSessions(SessionSuite& suite, GrammarCatalog& grammars, const SessionOptions& options);

// Prints the tables with the targets and which are missed (none judged when judge is false);
// returns the number of targets missed.
int printSessionSummary(const SessionSuite& suite, bool judge);

} // namespace brindle::bench
