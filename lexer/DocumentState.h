// The editing state of one document: everything a lexer works out about the document's whole
// text, kept from one request to the next. The lexer asks it to catch up with the text the
// editor holds, then writes what the editor asked for from the whole-document results; how
// they are written to the document is the lexer's business, never this state's.
#pragma once

#include "grammar/Grammar.h"
#include "grammar/RuntimeBytes.h"
#include "grammar/TreeRelease.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/FoldState.h"
#include "lexer/InjectionSites.h"
#include "lexer/passes/ByteRange.h"
#include "lexer/passes/CaptureStyleMap.h"
#include "lexer/passes/Folding.h"
#include "lexer/passes/HighlightSpan.h"
#include "lexer/passes/Injections.h"
#include "lexer/passes/KeptLocals.h"
#include "lexer/passes/Locals.h"
#include "lexer/passes/PreparedQuery.h"
#include "lexer/passes/Repaint.h"
#include "lexer/passes/StaleRanges.h"
#include "lexer/passes/TreeComparison.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct Grammar;
class GrammarLookup;

// Fields:
//   grammar        borrowed from the catalogue, never freed here; may be null.
//   grammars       where injected languages are looked up; borrowed, may be null.
//   captureStyles  the capture-name map, also used for injected languages.
//   parser         owned; null only when none could be created.
//   tree           owned; null until a pass has parsed, and after a failed parse.
//   queries        the prepared form of every highlights query run so far, the grammar's own
//                  and injected languages'.
//   text, styles   the text of the last complete pass and the style of each of its bytes;
//                  valid says they belong together and to tree.
//   sites          the injection sites of the text; their trees also give folds (folding never
//                  parses). They go with tree.
//   localsQuery    the capture kinds of the grammar's locals query, worked out by the first
//                  pass that runs it.
//   folds          the fold levels of the lines of text and what they come from.
//   report         what the last update did, for tests and tools.
//   runtimeBytes   what the runtime holds for the state's trees, parsers and cursors.
class DocumentState {
public:
    // Painting goes a stretch at a time: of kPaintStretch bytes, or a quarter of the text when
    // that is more. Small stretches hold few spans at once; a few long ones on a long text keep
    // the number of query runs small, each of which costs at least the depth of the tree (on a
    // text nested a hundred thousand levels deep, far more than its spans). A state made with
    // a paintStretch paints stretches of exactly that many bytes (tests make them small).
    static constexpr std::uint32_t kPaintStretch = 32u << 10;
    static constexpr std::uint32_t kStretchesPerText = 4;

    DocumentState(const Grammar* grammar, GrammarLookup* grammars,
                  std::optional<std::uint32_t> paintStretch = std::nullopt);
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;
    ~DocumentState();

    // Parse work is counted in the runtime's progress reports, one per hundred steps of its
    // parser, never in time, so that a parse stops at the same place on every machine. A parse
    // that has spent kParseBaseWork and one more per kParseBytesPerWork bytes of its text is given
    // up: the text is shown in the default style and folds flat (see gaveUp()). Every pack language
    // parses its documents, clean or broken, in a small fraction of that.
    // A pack language's parse makes about one report per hundred bytes, some forty to seventy
    // reports a millisecond; the limit is some twenty-five times that per byte.
    static constexpr std::uint64_t kParseBaseWork = 2'000;
    static constexpr std::uint64_t kParseBytesPerWork = 4;
    static constexpr std::uint64_t parseLimit(std::size_t length) {
        return kParseBaseWork + length / kParseBytesPerWork;
    }
    // The lexer's work is counted too, in the bytes of text it reads: the runtime gets the text
    // kReadChunk bytes at a time and asks for the next chunk each time its lexer, or a grammar's
    // scanner, goes past the one it holds (or back before it). The progress reports do not see
    // this work: a scanner that looks ahead to the end of the text from every byte (Bash's over
    // NUL bytes) makes no more reports than any text and reads the square of its length. A parse
    // whose lexer has read lexLimit bytes is given up (its text ends at once, so that the report
    // under way ends soon), and a call's slice ends after kSliceReadBytes a report of its slice.
    // Pack languages read one to two bytes a byte of their documents, and up to four where a
    // comment left open near the start is read to the end and the rest lexed again.
    // Nor do the reports see the state the runtime hands a grammar's external scanner back
    // before every token it lexes with it, whose restoring costs what the state holds (HTML's
    // scanner rebuilds its stack of open elements each time: elements left open by the hundred
    // thousand took a quarter of a minute in a few thousand reports). Those states are counted
    // in units (stateUnits: a unit per four bytes, and a state that fills what the runtime keeps
    // of one counts as if it held some sixty times more), which count as bytes read for a
    // call's slice and the pauses; a parse whose scanner has restored stateLimit units is given
    // up. Pack documents restore under two units a byte (an HTML page: a third), a page with a
    // hundred elements left open near its start some twenty (and parses four times as slowly),
    // a thousand nested elements forty on their 40 KB.
    static constexpr std::uint32_t kReadChunk = 256;
    static constexpr std::uint64_t kLexBase = std::uint64_t{256} << 10;
    static constexpr std::uint64_t kLexPerByte = 16;
    static constexpr std::uint64_t lexLimit(std::size_t length) {
        return kLexBase + kLexPerByte * length;
    }
    static constexpr std::uint64_t kSliceReadBytes = 1024;
    // Nor do the reports see the work of the runtime's error recovery, where a report may stand
    // for twenty times the usual work (CSS after an unclosed string: half a millisecond a
    // report, where a clean parse makes forty a millisecond). That work makes and copies the
    // stacks' arrays of nodes: a call's slice also ends once the runtime has asked for
    // kSliceMadeBytes a report of its slice (see RuntimeBytes::made). A clean parse asks for
    // some four kilobytes a report, that recovery for two hundred.
    static constexpr std::uint64_t kSliceMadeBytes = 8192;
    static constexpr std::uint64_t kStateBase = std::uint64_t{4} << 20;
    static constexpr std::uint64_t kStatePerByte = 16;
    static constexpr std::uint64_t stateLimit(std::size_t length) {
        return kStateBase + kStatePerByte * length;
    }
    // Every parse pauses at the same points, whatever the slices of the calls that run it:
    // after every kPauseReports progress reports (every kFinePauseReports in a text of
    // kFinePausesFrom bytes or more), and each time its lexer has read kPauseReadBytes more; a
    // call's slice ends at the first pause after its work is spent. The runtime resumes a
    // paused parse differently from one never paused where its error recovery holds several
    // versions of the stack, so pauses that depend on the parse alone keep the tree a function
    // of the text: a parse in slices gives what one in a single call gives. (What the runtime
    // asks of the heap is not a function of the parse alone, since the parser keeps blocks from
    // one parse to the next, so it ends slices but makes no pause.) A long text pauses more
    // often, so that a slice ends soon after its work is spent where reports come slowly (a
    // recovery there may take half a millisecond a report); resuming (the token under way is
    // lexed again) costs nothing to speak of.
    static constexpr std::uint64_t kPauseReports = 100;
    static constexpr std::uint64_t kFinePauseReports = 10;
    static constexpr std::size_t kFinePausesFrom = 32u << 10;
    static constexpr std::uint64_t kPauseReadBytes = kPauseReports * kSliceReadBytes;
    // A parse that makes the runtime hold more than this for the document is given up too, so
    // that the runtime's allocation failing never takes the editor down: pack languages hold
    // some 35 to 75 bytes a byte of real files, and a JSON file of numbers alone 160.
    static constexpr std::size_t kMemoryBase = std::size_t{32} << 20;
    static constexpr std::size_t kMemoryPerByte = 256;
    static constexpr std::size_t memoryLimit(std::size_t length) {
        return kMemoryBase + kMemoryPerByte * length;
    }

    // A text whose tree is this many levels deep is shown plain (see gaveUp()): every query run
    // costs the depth where it goes, and no real file comes near it.
    static constexpr std::uint32_t kMaxDepth = 4096;
    // So is a text with a node that has this many children in a row that are not named: at every
    // node a query run visits, the runtime's cursor looks for a later named sibling, so that such
    // a run costs every query run the square of its length. Real files hold a few in a row.
    static constexpr std::uint32_t kMaxUnnamedRun = 4096;

    enum class Progress {
        ready,   // the results belong to the text (painted or stale, see paintTo)
        pending, // the parse of the text is not finished: call again with the same text
        failed,  // the text cannot be styled (see update)
    };

    // One step towards results for text: parses it for at most `parseWork` progress reports
    // (resuming the parse an earlier call left unfinished, when the text is the same; starting
    // afresh when it is not), and once the parse is done, works out what the change reaches.
    // Bytes to paint again are left stale: paintTo paints them.
    // With passNow false, a parse that finishes after a quarter of the call's work or more, or
    // in a later call than the one that began it, leaves its pass (the changed ranges, the runs
    // over them, sites and folds, which together cost as much as the parse's slice again on a
    // long text, and far more where the change reaches far) to the calls after it: this one
    // returns pending. Those calls then work out what changed, a part a call (the runtime's
    // changed ranges; the error nodes whose insides changed, where either tree has errors), and
    // the call after them makes the pass.
    Progress advance(std::string_view text, std::uint64_t parseWork, bool passNow = true);

    // Paints stale bytes before `end`, from the first on: all of those before `from`, and from
    // there on about `budget` bytes more (whole local scopes, so possibly more), or with
    // `onward` false every stale byte before `end` and none past it. Returns the end of the
    // exact prefix: `end` when no byte before it is stale any more, else the first stale byte.
    // Requires results (advance returned ready; checked by BRINDLE_ASSERT).
    std::uint32_t paintTo(std::uint32_t end, std::uint32_t from, std::uint64_t budget,
                          bool onward = true);

    // Where the text of the results or the one before it has errors, the runtime's incremental
    // tree may differ from a fresh parse. verify() parses the text afresh for at most `work`
    // progress reports a call (resuming where the last call left off), then compares the two
    // trees node by node, a slice a call (all at once with `work` UINT64_MAX); once done, the
    // fresh tree replaces the incremental one and whatever differs waits stale, to be painted.
    // Returns whether the results changed. converging() tells whether a check is still to come.
    bool verify(std::uint64_t work);
    bool converging() const { return toVerify; }
    // Frees a share of the blocks of trees the state let go (see TreeRelease); returns whether
    // some are left, or a tree is still being walked. For the calls that bring no new text.
    bool releaseSome();
    bool releasing() const;
    // Whether the last advance() brought the results to a new text (a keystroke's call, which
    // leaves the check to the calls after it).
    bool advancedText() const { return advanced; }

    // A painted range at least this long keeps its resolution of local scopes (see
    // KeptLocals): later paints inside it and edits that change no scope outside the changed
    // stretches then cost what they paint, not the length of its scopes.
    static constexpr std::uint32_t kKeptLocalsBytes = 16u << 10;
    // A fresh text this long, and no longer than kSweepFreshUpTo, works out its local scopes
    // from the start a slice at a time.
    static constexpr std::uint32_t kSweepFreshFrom = 256u << 10;
    static constexpr std::uint32_t kSweepFreshUpTo = 4u << 20;
    // For tests: keep the resolution of painted ranges from this length on.
    void keepLocalsFrom(std::uint32_t bytes) { keptLocalsBytes = bytes; }
    // For tests: the range whose resolution is kept and exact, if any. After an edit with a long
    // changed stretch it ends at the first change, and the paints after it extend it again.
    std::optional<ByteRange> keptLocalsRange() const {
        return keptLocals ? std::optional<ByteRange>(keptLocals->covers) : std::nullopt;
    }

    // A changed stretch longer than this is painted whole without a query run over it: the
    // other bytes to paint again are found by runs over its first and last bytes.
    static constexpr std::uint32_t kWholeStretchRun = 4096;
    // For tests: run over whole changed stretches only up to this length.
    void runWholeStretchesUpTo(std::uint32_t bytes) { wholeStretchRun = bytes; }

    // For tests: what the runtime holds for this document once the trees it let go are freed.
    std::size_t runtimeHeld() const {
        awaitTreeReleases(*runtimeBytes);
        return runtimeBytes->held();
    }

    // For tests: the bytes the runtime may hold for this document, in place of memoryLimit.
    void limitMemory(std::size_t bytes) { memoryLimitOverride = bytes; }

    // Whether a parse is left unfinished: the results are still those of an earlier text.
    bool parsePending() const { return parsing || waiting; }
    // For tests: whether a finished parse's pass waits for the next call.
    bool passWaits() const { return waiting; }
    // The text of the parse left unfinished (the editor's text when the call that left it
    // ended); empty when none is.
    std::string_view pendingText() const {
        return parsing || waiting ? std::string_view(parseText) : std::string_view();
    }

    // Why the last text was not parsed or queried, when it was given up; empty otherwise.
    const std::string& gaveUp() const { return gaveUp_; }

    // Every query run that brings one text's results about draws on one allowance of work (see
    // QueryAllowance), started for each new text: the pass, the paints and the folds that follow
    // for it, and its check against a fresh parse. A text whose runs spend it is given up, and
    // the texts after it stay plain, neither parsed nor queried, until a kRetryFraction-th of
    // its bytes have changed: typing into a text its queries cannot style does not pay the whole
    // allowance again on every keystroke, and a large change (a paste, a deletion of much of
    // it) tries again. The state goes with the document (a tab switch, the cache), and so does
    // this.
    static constexpr std::size_t kRetryFraction = 8;
    const QueryAllowance& queryWork() const { return queries.allowance(); }

    // What was last written into the editor's style and fold-level buffers for this document:
    // it belongs to the document, so a new lexer taking up this state knows it too.
    PaintedStyles painted;
    PaintedLevels paintedLevels;
    std::uint64_t paintedStamp = 0;
    std::uint64_t paintedLevelsStamp = 0;

    // Brings the whole-document results up to text: afterwards styles() and foldLevels() are
    // those of a fresh pass over text with the tree the parse gave. The text kept from the last
    // update tells what changed (common prefix and suffix): the kept tree is edited and parsed
    // again with it, and only what the change can reach is queried and painted again. Returns
    // false when text could not be styled (no grammar, parser or highlights query; a parse or
    // query cursor that failed; a text of 4 GiB or more): styles() is then empty. An empty
    // text is never styled and leaves the state untouched (returns false). A text past the
    // limits of its parse or queries is given up: it is shown plain (styles all default, folds
    // flat; see gaveUp()) and update returns true.
    bool update(std::string_view text);

    // Names the current results: an update that changes them gives a stamp no results of any
    // state had before; 0 when there are none. Results with the same stamp are the same styles
    // and fold levels.
    std::uint64_t stamp() const { return stamp_; }

    // Whether the results belong to exactly these bytes.
    bool holds(std::string_view text) const;

    // The style of every byte of the text of the last successful update; empty when none.
    std::string_view styles() const {
        return valid ? std::string_view(styles_) : std::string_view();
    }
    std::string_view text() const { return valid ? std::string_view(text_) : std::string_view(); }

    // The fold level of every line of the text of the last successful update (one more than
    // its line ends), made on first demand from the tree and the injected trees. Empty when
    // there are no valid results.
    const std::vector<int>& foldLevels();
    // The same, exact for the lines up to lastLine (the folds of later lines are looked for when
    // a later request reaches them); the other lines' levels may lack folds.
    const std::vector<int>& foldLevelsTo(std::size_t lastLine);

    // The tree of the last successful parse (borrowed; valid until the next update), or null.
    const TSTree* syntaxTree() const { return tree.get(); }
    // Whether there are results: styles and levels of a text, from a tree or given up.
    bool hasResults() const { return valid; }
    const Grammar* documentGrammar() const { return grammar; }
    std::span<const KeptSite> injectionSites() const { return sites.all(); }

    // What the last update that changed anything did: the bytes it painted again, merged and in
    // order, and whether it parsed with the kept tree.
    struct UpdateReport {
        std::vector<ByteRange> painted;
        bool incremental = false;
    };
    const UpdateReport& lastUpdate() const { return report; }

    // For tests: the styles of the whole text painted afresh from the kept trees and sites, as
    // a pass over the whole text with those trees gives them. The kept styles stay as they are.
    std::string paintWhole();

    // Heap bytes the state holds: its texts and records, and what the runtime's allocator
    // counted for its trees, parsers and cursors (runtimeBytes). For the cache's budget.
    std::size_t approximateBytes() const;

private:
    bool fullPass(std::string_view text, TreePtr parsed);
    Progress passOver(std::string_view text, TreePtr parsed,
                      const std::vector<ByteRange>* known = nullptr);
    // With `known`, the ranges where the kept tree and `parsed` differ, worked out beforehand:
    // by comparing the trees node by node (the check against a fresh parse, `checked`: the two
    // trees share no node), or the runtime's changed ranges of the parse from parseBase with
    // the error nodes whose insides changed (a pass that waited); otherwise those two are
    // worked out here.
    bool editPass(std::string_view text, TreePtr parsed,
                  const std::vector<ByteRange>* known = nullptr, bool checked = false);
    // The next part of what changed for the pass that waits, if one is left that takes a call
    // of its own; returns whether it worked one out.
    bool stepWaitingChanges();
    void stopVerifying();
    void giveUp(std::string_view text, std::string reason);
    void showPlain(std::string_view text);
    bool givenUpForQueries();
    bool stayPlain(std::string_view text);
    static bool onParseProgress(TSParseState* state);
    static bool atPause(std::size_t length, std::uint64_t reports, std::uint64_t read,
                        std::uint64_t& readPause);
    // The length of the stretches a paint of a text of `length` bytes goes in.
    std::uint32_t stretchLengthFor(std::size_t length) const {
        return paintStretch ? *paintStretch
                            : std::max(kPaintStretch,
                                       static_cast<std::uint32_t>(length / kStretchesPerText));
    }
    static const char* readCounted(void* payload, std::uint32_t byte, TSPoint,
                                   std::uint32_t* bytesRead);
    static bool onVerifyProgress(TSParseState* state);
    void paintInStretches(ByteRange range, std::span<const ByteRange> scopes,
                          std::string_view text);
    // How a paint resolves local references: by running the locals query over its range
    // (`run`, and `runAndKeep` to keep what it found when the range is long), or from the
    // kept resolution that holds the range (`kept`).
    enum class Resolution { run, runAndKeep, kept };
    void paint(ByteRange range, std::string_view text, Resolution resolution);
    void paintKept(ByteRange range, std::string_view text);
    bool paintSweeping(ByteRange range, std::string_view text);
    void paintSpansWithSites(ByteRange range, std::string_view text);
    void releaseWorkingLists();
    void outermostScopes(TSNode root, ByteRange range, std::vector<ByteRange>& out);
    void dropTree();

    // The grammars of the trees, parsers and queries below; goes after them.
    GrammarHold held;
    const Grammar* grammar;
    GrammarLookup* grammars;
    std::optional<std::uint32_t> paintStretch;
    CaptureStyleMap captureStyles;
    ParserPtr parser;
    TreePtr tree;
    PreparedQueries queries;
    std::string text_;
    std::string styles_;
    bool valid = false;
    std::uint64_t stamp_ = 0;
    InjectionSites sites;
    std::optional<LocalsQuery> localsQuery;
    // The resolution of the last long painted range, kept through edits that change no scope
    // outside the changed stretches, and cut short at the change by an edit with a long one
    // (paints then extend it again); goes with tree.
    std::optional<KeptLocals> keptLocals;
    std::uint32_t keptLocalsBytes = kKeptLocalsBytes;
    std::uint32_t wholeStretchRun = kWholeStretchRun;
    FoldState folds;
    // The bytes of the outermost error nodes of tree, when errorNodesKnown (see
    // changedErrorNodes).
    std::vector<ByteRange> errorNodes;
    bool errorNodesKnown = false;
    UpdateReport report;
    // The bytes whose kept styles wait to be painted.
    StaleRanges stale;
    // A parse in progress: the text it reads, once a call has ended with the parse unfinished
    // (its own copy, so that it stays put between calls; a parse done in the call that began it
    // makes none), the kept tree edited to that text (null for a parse from nothing), the work
    // it has spent, and what this call may still spend.
    bool parsing = false;
    // A finished parse of parseText whose pass waits for the next calls (see advance), and what
    // changed that those calls worked out: the runtime's changed ranges, then those with the
    // error nodes' (waitingChanged, complete); the long runtime ranges narrowed as the
    // narrowing compared them (waitingCompared), and the error nodes of waitingTree
    // (waitingErrors, with waitingChanged).
    bool waiting = false;
    TreePtr waitingTree;
    std::optional<std::vector<ByteRange>> waitingRuntime;
    std::optional<std::vector<ByteRange>> waitingChanged;
    std::vector<ByteRange> waitingCompared;
    std::vector<ByteRange> waitingErrors;
    std::string parseText;
    TreePtr parseBase;
    std::uint64_t parseWork = 0;
    std::uint64_t sliceLeft = 0;
    // What the parse's text changed of the results' text, when it parses with the kept tree.
    TextEdit parseEdit;
    // The text a parse reads, counted (see readCounted): the bytes handed out so far, past how
    // many the text is made to end at once (the parse is then given up), and whether it was;
    // and the units of state its scanner restored (see stateLimit).
    struct CountedText {
        std::string_view text;
        std::uint64_t read = 0;
        std::uint64_t endAfter = UINT64_MAX;
        bool ended = false;
        std::uint64_t state = 0;
        std::uint64_t lexed() const { return read + state; }
    };
    CountedText parseInput;
    std::uint64_t sliceReadEnd = UINT64_MAX;
    std::uint64_t sliceMadeEnd = UINT64_MAX;
    bool sliceEnded = false;
    // The read count of the parse's next pause, and whether the parse stopped at a pause.
    std::uint64_t parseReadPause = kPauseReadBytes;
    bool parsePaused = false;
    bool overLexed = false;
    bool overLimit = false;
    bool overMemory = false;
    bool advanced = false;
    // How far a lazy paint goes on past its request, after runs that paid mostly for reaching
    // their bytes (see paintTo); 0 until one did.
    std::uint32_t amortizeBytes = 0;
    static constexpr std::uint64_t kReachingWork = 4096;
    std::optional<std::size_t> memoryLimitOverride;
    std::size_t memoryLimitFor(std::size_t length) const {
        return memoryLimitOverride.value_or(memoryLimit(length));
    }
    std::string gaveUp_;
    // After a text given up for its queries: its length, and the bytes changed since.
    bool plainForQueries = false;
    std::size_t plainLength = 0;
    std::size_t plainChanged = 0;
    // The check of an incremental tree against a fresh parse of text_: whether one is to come,
    // whether its parse is under way, the work it has spent, and what this call may spend.
    ParserPtr verifyParser;
    bool toVerify = false;
    bool verifying = false;
    std::uint64_t verifyWork = 0;
    std::uint64_t verifySliceLeft = 0;
    CountedText verifyInput;
    std::uint64_t verifyReadEnd = UINT64_MAX;
    std::uint64_t verifyMadeEnd = UINT64_MAX;
    std::uint64_t verifyReadPause = kPauseReadBytes;
    bool verifyPaused = false;
    // Once the fresh parse is done: its tree, and its comparison with the kept one, which visits
    // kCompareNodes pairs of nodes a call (some six milliseconds); the call that takes the fresh
    // tree in is the one that finishes the comparison only if that visited few.
    TreePtr verifyTree;
    std::unique_ptr<TreeComparison> comparison;
    static constexpr std::uint64_t kCompareNodes = 40'000;

    // The length of text past which a tree that goes wholly (one a check replaced, or dropped) is
    // freed by the release thread (see releaseAside); a shorter text's goes in a millisecond.
    static constexpr std::uint32_t kReleaseAsideFrom = 64u << 10;
    void releaseAside(TreePtr& dropped);
    bool overMemoryLimit(std::size_t length);
    // How many blocks of a tree let go releaseSome frees (a millisecond or two of the heap's
    // work).
    static constexpr std::size_t kFreesPerCall = 100'000;
    // How long releaseSome waits at most for a tree being walked.
    static constexpr std::chrono::microseconds kReleaseWait{4'000};
    // Every runtime block made for this state is counted here: each call that runs the runtime
    // on its objects counts in a scope of it, and so does the release thread for the trees it
    // frees, which keeps the account alive until it is done.
    std::shared_ptr<RuntimeBytes> runtimeBytes = std::make_shared<RuntimeBytes>();
    // Working lists of a pass, kept for their capacity.
    std::vector<HighlightSpan> spans;
    std::vector<LocalCapture> localCaptures;
};

} // namespace brindle
