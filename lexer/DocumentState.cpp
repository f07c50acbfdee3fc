// Working out a document's whole-document styles and fold records, and keeping them up to date
// with the edits the editor makes.
#include "lexer/DocumentState.h"

#include "grammar/Grammar.h"
#include "grammar/ScannerWork.h"
#include "lexer/GrammarLookup.h"
#include "lexer/PlainDocuments.h"
#include "lexer/passes/BufferGrowth.h"
#include "lexer/passes/ChangedStretch.h"
#include "lexer/passes/HighlightPass.h"
#include "platform/Assert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace brindle {

namespace {

// Results of every state in the process are stamped from one counter, so that a stamp names one
// set of results even across the states a lexer takes over from the cache.
std::atomic<std::uint64_t> lastStamp{0};

// What makes every query run over a tree too costly, found along the path to an offset.
enum class Costly { no, deep, longRun };

// Whether the node's children hold kMaxUnnamedRun in a row that are not named, found without
// reading them all where their counts tell (so many unnamed ones among so few named ones that
// some run between two named ones is that long), else from the child at the offset on. The
// runtime's cursor looks for a later named sibling at every node it visits, so that a query run
// over such a run costs the square of its length (an error node of a hundred thousand unclosed
// brackets: half a minute for every run). Costs at most kMaxUnnamedRun steps.
bool longUnnamedRunAt(TSNode node, std::uint32_t offset) {
    constexpr std::uint32_t kRun = DocumentState::kMaxUnnamedRun;
    const std::uint32_t named = ts_node_named_child_count(node);
    const std::uint32_t unnamed = ts_node_child_count(node) - named;
    if (unnamed < kRun)
        return false;
    if (unnamed / (std::uint64_t{named} + 1) >= kRun)
        return true;
    TreeCursor cursor(node);
    if (ts_tree_cursor_goto_first_child_for_byte(cursor.get(), offset) < 0)
        return false;
    std::uint32_t run = 0;
    do {
        if (ts_node_is_named(ts_tree_cursor_current_node(cursor.get())))
            return false;
    } while (++run < kRun && ts_tree_cursor_goto_next_sibling(cursor.get()));
    return run == kRun;
}

// Whether the nodes from the root to the offset are kMaxDepth deep (counting no further), or
// one of them has kMaxUnnamedRun children in a row that are not named there. Costs the depth,
// and steps over the children of a node only where that many of them are not named.
Costly costlyAt(TSNode root, std::uint32_t offset) {
    TreeCursor cursor(root);
    for (std::uint32_t level = 0;; ++level) {
        if (longUnnamedRunAt(ts_tree_cursor_current_node(cursor.get()), offset))
            return Costly::longRun;
        if (level == DocumentState::kMaxDepth)
            return Costly::deep;
        if (ts_tree_cursor_goto_first_child_for_byte(cursor.get(), offset) < 0)
            return Costly::no;
    }
}

// The same at a few offsets spread over the bytes from `start` to `end` (excluded): a text
// nested that deep is so over most of its length.
Costly costlySomewhere(TSNode root, std::uint32_t start, std::uint32_t end) {
    constexpr std::uint32_t kSamples = 16;
    if (end <= start)
        return Costly::no;
    const std::uint32_t length = end - start;
    const std::uint32_t samples = std::min(kSamples, length);
    for (std::uint32_t sample = 0; sample < samples; ++sample) {
        const auto offset =
            static_cast<std::uint32_t>(start + std::uint64_t{length} * sample / samples);
        if (const Costly found = costlyAt(root, offset); found != Costly::no)
            return found;
    }
    return Costly::no;
}

} // namespace

DocumentState::DocumentState(const Grammar* grammar_, GrammarLookup* grammars_,
                             std::optional<std::uint32_t> paintStretch_)
    : grammar(grammar_), grammars(grammars_), paintStretch(paintStretch_), sites(grammars_),
      folds(&queries.allowance()) {
    held.add(grammar);
    parser.reset(ts_parser_new());
    // A language of an ABI version the runtime refuses leaves the parser without a language:
    // the passes then find no tree and do nothing.
    if (parser && grammar && grammar->language)
        ts_parser_set_language(parser.get(), grammar->language);
}

// Trees go before the parsers that made them. They are freed here, never by the release thread:
// a state may go while the library is being unloaded, too late for a thread to start or to keep
// the library loaded.
DocumentState::~DocumentState() {
    waitingTree.reset();
    comparison.reset();
    verifyTree.reset();
    sites.clear();
    tree.reset();
    parseBase.reset();
    verifyParser.reset();
    parser.reset();
}

const char* DocumentState::readCounted(void* payload, std::uint32_t byte, TSPoint,
                                       std::uint32_t* bytesRead) {
    auto* input = static_cast<CountedText*>(payload);
    if (byte >= input->text.size() || input->read > input->endAfter) {
        input->ended = input->ended || byte < input->text.size();
        *bytesRead = 0;
        return "";
    }
    *bytesRead =
        static_cast<std::uint32_t>(std::min<std::size_t>(input->text.size() - byte, kReadChunk));
    input->read += *bytesRead;
    return input->text.data() + byte;
}

bool DocumentState::holds(std::string_view text) const {
    return valid && (tree || !gaveUp_.empty()) && text_.size() == text.size() &&
           std::memcmp(text_.data(), text.data(), text.size()) == 0;
}

bool DocumentState::update(std::string_view text) {
    Progress progress;
    do
        progress = advance(text, UINT64_MAX);
    while (progress == Progress::pending);
    if (progress != Progress::ready)
        return false;
    paintTo(static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(text.size()), 0);
    return true;
}

DocumentState::Progress DocumentState::advance(std::string_view text, std::uint64_t work,
                                               bool passNow) {
    advanced = false;
    const RuntimeBytesScope counting(*runtimeBytes);
    // A finished parse whose pass waited: what changed takes a call a part (on a megabyte text
    // whose change reaches far, the runtime's changed ranges and the error nodes' take some
    // tens of milliseconds each, and so does the pass), then its pass comes first, and this
    // text is an edit of its results like any other. A call that must finish does it all.
    if (waiting) {
        if (!passNow && work != UINT64_MAX && stepWaitingChanges())
            return Progress::pending;
        while (stepWaitingChanges()) {
        }
        waiting = false;
        std::vector<ByteRange> changed = std::move(*waitingChanged);
        waitingRuntime.reset();
        waitingChanged.reset();
        waitingCompared.clear();
        const Progress passed = passOver(parseText, std::move(waitingTree), &changed);
        std::string().swap(parseText);
        if (passed != Progress::ready || holds(text))
            return passed;
    }
    if (!parser || !grammar || !grammar->highlightsQuery || text.empty())
        return Progress::failed;
    // Offsets inside a pass are 32-bit. A document of 4 GiB or more is not styled at all
    // rather than styled at wrapped offsets, and the tree of an earlier text goes, as after a
    // failed parse, so that folding does not describe a text that is no longer there.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        dropTree();
        return Progress::failed;
    }
    // Each byte's style depends only on the whole text: a text unchanged since the last
    // complete pass keeps the styles that pass painted, which are exactly what parsing and
    // querying again would give. The tree then stays the one parsed from that same text.
    if (holds(text)) {
        if (parsing) {
            // Typed back to the text of the results: the unfinished parse is not needed.
            ts_parser_reset(parser.get());
            parsing = false;
            parseBase.reset();
            std::string().swap(parseText);
        }
        return Progress::ready;
    }
    // A parse left unfinished resumes only over the same text; the text changed meanwhile, so
    // it starts again, from the kept tree edited to the new text.
    if (parsing && (parseText.size() != text.size() ||
                    std::memcmp(parseText.data(), text.data(), text.size()) != 0)) {
        ts_parser_reset(parser.get());
        parsing = false;
    }
    // A text given up for its queries stays plain while it changes little: its queries would
    // most likely spend all their work on it again, on every keystroke.
    if (!parsing && plainForQueries && stayPlain(text))
        return Progress::ready;
    if (!parsing) {
        std::string().swap(parseText);
        parseWork = 0;
        parseInput = CountedText{text, 0, lexLimit(text.size())};
        parseReadPause = kPauseReadBytes;
        overLimit = false;
        overMemory = false;
        overLexed = false;
        parseBase.reset();
        if (valid && tree) {
            parseEdit = findEdit(text_, text);
            const TSInputEdit input = inputEditOf(parseEdit, text_, text);
            parseBase.reset(ts_tree_copy(tree.get()));
            ts_tree_edit(parseBase.get(), &input);
            // The kept buffers grow now, before the parse makes the new tree's nodes: a buffer
            // that grows holds its old bytes and its new ones at once, and so does the old tree
            // beside the new one at the end of the parse. Their contents stay as they are.
            reserveWithSlack(text_, text.size());
            reserveWithSlack(styles_, text.size());
            if (keptLocals)
                viewNames(*keptLocals, text_);
        }
        parsing = true;
    }
    // The parse reads the caller's text during the call: when it resumes, the same bytes as the
    // copy it kept.
    parseInput.text = text;
    sliceLeft = work;
    sliceEnded = false;
    sliceReadEnd = work == UINT64_MAX ? UINT64_MAX : parseInput.lexed() + work * kSliceReadBytes;
    sliceMadeEnd = work == UINT64_MAX ? UINT64_MAX : runtimeBytes->made() + work * kSliceMadeBytes;
    const TSInput input{&parseInput, readCounted, TSInputEncodingUTF8, nullptr};
    const TSParseOptions options{this, &DocumentState::onParseProgress};
    TreePtr parsed;
    const ScannerStateCount scanned(parseInput.state);
    for (;;) {
        parsed.reset(ts_parser_parse_with_options(parser.get(), parseBase.get(), input, options));
        if (parsed || !parsePaused)
            break;
        // At a pause: the call goes on while its slice lasts.
        parsePaused = false;
        if (sliceLeft == 0 || parseInput.lexed() >= sliceReadEnd ||
            runtimeBytes->made() >= sliceMadeEnd) {
            sliceEnded = true;
            break;
        }
    }
    // A parse whose text was made to end early is given up, whatever it gave.
    if (parseInput.ended) {
        overLexed = true;
        parsed.reset();
    }
    if (!parsed) {
        if (overLimit || overMemory || overLexed) {
            // Given up: the runtime's partial parse goes, and the text shows plain.
            ts_parser_reset(parser.get());
            parsing = false;
            parseBase.reset();
            const std::string of = "the parse of its " + std::to_string(text.size()) + " bytes";
            giveUp(text, overMemory ? of + " was given up when it held more than " +
                                          std::to_string(memoryLimitFor(text.size()) >> 20) +
                                          " MB, the limit for its length"
                         : overLexed && parseInput.state > stateLimit(text.size())
                             ? of + " was given up when its scanner had restored more than " +
                                   std::to_string(stateLimit(text.size())) +
                                   " units of its state, the limit for its length"
                         : overLexed
                             ? of + " was given up when its lexer had read more than " +
                                   std::to_string(lexLimit(text.size())) +
                                   " bytes, the limit for its length"
                             : of + " was given up after " + std::to_string(parseWork * 100) +
                                   " steps of the parser, the limit for its length");
            std::string().swap(parseText);
            return Progress::ready;
        }
        if (sliceEnded) {
            // The parse goes on in a later call: it keeps its own copy of the text, which the
            // editor may have changed by then.
            if (parseText.empty())
                parseText.assign(text);
            return Progress::pending;
        }
        // No tree and no reason: a parser without a language.
        ts_parser_reset(parser.get());
        parsing = false;
        parseBase.reset();
        dropTree();
        return Progress::failed;
    }
    parsing = false;
    gaveUp_.clear();
    // A parse that took much of the call, or calls before it (it kept its own copy of the text
    // then), leaves its pass to the next ones, with its own copy of the text.
    if (!passNow && work != UINT64_MAX && ((work - sliceLeft) * 4 >= work || !parseText.empty()) &&
        valid && tree && parseBase) {
        if (parseText.empty())
            parseText.assign(text);
        waitingTree = std::move(parsed);
        waiting = true;
        return Progress::pending;
    }
    // The parse's copy of the text, if it kept one, goes before the pass, which works with both
    // trees.
    std::string().swap(parseText);
    return passOver(text, std::move(parsed));
}

bool DocumentState::stepWaitingChanges() {
    const auto length = static_cast<std::uint32_t>(parseText.size());
    const TSNode oldRoot = ts_tree_root_node(tree.get());
    const TSNode root = ts_tree_root_node(waitingTree.get());
    if (!waitingRuntime) {
        // Its long ranges narrowed (see editPass).
        NarrowedRanges narrowed =
            narrowChangedRanges(oldRoot, root, parseEdit, length,
                                runtimeChangedRanges(parseBase.get(), waitingTree.get(), length),
                                wholeStretchRun, !grammar->querySupertypes);
        waitingRuntime = std::move(narrowed.ranges);
        waitingCompared = std::move(narrowed.compared);
        return true;
    }
    if (waitingChanged)
        return false;
    waitingChanged = *waitingRuntime;
    waitingErrors.clear();
    // Without errors in either tree there are no error nodes to look into: no call of their own.
    if (!ts_node_has_error(oldRoot) && !ts_node_has_error(root))
        return false;
    if (!errorNodesKnown) {
        errorNodes = errorNodesOf(oldRoot);
        errorNodesKnown = true;
    }
    std::vector<ByteRange> errors;
    changedErrorNodes(oldRoot, errorNodes, root, parseEdit, length, *waitingRuntime, errors,
                      waitingErrors, waitingCompared);
    waitingChanged->insert(waitingChanged->end(), errors.begin(), errors.end());
    return true;
}

// The pass over a finished parse of text.
DocumentState::Progress DocumentState::passOver(std::string_view text, TreePtr parsed,
                                                const std::vector<ByteRange>* known) {
    // Every query run pays for the depth of the tree where it goes, and at every node for the
    // unnamed siblings after it: a text nested thousands of levels deep, or with thousands of
    // unnamed nodes in a row, would hold the editor for seconds on every keystroke, so it shows
    // plain. A fresh tree is looked at in a few places across the text, an edited one in a few
    // places across the edited bytes and a byte on either side (what an edit nests deeper holds
    // its bytes, typed one bracket at a time or pasted whole).
    {
        const TSNode root = ts_tree_root_node(parsed.get());
        const auto length = static_cast<std::uint32_t>(text.size());
        const Costly costly =
            valid && tree && parseBase
                ? costlySomewhere(root, parseEdit.start - std::min(parseEdit.start, 1u),
                                  std::min(length, parseEdit.newEnd + 1))
                : costlySomewhere(root, 0, length);
        if (costly != Costly::no) {
            parseBase.reset();
            giveUp(text, costly == Costly::deep
                             ? "it is nested more than " + std::to_string(kMaxDepth) +
                                   " levels deep, which no query can run over in time"
                             : "it holds " + std::to_string(kMaxUnnamedRun) +
                                   " or more unnamed nodes in a row (brackets or other tokens "
                                   "that nothing closed), which no query can run over in time");
            return Progress::ready;
        }
    }
    // Every search of the regular-expression engine in this pass draws on one allowance, and
    // every query run for this text, in this pass and in the paints and folds that follow, on
    // another.
    queries.budget().startPass(text.size());
    queries.allowance().start(static_cast<std::uint32_t>(text.size()));
    const bool styled = valid && tree && parseBase ? editPass(text, std::move(parsed), known)
                                                   : fullPass(text, std::move(parsed));
    advanced = styled;
    parseBase.reset();
    releaseWorkingLists();
    if (styled)
        givenUpForQueries();
    return styled ? Progress::ready : Progress::failed;
}

// Whether a parse of `length` bytes that has made `reports` reports and read `read` bytes is at
// one of its pauses (see kPauseReports); `readPause` is the read count of its next pause by
// reading.
bool DocumentState::atPause(std::size_t length, std::uint64_t reports, std::uint64_t read,
                            std::uint64_t& readPause) {
    bool pause = reports % (length >= kFinePausesFrom ? kFinePauseReports : kPauseReports) == 0;
    if (read >= readPause) {
        pause = true;
        readPause = read + kPauseReadBytes;
    }
    return pause;
}

bool DocumentState::onParseProgress(TSParseState* state) {
    auto* self = static_cast<DocumentState*>(state->payload);
    ++self->parseWork;
    if (self->parseWork > parseLimit(self->parseInput.text.size())) {
        self->overLimit = true;
        return true;
    }
    if (self->overMemoryLimit(self->parseInput.text.size())) {
        self->overMemory = true;
        return true;
    }
    if (self->parseInput.ended ||
        self->parseInput.state > stateLimit(self->parseInput.text.size())) {
        self->overLexed = true;
        return true;
    }
    // A slice ends at the first pause after its reports, or after its lexer read (or the
    // runtime asked the heap for) as much as they would let it.
    if (self->sliceLeft != UINT64_MAX && self->sliceLeft > 0)
        --self->sliceLeft;
    self->parsePaused = atPause(self->parseInput.text.size(), self->parseWork,
                                self->parseInput.lexed(), self->parseReadPause);
    return self->parsePaused;
}

// A text the runtime could not parse within its limit shows in the default style and folds flat
// (no tree, so no folds): the editor stays usable, and the next edit tries again.
void DocumentState::giveUp(std::string_view text, std::string reason) {
    gaveUp_ = "shown plain: " + reason;
    recordPlainDocument(grammar->name, gaveUp_);
    showPlain(text);
}

// The text in the default style, with no tree: nothing of an earlier text is kept, nor any
// check against a fresh parse to come.
void DocumentState::showPlain(std::string_view text) {
    dropTree();
    stopVerifying();
    text_.assign(text);
    styles_.assign(text.size(), '\0');
    stale.clear();
    report.painted.assign(1, ByteRange{0, static_cast<std::uint32_t>(text.size())});
    report.incremental = false;
    valid = true;
    stamp_ = ++lastStamp;
}

// Once the query runs for the text of the results have spent its allowance, the text is given up
// like a parse past its limit, and then stays plain until a part of it changes (see stayPlain).
bool DocumentState::givenUpForQueries() {
    const QueryAllowance& allowance = queries.allowance();
    if (!allowance.spent() || !valid || !tree)
        return false;
    const std::string text(text_);
    const std::string bytes = std::to_string(text.size());
    const std::string spent = allowance.outOfTime()
                                  ? std::to_string(allowance.used().count() / 1'000'000) + " ms"
                                  : std::to_string(allowance.work()) + " units";
    giveUp(text, "its queries were given up after " + spent + " of work over its " + bytes +
                     " bytes, the limit for its length; it stays plain until 1/" +
                     std::to_string(kRetryFraction) + " of it has changed");
    plainForQueries = true;
    plainLength = text.size();
    plainChanged = 0;
    return true;
}

// Shows a text that follows one given up for its queries plain too, without parsing it, while
// the bytes changed since that one (replaced or inserted, edit after edit) are fewer than a
// kRetryFraction-th of its length; past that, the text is tried again. Returns whether it
// stays plain.
bool DocumentState::stayPlain(std::string_view text) {
    const TextEdit edit = findEdit(text_, text);
    plainChanged += std::max(edit.oldEnd, edit.newEnd) - edit.start;
    if (plainChanged * kRetryFraction >= plainLength) {
        plainForQueries = false;
        return false;
    }
    showPlain(text);
    return true;
}

std::uint32_t DocumentState::paintTo(std::uint32_t end, std::uint32_t from, std::uint64_t budget,
                                     bool onward) {
    BRINDLE_ASSERT(valid);
    const RuntimeBytesScope counting(*runtimeBytes);
    end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(text_.size()));
    if (!valid || !tree)
        return end;
    // A stale remainder this short past the end is painted with what comes before it, rather
    // than left for a request of its own.
    constexpr std::uint32_t kSmallRemainder = 4096;
    constexpr std::uint64_t kLeastPaint = 4096;
    constexpr std::uint64_t kSweepCost = 4;
    const auto length = static_cast<std::uint32_t>(text_.size());
    const TSNode root = ts_tree_root_node(tree.get());
    std::uint64_t spent = 0;
    std::vector<ByteRange> scopes;
    while (!stale.empty()) {
        const ByteRange first = stale.ranges().front();
        if (first.start >= end)
            break;
        if (onward && first.start >= from && spent >= budget)
            return first.start;
        // A query run pays for reaching its range too (a step per sibling it passes, per level
        // of the tree on the way), however few bytes it paints: a paint goes on past the request
        // for the call's budget (or, where the last run paid mostly for reaching, as many bytes
        // as its work), so that the editor's next requests, whose size it fits to how long
        // this call took, find their bytes painted.
        const std::uint64_t reach =
            onward ? std::max<std::uint64_t>(
                         end, first.start + std::max<std::uint64_t>(budget, amortizeBytes))
                   : end;
        std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(first.end, reach));
        if (first.end > to && first.end - to <= kSmallRemainder)
            to = first.end;
        if (onward && first.start >= from) {
            const std::uint64_t allowed = std::max(
                {budget - std::min(budget, spent), kLeastPaint, std::uint64_t{amortizeBytes}});
            if (to - first.start > allowed)
                to = static_cast<std::uint32_t>(first.start + allowed);
        }
        ByteRange range{first.start, to};
        if (keptLocals && keptLocals->sweeping() && range.start >= keptLocals->covers.end &&
            range.start < keptLocals->sweepEnd) {
            // The bytes where the kept resolution is being worked out again are painted as it
            // goes, from its end on.
            if (range.start == keptLocals->covers.end) {
                range.end = std::min(range.end, keptLocals->sweepEnd);
                // Those bytes cost a locals run as well as the highlights run: each counts
                // kSweepCost times against the budget.
                if (onward && range.start >= from) {
                    const std::uint64_t left =
                        std::max(budget - std::min(budget, spent), kLeastPaint) / kSweepCost;
                    if (range.end - range.start > left)
                        range.end = static_cast<std::uint32_t>(range.start + left);
                }
                if (paintSweeping(range, text_)) {
                    stale.remove(range);
                    spent += kSweepCost * (range.end - range.start);
                    continue;
                }
            }
            // The run found other scopes than those kept: the bytes are painted whole scopes
            // at a time, like any others.
            keptLocals.reset();
        }
        // Inside the range whose resolution is kept, bytes are painted as they are asked for;
        // a range that reaches it from before stops there.
        if (keptLocals) {
            const ByteRange covers = keptLocals->covers;
            if (range.start >= covers.start && range.start < covers.end) {
                range.end = std::min(range.end, covers.end);
                paintKept(range, text_);
                stale.remove(range);
                spent += range.end - range.start;
                continue;
            }
            if (range.start < covers.start && range.end > covers.start)
                range.end = covers.start;
        }
        // The outermost local scopes the bytes reach into are painted whole: no reference in
        // one resolves through anything outside it.
        scopes.clear();
        if (localsQuery) {
            outermostScopes(root, queryRange(range, length), scopes);
            for (const ByteRange& scope : scopes) {
                range.start = std::min(range.start, scope.start);
                range.end = std::max(range.end, std::min(scope.end, length));
            }
        }
        paintInStretches(range, scopes, text_);
        stale.remove(range);
        spent += range.end - range.start;
        if (givenUpForQueries())
            return end;
    }
    releaseWorkingLists();
    const std::uint32_t firstStale = stale.firstFrom(0);
    return std::min(end, firstStale);
}

// The working lists keep their capacity for the next keystroke's pass, which needs little; what
// a pass over much of the text made them hold goes, so that a kept document holds no more than
// its results.
void DocumentState::releaseWorkingLists() {
    constexpr std::size_t kKeptEntries = 4096;
    if (spans.capacity() > kKeptEntries)
        std::vector<HighlightSpan>().swap(spans);
    if (localCaptures.capacity() > kKeptEntries)
        std::vector<LocalCapture>().swap(localCaptures);
}

// No check against a fresh parse is under way or to come.
void DocumentState::stopVerifying() {
    comparison.reset();
    releaseAside(verifyTree);
    if (verifyParser && verifying)
        ts_parser_reset(verifyParser.get());
    verifying = false;
    toVerify = false;
}

// Whatever was kept from a tree goes with it.
void DocumentState::dropTree() {
    waiting = false;
    releaseAside(waitingTree);
    waitingRuntime.reset();
    waitingChanged.reset();
    waitingCompared.clear();
    comparison.reset();
    releaseAside(verifyTree);
    valid = false;
    stamp_ = 0;
    folds.reset();
    stale.clear();
    sites.clear();
    keptLocals.reset();
    errorNodesKnown = false;
    releaseAside(tree);
}

bool DocumentState::fullPass(std::string_view text, TreePtr parsed) {
    dropTree();
    // A fresh parse needs no check against one.
    stopVerifying();
    const auto length = static_cast<std::uint32_t>(text.size());
    tree = std::move(parsed);
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    if (!highlights.cursor)
        highlights.cursor = newQueryCursor();
    if (!highlights.cursor) {
        dropTree();
        return false;
    }
    if (grammar->localsQuery && !localsQuery)
        localsQuery.emplace(grammar->localsQuery.get(), &queries.allowance());
    sites.collect(*grammar, text, &queries.budget(), &queries.allowance());
    text_.assign(text);
    styles_.resize(length);
    // Every byte waits to be painted: the first request paints what it reaches.
    stale.clear();
    stale.add(ByteRange{0, length});
    // On a long text the local scopes are worked out from the start a slice at a time, as the
    // paints reach them, rather than whole scopes at once (up to a few megabytes: each slice
    // indexes what is kept before it again, which over tens of megabytes costs more than one
    // run over the whole): a language whose scope is the whole
    // text (Lua's chunk, a JavaScript program) made the first screen's paint a run over all of
    // it.
    if (localsQuery && length >= kSweepFreshFrom && length <= kSweepFreshUpTo &&
        keptLocalsBytes <= length) {
        keptLocals = keepLocals(Locals{}, {}, ByteRange{0, 0}, highlights.predicates.usesLocals());
        keptLocals->sweepEnd = length;
    }
    report.painted.assign(1, ByteRange{0, length});
    report.incremental = false;
    valid = true;
    stamp_ = ++lastStamp;
    return true;
}

// The text is painted a stretch at a time, so that the spans of one stretch are held at once
// rather than those of the whole range: each stretch gets every span that reaches into it, and a
// stretch never ends inside one of the outermost local scopes (those the range holds, sorted),
// so the bytes get the styles one stretch over the whole range gives them.
void DocumentState::paintInStretches(ByteRange range, std::span<const ByteRange> scopes,
                                     std::string_view text) {
    std::vector<ByteRange> stretches;
    splitIntoStretches(range, scopes, stretchLengthFor(text.size()), stretches);
    for (const ByteRange& stretch : stretches)
        paint(stretch, text, Resolution::runAndKeep);
}

// Paints bytes inside the range whose resolution is kept, a stretch at a time: references take
// their kept styles, so no stretch needs the whole scopes around it.
void DocumentState::paintKept(ByteRange range, std::string_view text) {
    std::vector<ByteRange> stretches;
    splitIntoStretches(range, {}, stretchLengthFor(text.size()), stretches);
    for (const ByteRange& stretch : stretches)
        paint(stretch, text, Resolution::kept);
}

// Paints bytes from the end of the exact part of the kept resolution on, a stretch at a time,
// extending it over each stretch first. False when it cannot be extended (the stretches
// painted before that are painted).
bool DocumentState::paintSweeping(ByteRange range, std::string_view text) {
    std::vector<ByteRange> stretches;
    splitIntoStretches(range, {}, stretchLengthFor(text.size()), stretches);
    const auto length = static_cast<std::uint32_t>(text.size());
    const TSNode root = ts_tree_root_node(tree.get());
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    const SpansOver spansOver = [&](ByteRange over, const LocalNodes* nodes,
                                    std::vector<HighlightSpan>& out) {
        const UsingLocals reading(highlights.predicates, nodes);
        collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, out,
                          queryRange(over, length));
    };
    for (const ByteRange& stretch : stretches) {
        localCaptures.clear();
        gatherLocalCaptures(*localsQuery, root, localCaptures, queryRange(stretch, length));
        spans.clear();
        if (!extendKept(*keptLocals, localCaptures, text, stretch, spansOver, spans))
            return false;
        paintSpansWithSites(stretch, text);
    }
    return true;
}

// Paints the styles of the bytes of `range` from the spans that reach into it: the host
// highlights matches the runtime finds there, resolved against the local scopes found there,
// and the spans of the kept sites there. The caller makes sure that every span covering a byte
// of the range comes out of these runs and that the range holds whole the outermost scopes it
// touches, so the bytes get the styles a pass over the whole text gives them.
void DocumentState::paint(ByteRange range, std::string_view text, Resolution resolution) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const TSNode root = ts_tree_root_node(tree.get());
    const ByteRange runRange = queryRange(range, length);
    spans.clear();
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    const bool fromKept = resolution == Resolution::kept && keptLocals && localsQuery;
    Locals locals;
    if (localsQuery && !fromKept) {
        localCaptures.clear();
        gatherLocalCaptures(*localsQuery, root, localCaptures, runRange);
        locals = buildLocals(localCaptures, text);
    }
    // `#is? local` and `#is-not? local` read which nodes are locals, for this run only.
    LocalNodes localNodes;
    if (localsQuery && highlights.predicates.usesLocals())
        localNodes = fromKept ? keptLocalNodes(*keptLocals) : findLocalNodes(locals);
    {
        const UsingLocals scope(highlights.predicates, &localNodes);
        collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, spans, runRange);
        // A run whose work is far above what its bytes need (pack queries use under three a
        // byte) paid mostly for reaching them: later lazy paints go on for that many bytes.
        const std::uint32_t bytes = range.end - range.start;
        if (highlights.figures.work > kReachingWork + 16 * std::uint64_t{bytes})
            amortizeBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                std::max<std::uint64_t>(amortizeBytes, highlights.figures.work), length));
    }
    // Only the document's own spans exist yet: injected ones are never restyled.
    if (fromKept) {
        restyleResolved(*keptLocals, spans);
    } else if (localsQuery) {
        const std::vector<ResolvedReference> resolved = resolveLocalsKeeping(locals, spans);
        if (resolution == Resolution::runAndKeep && range.end - range.start >= keptLocalsBytes)
            keptLocals = keepLocals(locals, resolved, range, highlights.predicates.usesLocals());
    }
    paintSpansWithSites(range, text);
}

// Paints the bytes of `range` from the spans of the document's own query over it (in `spans`)
// and those of the sites reaching into it.
void DocumentState::paintSpansWithSites(ByteRange range, std::string_view text) {
    const TSNode root = ts_tree_root_node(tree.get());
    // Every site reaching into the range is known first.
    if (sites.collectUnknown(range, *grammar, root, text))
        folds.levelsChanged();
    for (const KeptSite& site : sites.all()) {
        if (site.end <= range.start || site.start >= range.end)
            continue;
        const std::uint32_t siteLength = site.end - site.start;
        const ByteRange inSite{std::max(range.start, site.start) - site.start,
                               std::min(range.end, site.end) - site.start};
        PreparedQuery& injected = queries.get(site.grammar->highlightsQuery.get(), captureStyles);
        collectHighlights(injected, ts_tree_root_node(site.tree.get()), text.data() + site.start,
                          siteLength, SpanOrigin{site.start, true}, spans,
                          queryRange(inSite, siteLength));
    }
    sortSpans(spans);
    paintSpans(spans, range.start, range.end, styles_.data() + range.start);
}

// The outermost local scopes that the locals matches the runtime finds in `range` hold: no
// reference inside one resolves through anything outside it.
void DocumentState::outermostScopes(TSNode root, ByteRange range, std::vector<ByteRange>& out) {
    std::vector<ByteRange> scopes;
    gatherLocalScopes(*localsQuery, root, scopes, range);
    std::sort(scopes.begin(), scopes.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::uint32_t coveredTo = 0;
    bool any = false;
    for (const ByteRange& scope : scopes) {
        if (any && scope.end <= coveredTo)
            continue;
        out.push_back(scope);
        coveredTo = std::max(coveredTo, scope.end);
        any = true;
    }
}

bool DocumentState::editPass(std::string_view text, TreePtr parsed,
                             const std::vector<ByteRange>* known, bool checked) {
    // The kept buffers grow by a little: they are as long as the document and grow a keystroke
    // at a time. (A parse with the kept tree has grown them already, before its new nodes.)
    reserveWithSlack(text_, text.size());
    reserveWithSlack(styles_, text.size());
    // The kept definitions' names view the kept text, which may have moved.
    if (keptLocals)
        viewNames(*keptLocals, text_);
    const std::string_view oldText = text_;
    const auto oldLength = static_cast<std::uint32_t>(oldText.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    // The edit was found when the parse started, from the same two texts.
    const TextEdit edit = parseEdit;

    // The changed stretches: the replaced bytes with a byte on either side, every range in
    // which the two trees differ, and the error nodes whose insides changed, each apart. A node
    // that lies wholly outside them, not touching them, is the same node in both trees, over
    // the same bytes, and roots the same matches in both.
    // The old tree goes when the pass is done, whichever way it ends: to the release thread when
    // a check replaced it (it shares no node with the new tree), else at once. (An edit's old
    // tree shares most of its nodes, and its own few go back to the heap for the next parse to
    // reuse: handed over, they make that parse slower by more than they cost here.)
    struct OldTree {
        DocumentState& state;
        TreePtr tree;
        bool aside;
        ~OldTree() {
            if (aside)
                state.releaseAside(tree);
        }
    } const old{*this, std::move(tree), checked};
    const TSNode oldRoot = ts_tree_root_node(old.tree.get());
    const TSNode root = ts_tree_root_node(parsed.get());
    // Trees compared node by node give every range where they differ, inside error nodes too;
    // a pass that waited has both kinds of range in one list, which changedStretches treats
    // alike. The runtime's long ranges are narrowed to where the trees differ inside them: a
    // comment opened near the middle turns the root into an error node, which the runtime
    // counts as changed over the whole text, the nodes before the comment included.
    NarrowedRanges narrowed;
    if (!known)
        narrowed = narrowChangedRanges(oldRoot, root, edit, length,
                                       runtimeChangedRanges(parseBase.get(), parsed.get(), length),
                                       wholeStretchRun, !grammar->querySupertypes);
    const std::vector<ByteRange>& runtimeChanged = known ? *known : narrowed.ranges;
    std::vector<ByteRange> changedErrors;
    if (!known) {
        // The old tree's error nodes were found by the pass that brought it (or are found now,
        // after a fresh parse); the new tree's are found where they can be.
        if (!errorNodesKnown)
            errorNodes = errorNodesOf(oldRoot);
        std::vector<ByteRange> newErrors;
        changedErrorNodes(oldRoot, errorNodes, root, edit, length, runtimeChanged, changedErrors,
                          newErrors, narrowed.compared);
        errorNodes = std::move(newErrors);
    } else if (!checked) {
        // A pass that waited found them with what changed.
        errorNodes = std::move(waitingErrors);
        waitingErrors.clear();
    }
    // A tree the check against a fresh parse brings has its error nodes found when the next
    // edit needs them.
    errorNodesKnown = !checked;
    const std::vector<ByteRange> changed =
        changedStretches(edit, length, runtimeChanged, changedErrors);
    std::vector<ByteRange> oldChanged;
    std::vector<ByteRange> oldQueryRanges;
    std::vector<ByteRange> queryRanges;
    for (const ByteRange& range : changed) {
        oldChanged.push_back(edit.rangeToOld(range));
        oldQueryRanges.push_back(queryRange(oldChanged.back(), oldLength));
        queryRanges.push_back(queryRange(range, length));
    }
    tree = std::move(parsed);

    // The kept resolution of local scopes holds through an edit that changes no scope outside
    // the changed stretches: the scopes and definitions that come, go or change their style are
    // updated in it and the references of their names resolved again (painted again where
    // that changes them), and so are the references of the changed stretches.
    LocalRuns goneLocals;
    LocalRuns cameLocals;
    std::optional<DefinitionEdit> definitionEdit;
    // A long changed stretch (a quote that opens a string to the end of the file) is painted
    // whole anyway: only the matches that reach out of it matter for what else to paint, and
    // those are the matches over its first or last byte. Runs over those two bytes find the
    // same bytes to paint again as a run over the whole stretch, at a fraction of its cost.
    std::vector<ByteRange> oldRuns;
    std::vector<ByteRange> runs;
    LongStretches longStretches;
    for (std::size_t index = 0; index < changed.size(); ++index) {
        appendStretchRuns(oldChanged[index], oldLength, wholeStretchRun, oldRuns);
        appendStretchRuns(changed[index], length, wholeStretchRun, runs);
        if (changed[index].end - changed[index].start > wholeStretchRun) {
            longStretches.before.push_back(oldQueryRanges[index]);
            longStretches.after.push_back(queryRanges[index]);
        }
    }
    // The kept resolution is checked with the locals runs over the same ranges. An edit with a
    // long changed stretch (or one made while the resolution is still being worked out again)
    // cuts it at the first change instead: what is kept from there on is worked out again a
    // slice at a time as the bytes are painted, rather than all of it now (from its start,
    // when the change comes before it).
    const bool cutting =
        keptLocals && localsQuery && (!longStretches.after.empty() || keptLocals->sweeping());
    if (keptLocals && localsQuery && !cutting) {
        gatherLocalRuns(*localsQuery, oldRoot, oldRuns, goneLocals);
        gatherLocalRuns(*localsQuery, root, runs, cameLocals);
        gatherLocalRuns(*localsQuery, root, longStretches.after, longStretches.inside);
        definitionEdit = planDefinitionEdit(*keptLocals, goneLocals, oldText, cameLocals, text,
                                            edit, longStretches);
        if (!definitionEdit)
            keptLocals.reset();
    } else if (!cutting) {
        keptLocals.reset();
    }
    // The spans of the changed stretches over kept definitions, before and after: a
    // definition's style comes from the spans over exactly its range.
    std::vector<HighlightSpan> definitionSpansBefore;
    std::vector<HighlightSpan> definitionSpansAfter;
    auto overDefinition = [&](const HighlightSpan& span) {
        return std::binary_search(keptLocals->definitionKeys.begin(),
                                  keptLocals->definitionKeys.end(), rangeKey(span.start, span.end));
    };

    // Bytes to paint again: the changed stretches, every capture of a match rooted in them in
    // either tree (such a match may have come or gone, and its captures reach as far as its
    // root), and every site that came or went.
    std::vector<ByteRange> repaint(changed);
    PreparedQuery& highlights = queries.get(grammar->highlightsQuery.get(), captureStyles);
    for (const ByteRange& range : oldRuns) {
        spans.clear();
        collectHighlights(highlights, oldRoot, oldText.data(), oldLength, SpanOrigin{}, spans,
                          range);
        for (HighlightSpan span : spans) {
            const ByteRange moved = edit.rangeToNew({span.start, span.end});
            repaint.push_back(moved);
            if (keptLocals && overDefinition(span)) {
                span.start = moved.start;
                span.end = moved.end;
                definitionSpansBefore.push_back(span);
            }
        }
    }
    const ByteRange oldCovers = keptLocals ? keptLocals->extent() : ByteRange{};
    if (keptLocals)
        moveWithEdit(*keptLocals, edit);
    for (const ByteRange& range : runs) {
        spans.clear();
        collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, spans, range);
        for (const HighlightSpan& span : spans) {
            repaint.push_back({span.start, span.end});
            if (keptLocals && overDefinition(span))
                definitionSpansAfter.push_back(span);
        }
    }
    if (keptLocals) {
        auto order = [](const HighlightSpan& a, const HighlightSpan& b) {
            return std::tie(a.start, a.end, a.priority, a.patternIndex, a.style) <
                   std::tie(b.start, b.end, b.priority, b.patternIndex, b.style);
        };
        std::sort(definitionSpansBefore.begin(), definitionSpansBefore.end(), order);
        std::sort(definitionSpansAfter.begin(), definitionSpansAfter.end(), order);
        const std::vector<ByteRange> restyled =
            differingRanges(definitionSpansBefore, definitionSpansAfter);
        const SpansOver spansOver = [&](ByteRange range, const LocalNodes* nodes,
                                        std::vector<HighlightSpan>& out) {
            const UsingLocals reading(highlights.predicates, nodes);
            collectHighlights(highlights, root, text.data(), length, SpanOrigin{}, out,
                              queryRange(range, length));
        };
        if (cutting) {
            const CapturesOver capturesOver = [&](ByteRange range, std::vector<LocalCapture>& out) {
                gatherLocalCaptures(*localsQuery, root, out, queryRange(range, length));
            };
            const std::uint32_t firstChange = changed.empty() ? length : changed.front().start;
            if (const std::optional<std::uint32_t> cut =
                    cutKept(*keptLocals, std::max(firstChange, keptLocals->covers.start), restyled,
                            capturesOver))
                repaint.push_back({*cut, keptLocals->sweepEnd});
            else
                keptLocals.reset();
        } else if (applyDefinitionEdit(*keptLocals, *definitionEdit, restyled, longStretches.after,
                                       text, spansOver, repaint)) {
            std::vector<LocalCapture>& came = cameLocals.captures;
            came.insert(came.end(), longStretches.inside.captures.begin(),
                        longStretches.inside.captures.end());
            replaceReferences(*keptLocals, goneLocals.captures, came, text, edit,
                              longStretches.after);
        } else {
            keptLocals.reset();
        }
    }
    // A reference resolves within its outermost scope: where the old tree had such a scope
    // around the change, every reference in it may now resolve differently, unless the
    // resolution kept for it holds.
    if (localsQuery) {
        // (Scopes inside a changed stretch are painted with it.)
        std::vector<ByteRange> scopes;
        for (const ByteRange& range : oldRuns)
            outermostScopes(oldRoot, range, scopes);
        for (const ByteRange& scope : scopes) {
            if (keptLocals && oldCovers.start <= scope.start && scope.end <= oldCovers.end)
                continue;
            repaint.push_back(edit.rangeToNew(scope));
        }
    }
    // The sites and the folds follow the edit.
    const EditRecord record{edit, oldText, text, oldRoot, root, changed, oldChanged};
    sites.edit(record, *grammar, repaint, wholeStretchRun);
    folds.edit(record, grammar, sites.all());

    // Everything else keeps its style, moved with the bytes after the change.
    const std::uint32_t tail = oldLength - edit.oldEnd;
    if (length > oldLength) {
        styles_.resize(length);
        std::memmove(styles_.data() + edit.newEnd, styles_.data() + edit.oldEnd, tail);
    } else if (length < oldLength) {
        std::memmove(styles_.data() + edit.newEnd, styles_.data() + edit.oldEnd, tail);
        styles_.resize(length);
    }
    text_.assign(text);
    if (keptLocals)
        viewNames(*keptLocals, text_);

    // What is to be painted again waits, with what earlier passes left, for a request to reach
    // it; painting takes whole the new tree's outermost scopes that it reaches into.
    for (ByteRange& range : repaint)
        range.end = std::min(range.end, length);
    mergeRanges(repaint);
    stale.edit(edit, length);
    stale.add(repaint);
    report.painted = repaint;
    report.incremental = true;
    valid = true;
    stamp_ = ++lastStamp;
    // The runtime's incremental tree can differ from a fresh parse where either tree has errors:
    // such a text is parsed afresh once the editor is idle, and what differs is painted again.
    stopVerifying();
    verifyWork = 0;
    toVerify = ts_node_has_error(oldRoot) || ts_node_has_error(root);
    return true;
}

// Whether the runtime holds more for the state than a text of `length` bytes may. Trees still
// being freed by the release thread, and blocks waiting to be given back, count until they are
// gone: they are waited for and freed before a parse is given up for the figure, so that the
// decision is the one a state freeing its trees at once would make.
bool DocumentState::overMemoryLimit(std::size_t length) {
    const std::size_t limit = memoryLimitFor(length);
    if (runtimeBytes->held() <= limit)
        return false;
    awaitTreeReleases(*runtimeBytes);
    runtimeBytes->releaseDeferred(SIZE_MAX);
    return runtimeBytes->held() > limit;
}

// A call that finds a tree still being walked waits for it a little (the walk takes some ten
// milliseconds a megabyte), so that an editor calling again at once does not call many times for
// nothing while it goes on.
bool DocumentState::releaseSome() {
    const bool walking = treeReleasesPending(*runtimeBytes, kReleaseWait);
    return runtimeBytes->releaseDeferred(kFreesPerCall) || walking;
}

// The walk first: a walk that ends hands its blocks over before it stops counting as under way,
// so that none can be missed between the two looks.
bool DocumentState::releasing() const {
    return treeReleasesPending(*runtimeBytes) || runtimeBytes->deferredBlocks() > 0;
}

// A long text's tree is freed by the release thread, so that the call never waits for the
// runtime's walk over its nodes; a short one's at once, in a fraction of a millisecond.
void DocumentState::releaseAside(TreePtr& dropped) {
    if (dropped && ts_node_end_byte(ts_tree_root_node(dropped.get())) > kReleaseAsideFrom)
        releaseTree(std::move(dropped), runtimeBytes);
    dropped.reset();
}

bool DocumentState::verify(std::uint64_t work) {
    const RuntimeBytesScope counting(*runtimeBytes);
    if (!toVerify || !valid || !tree)
        return false;
    const bool parsedNow = !verifyTree;
    if (!verifyTree) {
        if (!verifyParser) {
            verifyParser.reset(ts_parser_new());
            if (!verifyParser || !ts_parser_set_language(verifyParser.get(), grammar->language)) {
                toVerify = false;
                return false;
            }
        }
        if (!verifying) {
            verifyInput = CountedText{text_, 0, lexLimit(text_.size())};
            verifyReadPause = kPauseReadBytes;
        }
        verifying = true;
        // The kept text may have moved since the last call (it grows when a parse starts).
        verifyInput.text = text_;
        verifySliceLeft = work;
        verifyReadEnd =
            work == UINT64_MAX ? UINT64_MAX : verifyInput.lexed() + work * kSliceReadBytes;
        verifyMadeEnd =
            work == UINT64_MAX ? UINT64_MAX : runtimeBytes->made() + work * kSliceMadeBytes;
        const TSInput input{&verifyInput, readCounted, TSInputEncodingUTF8, nullptr};
        const TSParseOptions options{this, &DocumentState::onVerifyProgress};
        TreePtr fresh;
        const ScannerStateCount scanned(verifyInput.state);
        for (;;) {
            fresh.reset(ts_parser_parse_with_options(verifyParser.get(), nullptr, input, options));
            if (fresh || !verifyPaused)
                break;
            verifyPaused = false;
            if (verifySliceLeft == 0 || verifyInput.lexed() >= verifyReadEnd ||
                runtimeBytes->made() >= verifyMadeEnd)
                break;
        }
        if (verifyInput.ended) {
            verifyWork = UINT64_MAX;
            fresh.reset();
        }
        if (!fresh) {
            // Past the limit a fresh parse is given up: the incremental tree stays.
            if (verifyWork == UINT64_MAX)
                stopVerifying();
            return false;
        }
        verifying = false;
        // The two trees share no node: they are compared node by node, a slice a call, from
        // this one on.
        verifyTree = std::move(fresh);
        comparison = std::make_unique<TreeComparison>(tree.get(), verifyTree.get());
    }
    // Freeing the kept tree when the fresh one takes its place costs some ten milliseconds a
    // megabyte: a call that compared much leaves that to the next.
    if (!comparison->done()) {
        // The call that finished the parse compares a quarter slice.
        const std::uint64_t slice = work == UINT64_MAX ? UINT64_MAX
                                    : parsedNow        ? kCompareNodes / 4
                                                       : kCompareNodes;
        if (!comparison->step(slice) ||
            (work != UINT64_MAX && comparison->visited() > kCompareNodes / 4))
            return false;
    }
    const std::vector<ByteRange> differing = comparison->differing();
    comparison.reset();
    TreePtr fresh = std::move(verifyTree);
    toVerify = false;
    const std::uint64_t before = stamp_;
    // The fresh tree takes the incremental one's place as if after an edit that changed no
    // byte: the ranges where the two differ are painted again, and sites and folds follow.
    // The text is the same: its query runs go on drawing on the allowance of its results.
    const std::string current(text_);
    const auto length = static_cast<std::uint32_t>(current.size());
    const TextEdit pendingEdit = parseEdit;
    parseEdit = TextEdit{length, length, length};
    queries.budget().startPass(current.size());
    // The kept tree shares no node with the fresh one; the pass hands it to the release thread,
    // which walks it while the editor goes on and leaves its blocks for the calls after this one
    // to give back to the heap.
    const bool styled = editPass(current, std::move(fresh), &differing, true);
    parseEdit = pendingEdit;
    releaseWorkingLists();
    // What an edit pass schedules does not apply: the tree is a fresh parse now.
    toVerify = false;
    if (styled)
        givenUpForQueries();
    return styled && stamp_ != before;
}

bool DocumentState::onVerifyProgress(TSParseState* state) {
    auto* self = static_cast<DocumentState*>(state->payload);
    ++self->verifyWork;
    if (self->verifyWork > parseLimit(self->text_.size()) ||
        self->overMemoryLimit(self->text_.size()) || self->verifyInput.ended ||
        self->verifyInput.state > stateLimit(self->text_.size())) {
        // Past a limit the check is given up: the incremental tree stays.
        self->verifyWork = UINT64_MAX;
        return true;
    }
    // Pauses as a parse of the text does (see kPauseReports).
    if (self->verifySliceLeft != UINT64_MAX && self->verifySliceLeft > 0)
        --self->verifySliceLeft;
    self->verifyPaused = atPause(self->text_.size(), self->verifyWork, self->verifyInput.lexed(),
                                 self->verifyReadPause);
    return self->verifyPaused;
}

const std::vector<int>& DocumentState::foldLevels() {
    return foldLevelsTo(SIZE_MAX);
}

const std::vector<int>& DocumentState::foldLevelsTo(std::size_t lastLine) {
    const RuntimeBytesScope counting(*runtimeBytes);
    static const std::vector<int> none;
    if (!valid)
        return none;
    if (!tree)
        return folds.levelsTo(lastLine, text_, nullptr, grammar, sites.all());
    const TSNode root = ts_tree_root_node(tree.get());
    // The levels of these lines take the folds of the sites that start on them.
    if (sites.collectUnknown({0, folds.endOfLine(lastLine, text_)}, *grammar, root, text_))
        folds.levelsChanged();
    const std::vector<int>& levels = folds.levelsTo(lastLine, text_, &root, grammar, sites.all());
    // The folds and injections queries draw on the text's allowance too.
    if (givenUpForQueries())
        return folds.levelsTo(lastLine, text_, nullptr, grammar, sites.all());
    return levels;
}

std::string DocumentState::paintWhole() {
    const RuntimeBytesScope counting(*runtimeBytes);
    if (!valid)
        return {};
    const std::string kept = styles_;
    paint({0, static_cast<std::uint32_t>(text_.size())}, text_, Resolution::run);
    std::string whole = std::move(styles_);
    styles_ = kept;
    return whole;
}

std::size_t DocumentState::approximateBytes() const {
    return sizeof(*this) + text_.capacity() + styles_.capacity() + parseText.capacity() +
           painted.styles.capacity() + paintedLevels.levels.capacity() * sizeof(int) +
           spans.capacity() * sizeof(HighlightSpan) +
           localCaptures.capacity() * sizeof(LocalCapture) + folds.approximateBytes() +
           (keptLocals ? keptLocals->approximateBytes() : 0) + sites.approximateBytes() +
           (comparison ? comparison->differing().capacity() * sizeof(ByteRange) : 0) +
           runtimeBytes->deferredBlocks() * sizeof(void*) + runtimeBytes->held();
}

} // namespace brindle
