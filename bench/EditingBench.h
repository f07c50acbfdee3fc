// The benchmarks of a document being edited: a keystroke in the middle of a document beside the
// incremental floor, the idle styling that follows it, a tab switch back to a document seen
// before, and the heap a document needs meanwhile.
#pragma once

#include "bench/Timing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brindle {
class GrammarCatalog;
}

namespace brindle::bench {

// What the run measured for one document. Times are seconds of CPU time of one operation.
//   insert, erase         a keystroke (a byte typed, the same byte deleted again): Lex from the
//                         edited line's start to 60 lines on, then Fold of that range;
//                         insertFloor, eraseFloor the incremental floor of the same keystroke,
//                         measured in pairs with it; insertRatio, eraseRatio per iteration.
//   idle                  the rest of the document after a keystroke, in chunks from the styled
//                         end, Lex and Fold each, until the styled end is the document's end;
//                         fresh a whole-document Lex and Fold by a lexer new to the text, then
//                         requests from the styled end on until it has styled all of it;
//                         idleRatio per iteration against it.
//   tabSwitch             a new lexer's whole-document Lex and Fold of the unchanged document
//                         whose lexer was just released, called on as a fresh pass is;
//                         tabRatio against a fresh pass.
//   peakPerByte           the highest heap during the keystrokes, over the heap before the
//                         document's lexer was made, per document byte; negative until measured.
// Every document is styled to its end before its keystrokes, idle styling and tab switches (a
// whole request on a long text is done in slices), and each keystroke meets the text of the
// one before styled to the end.
struct EditingFigures {
    std::string label;
    std::string language;
    std::size_t bytes = 0;
    std::string text;
    Samples insert, insertFloor, insertRatio;
    Samples erase, eraseFloor, eraseRatio;
    Samples idle, idleFresh, idleRatio;
    Samples tabSwitch, tabFresh, tabRatio;
    double peakPerByte = -1;
};

struct EditingSuite {
    std::vector<EditingFigures> figures;
};

// Builds the documents (python, javascript, c, json and html of about 100 KB and 1 MB) and
// registers the benchmarks, each with the given number of iterations.
void registerEditing(EditingSuite& suite, GrammarCatalog& grammars, int iterations);

// Prints the table of the editing benchmarks and returns the number of targets missed (none
// judged when judge is false).
int printEditingSummary(const EditingSuite& suite, bool judge);

} // namespace brindle::bench
