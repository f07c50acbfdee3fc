// The editor's view: the plug-in library loaded as the editor loads it, its lexers made with
// CreateLexer and called only through the lexer interface, on a document of our host that the
// benchmark edits as the editor does (the styled end moves back to each edit). The calls are
// the editor's: after a keystroke, the screen from the edited line's start and more calls while
// the styled end is short of the screen's end; idle styling in chunks sized by the measured cost
// per byte until the styled end is the document's end; on opening, the styles cleared and the
// whole document asked for, then the screen and idle styling.
#include "bench/HostSessions.h"

#include "bench/Corpus.h"
#include "bench/Floor.h"
#include "catalog/GrammarCatalog.h"
#include "folder/LanguageNames.h"
#include "folder/PackLanguages.h"
#include "grammar/Grammar.h"
#include "host/LexerHandle.h"
#include "lexer/passes/ByteRange.h"
#include "platform/DynamicLibrary.h"
#include "tests/support/HostileDocuments.h"
#include "tools/common/HostDocument.h"
#include "tools/common/PluginExports.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace brindle::bench {

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = BRINDLE_SOURCE_DIR;
const fs::path kPluginPath = BRINDLE_PLUGIN_PATH;

// The screen the editor styles after a keystroke: from the edited line's start, 60 lines on.
constexpr Position kScreenLines = 60;
// Idle styling: each chunk is worth this much time at the measured cost per byte, within the
// bounds below; the cost is a moving average of the chunks styled so far (a quarter weight on
// the newest), as the editor keeps it.
constexpr double kIdleSeconds = 0.020;
constexpr double kIdleMinBytes = 512;
constexpr double kIdleMaxBytes = 128 << 10;
constexpr double kIdleStartSecondsPerByte = 1e-6;
// A lexer that never lets the styled end reach its goal: the editor would go on calling; the
// benchmark gives up after this many calls or this much CPU time and counts the document as
// never exact.
constexpr std::size_t kMaxCalls = 200000;
constexpr double kMaxSeconds = 300;

constexpr double kKeystrokeMedianTarget = 1.5;
constexpr double kKeystrokeWorstTarget = 2.0;
constexpr double kCallTarget = 0.016;
constexpr double kExactFactor = 1.5;
constexpr double kExactExtra = 0.020;
constexpr double kOpeningTarget = 1.2;

// The languages opened at the big sizes too.
const char* const kBigLanguages[] = {"python", "javascript", "c", "json"};

// How much of a document's start the first lexer of a load styles before an opening is timed.
constexpr std::size_t kWarmBytes = 16 << 10;

// The editor's buffer for a lexer name.
constexpr int kLexerNameCapacity = 100;

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Keystrokes come at a typist's pace, tens of milliseconds apart, and the plug-in's own thread
// (which frees the trees a lexer let go) has long finished between them. Before each keystroke
// the benchmark waits for the process's other threads to go quiet, so that neither the floor
// nor the calls share the heap and the caches with work a real editor would have seen done.
void awaitOtherThreadsQuiet() {
    double others = processSeconds() - threadSeconds();
    for (int wait = 0; wait < 2'000; ++wait) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
        const double now = processSeconds() - threadSeconds();
        if (now - others < 20e-6)
            return;
        others = now;
    }
}

// The plug-in library, loaded from the build and asked for its lexers as the editor asks on
// start-up (the count, then each name), which makes it find its grammars. Each load has a catalogue
// of its own, so nothing a lexer of an earlier load left in the catalogue's cache serves a lexer of
// this one; only one load is alive at a time (a second load of the same path would share the
// first).
class Plugin {
public:
    explicit Plugin(const fs::path& path = kPluginPath) {
        library_ = platform::loadLibrary(path.u16string(), &error_);
        if (library_)
            exports_ = tools::bindPluginExports(library_);
        if (library_ && !exports_.hasLexerProvider())
            error_ = "the plug-in lacks the lexer provider's exports";
        if (!loaded())
            return;
        const int count = exports_.GetLexerCount();
        for (int index = 0; index < count; ++index)
            tools::lexerNameAt(exports_, static_cast<unsigned int>(index), kLexerNameCapacity);
    }
    bool loaded() const { return library_ && exports_.hasLexerProvider(); }
    const std::string& error() const { return error_; }
    LexerHandle create(const std::string& language) const {
        return loaded() ? LexerHandle(exports_.CreateLexer(makeLexerName(language).c_str()))
                        : LexerHandle();
    }

private:
    std::string error_;
    platform::LibraryHandle library_;
    tools::PluginExports exports_;
};

// The host document as the editor keeps it. ChangeLexerState only tells the editor that the
// lexer's state changed there (it redraws, and its paint asks for what is not styled yet, as
// the benchmark does after each call anyway), so it is counted, not a fault.
class EditorDocument : public tools::HostDocument {
public:
    using HostDocument::HostDocument;
    void BRINDLE_METHOD ChangeLexerState(Position, Position) override { ++lexerStateChanges; }
    std::size_t lexerStateChanges = 0;
};

// The calls made for one purpose: their CPU time (the calling thread's), the longest one, how
// many.
struct Calls {
    double seconds = 0;
    double longest = 0;
    std::size_t count = 0;
    void add(double time) {
        seconds += time;
        longest = std::max(longest, time);
        ++count;
    }
};

// The editor's colouring of [start, end): Lex, then Fold with the same range and initial style
// (the style before start).
void colourise(ILexer5& lexer, EditorDocument& document, Position start, Position end,
               Calls& calls) {
    const Position length = end - start;
    if (length <= 0)
        return;
    const int initial = start > 0 ? static_cast<unsigned char>(document.StyleAt(start - 1)) : 0;
    const auto from = static_cast<PositionU>(start);
    calls.add(timed([&] { lexer.Lex(from, length, initial, &document); }));
    calls.add(timed([&] { lexer.Fold(from, length, initial, &document); }));
}

// The editor's EnsureStyledTo: when the styled end is short of the position, colour from the
// start of its line to the position. False when nothing was short.
bool ensureStyledTo(ILexer5& lexer, EditorDocument& document, Position position, Calls& calls) {
    if (document.styledEnd() >= position)
        return false;
    const Position start = document.LineStart(document.LineFromPosition(document.styledEnd()));
    colourise(lexer, document, start, position, calls);
    return true;
}

// The paint of a screen ending at the position: calls until the styled end reaches it. False
// when the lexer never let it.
bool paint(ILexer5& lexer, EditorDocument& document, Position end, Calls& calls) {
    while (ensureStyledTo(lexer, document, end, calls)) {
        if (calls.count >= kMaxCalls || calls.seconds >= kMaxSeconds)
            return false;
    }
    return true;
}

// The editor's measure of a lexer's cost per byte, which sizes its idle styling chunks.
class IdleRate {
public:
    Position chunk() const {
        return static_cast<Position>(
            std::clamp(kIdleSeconds / secondsPerByte_, kIdleMinBytes, kIdleMaxBytes));
    }
    void add(Position bytes, double seconds) {
        // Too few bytes say nothing steady about the cost.
        if (bytes < 8)
            return;
        const double sample = seconds / static_cast<double>(bytes);
        secondsPerByte_ = std::clamp(0.25 * sample + 0.75 * secondsPerByte_,
                                     kIdleSeconds / kIdleMaxBytes, kIdleSeconds / kIdleMinBytes);
    }

private:
    double secondsPerByte_ = kIdleStartSecondsPerByte;
};

// Idle styling: chunks from the styled end until it is the document's end. False when the lexer
// never let it get there.
bool idleToEnd(ILexer5& lexer, EditorDocument& document, IdleRate& rate, Calls& calls) {
    while (document.styledEnd() < document.Length()) {
        const Position from = document.styledEnd();
        const Position goal = std::min(from + rate.chunk(), document.Length());
        const double before = calls.seconds;
        ensureStyledTo(lexer, document, goal, calls);
        rate.add(document.styledEnd() - from, calls.seconds - before);
        if (calls.count >= kMaxCalls || calls.seconds >= kMaxSeconds)
            return false;
    }
    return true;
}

// What a document must show once it is exact.
struct Reference {
    std::string styles;
    std::vector<int> levels;
    bool complete = false;
};

bool matches(const EditorDocument& document, const Reference& reference) {
    return reference.complete && document.styles() == reference.styles &&
           document.levels() == reference.levels;
}

// A fresh whole-document pass: a new load of the plug-in (nothing cached), a new lexer asked for
// the whole document and then, should it style less, called on until it has styled all of it;
// then asked for the whole document once more.
Reference freshReference(const std::string& language, const std::string& text) {
    Reference reference;
    Plugin plugin;
    LexerHandle lexer = plugin.create(language);
    if (!lexer)
        return reference;
    EditorDocument document(text);
    Calls calls;
    IdleRate rate;
    colourise(*lexer, document, 0, document.Length(), calls);
    reference.complete = idleToEnd(*lexer, document, rate, calls);
    colourise(*lexer, document, 0, document.Length(), calls);
    reference.styles = document.styles();
    reference.levels = document.levels();
    return reference;
}

// One document of the corpus.
struct Document {
    std::string language;
    std::string kind;
    std::size_t size = 0;
    std::string text;
    std::string problem; // why it cannot be measured, or empty
    std::optional<Reference> reference;
    const Reference& original() {
        if (!reference)
            reference = freshReference(language, text);
        return *reference;
    }
};

// One edit of a burst: bytes inserted at a position, or `erase` bytes removed there.
struct Step {
    Position at = 0;
    std::string insert;
    Position erase = 0;
};

struct Scenario {
    std::string name;
    std::vector<Step> typing;  // the burst
    std::vector<Step> undoing; // the burst taken back, last byte first
};

std::size_t middleOf(const std::string& text) {
    return text.size() / 2;
}

// After a letter or digit near the middle, so that the letters continue a word.
Position wordEnd(const std::string& text) {
    std::size_t at = middleOf(text);
    while (at < text.size() && !std::isalnum(static_cast<unsigned char>(text[at - 1])))
        ++at;
    return static_cast<Position>(at < text.size() ? at : middleOf(text));
}

// The first character of the first line after the middle that holds one other than blanks.
Position lineContentStart(const std::string& text) {
    std::size_t at = text.find('\n', middleOf(text));
    while (at != std::string::npos && at + 1 < text.size()) {
        std::size_t first = at + 1;
        while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        if (first < text.size() && text[first] != '\n' && text[first] != '\r')
            return static_cast<Position>(first);
        at = text.find('\n', first);
    }
    return static_cast<Position>(middleOf(text));
}

// Typing the bytes one at a time from the position, and deleting them again from the last.
Scenario typed(std::string name, Position at, const std::string& bytes) {
    Scenario scenario{std::move(name), {}, {}};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        scenario.typing.push_back({at + static_cast<Position>(i), std::string(1, bytes[i]), 0});
    for (std::size_t i = bytes.size(); i-- > 0;)
        scenario.undoing.push_back({at + static_cast<Position>(i), {}, 1});
    return scenario;
}

// The scenarios of a document: two letters; a quote opened and closed; the language's block
// comment opened and closed, or its line comment where it has no block comment (none where it
// has neither).
std::vector<Scenario> scenariosOf(const std::string& language, const std::string& text) {
    std::vector<Scenario> scenarios;
    scenarios.push_back(typed("letters", wordEnd(text), "xy"));
    const Position lineStart = lineContentStart(text);
    scenarios.push_back(typed("quote", lineStart, "\"\""));
    const PackLanguage* pack = findPackLanguage(language);
    if (pack != nullptr && !pack->commentStart.empty())
        scenarios.push_back(typed("comment", lineStart,
                                  std::string(pack->commentStart) + std::string(pack->commentEnd)));
    else if (pack != nullptr && !pack->commentLine.empty())
        scenarios.push_back(typed("comment", lineStart, std::string(pack->commentLine)));
    return scenarios;
}

std::string textAfter(std::string text, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (step.erase > 0)
            text.erase(static_cast<std::size_t>(step.at), static_cast<std::size_t>(step.erase));
        else
            text.insert(static_cast<std::size_t>(step.at), step.insert);
    }
    return text;
}

std::string sizeLabel(std::size_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + "MB"
                               : std::to_string(bytes >> 10) + "KB";
}

// The documents of the run, made once; the benchmarks refer to them.
struct Corpus {
    std::vector<std::unique_ptr<Document>> documents;
};

Corpus& corpus() {
    static Corpus made;
    return made;
}

Document& makeDocument(GrammarCatalog& grammars, const std::string& language,
                       const std::string& kind, std::size_t size) {
    auto document = std::make_unique<Document>();
    document->language = language;
    document->kind = kind;
    document->size = size;
    const Grammar* grammar = grammars.getGrammar(language);
    if (grammar == nullptr) {
        document->problem = "no grammar";
    } else {
        document->text = buildDocument(kSourceDir, language, size, grammar->language);
        if (document->text.empty())
            document->problem = "no sample parses without errors";
        else if (kind == "broken")
            document->text = brokenDocument(document->text, language);
        if (document->problem.empty() &&
            parsesWithErrors(grammar->language, document->text) != (kind == "broken"))
            document->problem = kind == "broken" ? "the broken document parses without errors"
                                                 : "the clean document parses with errors";
    }
    corpus().documents.push_back(std::move(document));
    return *corpus().documents.back();
}

// A benchmark's documents and the catalogue the floor takes its grammars from.
struct TypingCase {
    TypingFigures& row;
    Document& document;
    Scenario scenario;
    GrammarCatalog& grammars;
};

// The keystroke applied to the host document, and what the floor needs of it.
struct Applied {
    TSInputEdit edit{};
    Position screenStart = 0;
    Position screenEnd = 0;
};

Applied apply(EditorDocument& document, const Step& step) {
    const std::string before = document.text();
    if (step.erase > 0)
        document.deleteText(step.at, step.erase);
    else
        document.insertText(step.at, step.insert);
    Applied applied;
    applied.edit = inputEditOf(findEdit(before, document.text()), before, document.text());
    const Position line = document.LineFromPosition(step.at);
    applied.screenStart = document.LineStart(line);
    applied.screenEnd = document.LineStart(line + kScreenLines);
    return applied;
}

void benchTyping(benchmark::State& state, TypingCase& typing) {
    TypingFigures& row = typing.row;
    Document& source = typing.document;
    const Grammar* grammar = typing.grammars.getGrammar(source.language);
    if (!source.problem.empty() || grammar == nullptr) {
        state.SkipWithError(source.problem.empty() ? "no grammar" : source.problem.c_str());
        return;
    }
    // The references first, each in a load of its own, while no other load is alive.
    const Reference& original = source.original();
    const Reference typed =
        freshReference(source.language, textAfter(source.text, typing.scenario.typing));

    Plugin plugin;
    LexerHandle lexer = plugin.create(source.language);
    if (!lexer) {
        state.SkipWithError(plugin.loaded() ? "no lexer" : plugin.error().c_str());
        return;
    }
    // The document is open and styled to its end before the typing starts.
    EditorDocument document(source.text);
    IdleRate rate;
    {
        Calls opening;
        colourise(*lexer, document, 0, document.Length(), opening);
        idleToEnd(*lexer, document, rate, opening);
    }
    Floor floor(*grammar, typing.grammars);
    floor.begin(source.text);

    std::size_t turn = 0;
    for (auto _ : state) {
        double burstSeconds = 0;
        for (const std::vector<Step>* half : {&typing.scenario.typing, &typing.scenario.undoing}) {
            for (std::size_t index = 0; index < half->size(); ++index) {
                awaitOtherThreadsQuiet();
                const Applied applied = apply(document, (*half)[index]);
                const auto runFloor = [&] {
                    return timed([&] {
                        benchmark::DoNotOptimize(
                            floor.keystroke(document.text(), applied.edit,
                                            static_cast<std::uint32_t>(applied.screenStart),
                                            static_cast<std::uint32_t>(applied.screenEnd)));
                    });
                };
                // The floor before or after in turns, so that what either leaves behind favours
                // each equally often.
                double floorSeconds = turn % 2 == 0 ? runFloor() : 0;
                Calls calls;
                paint(*lexer, document, applied.screenEnd, calls);
                if (turn++ % 2 != 0)
                    floorSeconds = runFloor();
                row.keystroke.push_back(calls.seconds);
                row.floor.push_back(floorSeconds);
                row.ratio.push_back(calls.seconds / floorSeconds);
                row.longest.push_back(calls.longest);
                row.followUps = std::max(row.followUps, calls.count > 2 ? calls.count / 2 - 1 : 0);
                burstSeconds += calls.seconds;
                if (index + 1 < half->size())
                    continue;
                // The last keystroke of the burst: then idle styling until the end is styled.
                Calls idle;
                const double start = processSeconds();
                const bool reached = idleToEnd(*lexer, document, rate, idle);
                const double idleSeconds = processSeconds() - start;
                row.exact.push_back(calls.seconds + idleSeconds);
                row.exactFloor.push_back(floorSeconds);
                row.longestIdle.push_back(idle.longest);
                const Reference& expected = half == &typing.scenario.typing ? typed : original;
                if (!reached || !matches(document, expected))
                    ++row.inexact;
            }
        }
        state.SetIterationTime(burstSeconds);
    }
    row.faults = document.faults().size();
}

struct OpeningCase {
    OpeningFigures& row;
    Document& document;
    GrammarCatalog& grammars;
};

void benchOpening(benchmark::State& state, OpeningCase& opening) {
    OpeningFigures& row = opening.row;
    Document& source = opening.document;
    const Grammar* grammar = opening.grammars.getGrammar(source.language);
    if (!source.problem.empty() || grammar == nullptr) {
        state.SkipWithError(source.problem.empty() ? "no grammar" : source.problem.c_str());
        return;
    }
    const Reference& expected = source.original();
    Floor floor(*grammar, opening.grammars);
    // The start of the document, for a first lexer of each load: some 16 KB up to a line break,
    // which holds what the document's sample holds (the languages it injects, whose queries are
    // made when a first site of theirs is styled), and too little of the document for the cache
    // to give its state to the lexer measured.
    const std::string firstLines = source.text.substr(
        0, source.text.find('\n', std::min<std::size_t>(source.text.size(), kWarmBytes)) + 1);
    std::size_t turn = 0;
    for (auto _ : state) {
        const auto runFresh = [&] {
            return timed([&] { benchmark::DoNotOptimize(floor.run(source.text)); });
        };
        double freshSeconds = turn % 2 == 0 ? runFresh() : 0;
        double total = 0;
        Calls calls;
        bool reached = false;
        std::size_t faults = 0;
        {
            // A load of its own, so that no state of an earlier iteration is cached; its grammar
            // is loaded and its queries made (its own and those of the languages it injects) by
            // a first lexer on the start of the text, as by the first document of the language
            // the editor opened.
            Plugin plugin;
            {
                LexerHandle first = plugin.create(source.language);
                if (!first) {
                    state.SkipWithError(plugin.loaded() ? "no lexer" : plugin.error().c_str());
                    return;
                }
                EditorDocument line(firstLines);
                Calls warm;
                colourise(*first, line, 0, line.Length(), warm);
            }
            EditorDocument document(source.text);
            LexerHandle lexer = plugin.create(source.language);
            IdleRate rate;
            const double start = processSeconds();
            // SCI_CLEARDOCUMENTSTYLE, then SCI_COLOURISE(0, -1).
            document.clearStylesAndLevels();
            colourise(*lexer, document, 0, document.Length(), calls);
            // The first screen, then idle styling.
            reached = paint(*lexer, document, document.LineStart(kScreenLines), calls) &&
                      idleToEnd(*lexer, document, rate, calls);
            total = processSeconds() - start;
            if (!reached || !matches(document, expected))
                ++row.inexact;
            faults = document.faults().size();
            lexer.reset();
        }
        if (turn++ % 2 != 0)
            freshSeconds = runFresh();
        row.longest.push_back(calls.longest);
        row.total.push_back(total);
        row.fresh.push_back(freshSeconds);
        row.ratio.push_back(total / freshSeconds);
        row.calls.push_back(static_cast<double>(calls.count));
        row.faults = std::max(row.faults, faults);
        state.SetIterationTime(total);
    }
}

// A copy of the plug-in beside a grammar folder whose JSON highlights are the hostile query: the
// files of the pack's folder linked, that one file written. Empty when it cannot be made.
fs::path pluginWithHostileQuery() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error) / "brindle-bench-hostile-query";
    fs::remove_all(folder, error);
    const fs::path grammars = folder / "TreeSitterGrammars";
    fs::create_directories(grammars, error);
    const fs::path library = folder / kPluginPath.filename();
    fs::copy_file(kPluginPath, library, error);
    if (error)
        return {};
    const fs::path pack = kPluginPath.parent_path() / "TreeSitterGrammars";
    for (const fs::directory_entry& entry : fs::directory_iterator(pack, error)) {
        if (entry.path().filename() != "json-highlights.scm")
            fs::create_symlink(entry.path(), grammars / entry.path().filename(), error);
    }
    std::ofstream(grammars / "json-highlights.scm", std::ios::binary)
        << hostile::hostileJsonQuery();
    return error ? fs::path() : library;
}

struct HostileCase {
    HostileFigures& row;
    std::string text;
    bool hostileQuery = false;
};

void benchHostile(benchmark::State& state, HostileCase& hostile) {
    HostileFigures& row = hostile.row;
    const fs::path path = hostile.hostileQuery ? pluginWithHostileQuery() : kPluginPath;
    if (path.empty()) {
        state.SkipWithError("cannot make the plug-in folder with the hostile query");
        return;
    }
    for (auto _ : state) {
        Plugin plugin(path);
        {
            // The grammar loaded and its queries made first, as in the openings.
            LexerHandle first = plugin.create(row.language);
            if (!first) {
                state.SkipWithError(plugin.loaded() ? "no lexer" : plugin.error().c_str());
                return;
            }
            EditorDocument line("x\n");
            Calls warm;
            colourise(*first, line, 0, line.Length(), warm);
        }
        EditorDocument document(hostile.text);
        LexerHandle lexer = plugin.create(row.language);
        IdleRate rate;
        Calls calls;
        const double start = processSeconds();
        document.clearStylesAndLevels();
        colourise(*lexer, document, 0, document.Length(), calls);
        row.reached = paint(*lexer, document, document.LineStart(kScreenLines), calls) &&
                      idleToEnd(*lexer, document, rate, calls);
        row.total = processSeconds() - start;
        row.longest = calls.longest;
        row.calls = calls.count;
        // Then a keystroke in the middle (a space typed), the screen from its line, and idle
        // styling to the end again.
        Calls keystroke;
        if (row.reached) {
            const Applied applied =
                apply(document, Step{static_cast<Position>(middleOf(document.text())), " ", 0});
            row.keyReached = paint(*lexer, document, applied.screenEnd, keystroke) &&
                             idleToEnd(*lexer, document, rate, keystroke);
            row.keyTotal = keystroke.seconds;
            row.keyLongest = keystroke.longest;
        }
        row.faults = document.faults().size();
        state.SetIterationTime(row.total);
    }
    if (hostile.hostileQuery) {
        std::error_code error;
        fs::remove_all(path.parent_path(), error);
    }
}

void registerHostile(SessionSuite& suite) {
    struct Made {
        std::string label, language, text;
        bool hostileQuery = false;
    };
    std::vector<Made> made;
    made.push_back({"typescript-endless-16B", "typescript", hostile::endlessTypeScript()});
    made.push_back({"tsx-endless-16B", "tsx", hostile::endlessTypeScript()});
    for (const PackLanguage& pack : packLanguages()) {
        if (pack.injectionOnly)
            continue;
        made.push_back({std::string(pack.name) + "-unclosed-100000", std::string(pack.name),
                        hostile::nestedBrackets(pack.name, 100000, false)});
        made.push_back({std::string(pack.name) + "-nested-100000", std::string(pack.name),
                        hostile::nestedBrackets(pack.name, 100000, true)});
    }
    for (const std::size_t open : {40, 200})
        made.push_back({"html-page-" + std::to_string(open) + "-open-1MB", "html",
                        hostile::htmlWithOpenElements(open, 1u << 20)});
    made.push_back({"html-custom-open-3000", "html", hostile::htmlCustomElements(3000)});
    made.push_back({"bash-nul-64KiB", "bash", hostile::bashWithNulBytes(64u << 10)});
    made.push_back({"bash-nul-256KiB", "bash", hostile::bashWithNulBytes(256u << 10)});
    for (const char* language : {"c", "python", "javascript"})
        made.push_back(
            {std::string(language) + "-one-line-55MB", language, hostile::longLine(language)});
    made.push_back({"json-hostile-query-64KB", "json", hostile::jsonDocument(), true});
    suite.hostile.reserve(made.size());
    for (Made& document : made) {
        HostileFigures& row = suite.hostile.emplace_back();
        row.label = document.label;
        row.language = document.language;
        row.bytes = document.text.size();
        auto hostile = std::make_shared<HostileCase>(
            HostileCase{row, std::move(document.text), document.hostileQuery});
        benchmark::RegisterBenchmark(
            ("host/hostile/" + row.label).c_str(),
            [hostile](benchmark::State& state) { benchHostile(state, *hostile); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
}

std::string milliseconds(std::optional<double> seconds) {
    if (!seconds)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *seconds * 1e3);
    return text;
}

std::string pairOf(const Samples& samples) {
    return milliseconds(median(samples)) + " / " + milliseconds(worst(samples));
}

// A figure against its target: "1.07 ok", "1.31 MISS", the bare figure when nothing is judged,
// "-" when not measured. Counts the miss under its target's name.
class Verdicts {
public:
    explicit Verdicts(bool judge) : judge_(judge) {}
    std::string cell(const char* target, std::optional<double> value, double limit,
                     const char* format = "%.2f", double scale = 1) {
        if (!value)
            return "-";
        const bool ok = *value <= limit;
        if (judge_) {
            ++judged_[target];
            if (!ok)
                ++missed_[target];
        }
        char text[48];
        std::snprintf(text, sizeof text, format, *value * scale);
        return std::string(text) + (!judge_ ? "" : ok ? " ok" : " MISS");
    }
    int misses() const {
        int total = 0;
        for (const auto& [target, count] : missed_)
            total += count;
        return total;
    }
    void print() const {
        if (!judge_)
            return;
        std::printf("\ntargets missed (cases missed / cases measured):\n");
        for (const auto& [target, count] : judged_) {
            const auto missed = missed_.find(target);
            std::printf("  %-44s %d / %d\n", target.c_str(),
                        missed == missed_.end() ? 0 : missed->second, count);
        }
    }

private:
    bool judge_;
    std::map<std::string, int> judged_;
    std::map<std::string, int> missed_;
};

std::optional<double> ratioOf(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0)
        return std::nullopt;
    return *a / *b;
}

} // namespace

void registerSessions(SessionSuite& suite, GrammarCatalog& grammars,
                      const SessionOptions& options) {
    std::vector<std::string> languages;
    for (const PackLanguage& pack : packLanguages()) {
        if (!pack.injectionOnly)
            languages.emplace_back(pack.name);
    }
    // The figures' rows are made first and never move: the benchmarks hold references to them.
    struct Planned {
        Document* document;
        Scenario scenario;
    };
    std::vector<Planned> typingPlan;
    std::vector<Document*> openingPlan;
    for (const std::string& language : languages) {
        for (const std::size_t size : options.sizes) {
            for (const char* kind : {"clean", "broken"}) {
                Document& document = makeDocument(grammars, language, kind, size);
                for (Scenario& scenario : scenariosOf(language, document.text))
                    typingPlan.push_back({&document, std::move(scenario)});
                if (std::string(kind) == "clean")
                    openingPlan.push_back(&document);
            }
        }
    }
    for (const char* language : kBigLanguages) {
        for (const std::size_t size : options.bigSizes)
            openingPlan.push_back(&makeDocument(grammars, language, "clean", size));
    }
    if (options.hostile)
        registerHostile(suite);

    suite.typing.reserve(typingPlan.size());
    for (const Planned& planned : typingPlan) {
        TypingFigures& row = suite.typing.emplace_back();
        const Document& document = *planned.document;
        row.language = document.language;
        row.kind = document.kind;
        row.scenario = planned.scenario.name;
        row.bytes = document.text.size();
        row.label = document.language + "-" + sizeLabel(document.size) + "-" + document.kind + "/" +
                    row.scenario;
    }
    suite.opening.reserve(openingPlan.size());
    for (Document* document : openingPlan) {
        OpeningFigures& row = suite.opening.emplace_back();
        row.language = document->language;
        row.bytes = document->text.size();
        row.label = document->language + "-" + sizeLabel(document->size);
    }

    for (std::size_t i = 0; i < typingPlan.size(); ++i) {
        auto typing = std::make_shared<TypingCase>(
            TypingCase{suite.typing[i], *typingPlan[i].document, typingPlan[i].scenario, grammars});
        benchmark::RegisterBenchmark(
            ("host/" + suite.typing[i].label).c_str(),
            [typing](benchmark::State& state) { benchTyping(state, *typing); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(options.bursts);
    }
    for (std::size_t i = 0; i < openingPlan.size(); ++i) {
        auto opening =
            std::make_shared<OpeningCase>(OpeningCase{suite.opening[i], *openingPlan[i], grammars});
        // The big documents are opened once.
        const int iterations = openingPlan[i]->size > (1u << 20) ? 1 : options.bursts;
        benchmark::RegisterBenchmark(
            ("host/open/" + suite.opening[i].label).c_str(),
            [opening](benchmark::State& state) { benchOpening(state, *opening); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
    }
}

int printSessionSummary(const SessionSuite& suite, bool judge) {
    Verdicts verdicts(judge);
    std::printf(
        "\nThe editor's view (the plug-in through its exports; CPU ms, median / worst): keystroke "
        "= the calls of a keystroke (the screen, %lld lines from the edited line, and follow-up "
        "calls while the styled end is short of it), floor = its incremental floor, in pairs; "
        "longest = the longest single call; idle call = the longest call of the idle styling "
        "after a burst; exact = the last keystroke of a burst and idle "
        "styling after it until the whole document is styled, against 1.5 x its floor + 20 ms; "
        "faults = misuses of the document; inexact = bursts after which styles or levels "
        "differed from a fresh pass\n",
        static_cast<long long>(kScreenLines));
    std::printf("targets: keystroke/floor median <= %.1f, worst <= %.1f; longest call <= %.0f ms; "
                "exact <= %.1f x floor + %.0f ms\n\n",
                kKeystrokeMedianTarget, kKeystrokeWorstTarget, kCallTarget * 1e3, kExactFactor,
                kExactExtra * 1e3);
    std::printf("%-30s %8s %5s %17s %15s %10s %10s %17s %5s %11s %19s %10s %7s %6s\n", "case",
                "bytes", "keys", "keystroke", "floor", "median", "worst", "longest", "f-up",
                "idle call", "exact", "exact/tgt", "inexact", "faults");
    // Rows a filter left out are not shown.
    for (const TypingFigures& row : suite.typing) {
        if (row.keystroke.empty())
            continue;
        Samples exactPerTarget;
        for (std::size_t i = 0; i < row.exact.size(); ++i)
            exactPerTarget.push_back(row.exact[i] /
                                     (kExactFactor * row.exactFloor[i] + kExactExtra));
        const std::string medianCell = verdicts.cell("keystroke median <= 1.5 x floor",
                                                     median(row.ratio), kKeystrokeMedianTarget);
        const std::string worstCell =
            verdicts.cell("keystroke worst <= 2 x floor worst",
                          ratioOf(worst(row.keystroke), worst(row.floor)), kKeystrokeWorstTarget);
        const std::string longestCell = milliseconds(median(row.longest)) + " / " +
                                        verdicts.cell("longest call per keystroke <= 16 ms",
                                                      worst(row.longest), kCallTarget, "%.2f", 1e3);
        const std::string idleCell = verdicts.cell(
            "longest idle call <= 16 ms", worst(row.longestIdle), kCallTarget, "%.2f", 1e3);
        const std::string exactCell =
            verdicts.cell("exact <= 1.5 x floor + 20 ms (median)", median(exactPerTarget), 1.0);
        std::printf("%-30s %8zu %5zu %17s %15s %10s %10s %17s %5zu %11s %19s %10s %7d %6zu\n",
                    row.label.c_str(), row.bytes, row.keystroke.size(),
                    pairOf(row.keystroke).c_str(), pairOf(row.floor).c_str(), medianCell.c_str(),
                    worstCell.c_str(), longestCell.c_str(), row.followUps, idleCell.c_str(),
                    pairOf(row.exact).c_str(), exactCell.c_str(), row.inexact, row.faults);
    }

    std::printf("\nOpening: the styles cleared, a new lexer asked for the whole document, then "
                "the first screen and idle styling to the end (process CPU); fresh = a fresh "
                "parse and query of the whole document (the floor), in pairs\n");
    std::printf("targets: longest call <= %.0f ms; total/fresh <= %.1f\n\n", kCallTarget * 1e3,
                kOpeningTarget);
    std::printf("%-18s %10s %22s %19s %12s %12s %8s %7s %6s\n", "document", "bytes", "longest",
                "total", "fresh", "total/fresh", "calls", "inexact", "faults");
    for (const OpeningFigures& row : suite.opening) {
        if (row.total.empty())
            continue;
        const std::string longestCell = milliseconds(median(row.longest)) + " / " +
                                        verdicts.cell("longest call on opening <= 16 ms",
                                                      worst(row.longest), kCallTarget, "%.2f", 1e3);
        const std::string ratioCell =
            verdicts.cell("opening <= 1.2 x fresh", median(row.ratio), kOpeningTarget);
        std::printf("%-18s %10zu %22s %19s %12s %12s %8.0f %7d %6zu\n", row.label.c_str(),
                    row.bytes, longestCell.c_str(), pairOf(row.total).c_str(),
                    milliseconds(median(row.fresh)).c_str(), ratioCell.c_str(),
                    median(row.calls).value_or(0), row.inexact, row.faults);
    }
    bool hostileShown = false;
    for (const HostileFigures& row : suite.hostile) {
        if (row.total < 0)
            continue;
        if (!hostileShown) {
            std::printf("\nHostile documents, opened as above, once (the bounds of the benchmark: "
                        "%zu calls, %.0f s)\ntarget: longest call <= %.0f ms\n\n",
                        kMaxCalls, kMaxSeconds, kCallTarget * 1e3);
            std::printf("%-26s %10s %16s %12s %8s %8s %16s %12s %6s\n", "document", "bytes",
                        "longest", "total", "calls", "reached", "key longest", "key total",
                        "faults");
            hostileShown = true;
        }
        const std::string longestCell = verdicts.cell("longest call on a hostile document <= 16 ms",
                                                      row.longest, kCallTarget, "%.2f", 1e3);
        const std::string keyCell =
            row.keyLongest < 0 ? "-"
                               : verdicts.cell("longest keystroke call on a hostile document <= "
                                               "16 ms",
                                               row.keyLongest, kCallTarget, "%.2f", 1e3);
        std::printf("%-26s %10zu %16s %12s %8zu %8s %16s %12s %6zu\n", row.label.c_str(), row.bytes,
                    longestCell.c_str(), milliseconds(row.total).c_str(), row.calls,
                    row.reached ? (row.keyReached ? "yes" : "key NO") : "NO", keyCell.c_str(),
                    row.keyLongest < 0 ? "-" : milliseconds(row.keyTotal).c_str(), row.faults);
    }
    verdicts.print();
    int inexact = 0;
    for (const TypingFigures& row : suite.typing)
        inexact += row.inexact > 0;
    for (const OpeningFigures& row : suite.opening)
        inexact += row.inexact > 0;
    if (inexact > 0)
        std::printf("%d case(s) left the document different from a fresh pass\n", inexact);
    return verdicts.misses();
}

} // namespace brindle::bench
