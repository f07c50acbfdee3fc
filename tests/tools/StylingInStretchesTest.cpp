// highlight writes each stretch as soon as it is styled. These tests drive the stretch loop with
// a lexer of their own that records every call (and may style less than asked, or nothing), and
// write the terminal output in parts, which must give what one part gives.
#include "RunProgram.h"
#include "support/StubLexer.h"
#include "tools/brindle/Outputs.h"
#include "tools/brindle/StyledDocument.h"

#include <gtest/gtest.h>

#include <regex>

namespace brindle::test {

namespace {

using tools::ByteRange;
using tools::StyledDocument;

// The style every byte gets: it changes often, so that runs cross every cut.
char styleOf(Position at) {
    return static_cast<char>((at / 5) % 4);
}

struct Call {
    Position start;
    Position length;
};

// Styles bytes by their position, at most `perCall` of them in one Lex call (all when 0),
// and records the Lex and Fold calls.
class RecordingLexer final : public StubLexer {
public:
    // perCall: bytes styled a call (0: all asked for, negative: none); pending: calls that first
    // style nothing and ask to be called again, as while a parse goes on in slices.
    explicit RecordingLexer(Position perCall = 0, int pending = 0)
        : perCall_(perCall), pending_(pending) {}
    std::vector<Call> lexCalls;
    std::vector<Call> foldCalls;

    void BRINDLE_METHOD Lex(PositionU startPos, Position lengthDoc, int,
                            IDocument* document) override {
        const auto start = static_cast<Position>(startPos);
        lexCalls.push_back({start, lengthDoc});
        if (pending_ > 0) {
            --pending_;
            document->StartStyling(start);
            document->ChangeLexerState(start, start + lengthDoc);
            return;
        }
        const Position length = perCall_ < 0    ? 0
                                : perCall_ == 0 ? lengthDoc
                                                : std::min(lengthDoc, perCall_);
        if (perCall_ < 0)
            return;
        std::string styles;
        for (Position at = start; at < start + length; ++at)
            styles += styleOf(at);
        document->StartStyling(start);
        document->SetStyles(length, styles.data());
    }
    void BRINDLE_METHOD Fold(PositionU startPos, Position lengthDoc, int, IDocument*) override {
        foldCalls.push_back({static_cast<Position>(startPos), lengthDoc});
    }
    const char* BRINDLE_METHOD GetName() override { return "recording"; }

private:
    Position perCall_; // -1: styles nothing
    int pending_;
};

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

constexpr Position kStretch = tools::kStretchBytes;

// The texts and ranges the stretch tests cut: line ends of every kind, lines longer than a
// stretch, and a range inside the text.
struct CutCase {
    const char* what;
    std::string text;
    ByteRange range;
};

std::vector<CutCase> cutCases() {
    const std::string longLine(3 * kStretch, 'x');
    std::string crlfAtTheCut(kStretch - 1, 'y');
    crlfAtTheCut += "\r\n" + std::string(2 * kStretch, 'z');
    const auto whole = [](std::string text) {
        const auto size = static_cast<Position>(text.size());
        return std::pair{std::move(text), ByteRange{0, size}};
    };
    std::vector<CutCase> cases;
    for (auto& [what, text] : std::vector<std::pair<const char*, std::string>>{
             {"short lines", repeated("def f(): pass\n", 5 * kStretch)},
             {"CRLF lines", repeated("a = 1\r\n", 5 * kStretch)},
             {"lone CRs only", repeated("a = 1\r", 3 * kStretch)},
             {"one long line", longLine},
             {"a CRLF where the stretch would be cut", crlfAtTheCut},
             {"shorter than a stretch", "ab\r\ncd\n"},
         }) {
        auto [owned, range] = whole(std::move(text));
        cases.push_back({what, std::move(owned), range});
    }
    cases.push_back(
        {"a range inside", repeated("word 12\n", 4 * kStretch), {1000, 3 * kStretch + 17}});
    return cases;
}

// A stretch cut as a plain file's is: at the range's end, or at least kStretch and at most
// 2 * kStretch long, ending after an LF when one is near, never between a CR and its LF.
void expectPlainCut(const std::string& text, Call stretch, Position rangeEnd) {
    EXPECT_LE(stretch.length, 2 * kStretch);
    const Position stretchEnd = stretch.start + stretch.length;
    if (stretchEnd == rangeEnd)
        return;
    EXPECT_GE(stretch.length, kStretch);
    const char last = text[static_cast<std::size_t>(stretchEnd - 1)];
    const char next = text[static_cast<std::size_t>(stretchEnd)];
    EXPECT_FALSE(last == '\r' && next == '\n') << "cut between a CR and its LF";
    const bool lfNear = text.find('\n', static_cast<std::size_t>(stretch.start)) <
                        static_cast<std::size_t>(stretch.start + 2 * kStretch);
    if (lfNear) {
        EXPECT_EQ(last, '\n') << "at " << stretchEnd;
    }
}

// Every stretch of a whole pass, from the range's start to its end, which the last must reach.
std::vector<Call> stretchesOf(ILexer5* lexer, StyledDocument& styled, bool fold,
                              tools::Reach reach) {
    std::vector<Call> stretches;
    Position at = styled.range.start;
    do {
        const Position stretchEnd = tools::styleStretch(lexer, styled, at, fold, reach);
        stretches.push_back({at, stretchEnd - at});
        at = stretchEnd;
    } while (at < styled.range.end && stretches.size() < 10'000);
    EXPECT_EQ(at, styled.range.end);
    return stretches;
}

// A file with no lexer, and a lexer that styles nothing, go in stretches cut at line ends, each
// left in style 0; the lexer is still asked from each stretch's start to the range's end, and
// folds each stretch once.
TEST(StylingInStretches, PlainStretchesCoverTheRangeAndEndAtLineEnds) {
    for (const CutCase& c : cutCases()) {
        SCOPED_TRACE(c.what);
        for (const bool withLexer : {false, true}) {
            SCOPED_TRACE(withLexer ? "a lexer that styles nothing" : "no lexer");
            RecordingLexer lexer(-1);
            ILexer5* const used = withLexer ? &lexer : nullptr;
            StyledDocument styled = tools::prepareDocument(used, c.text, c.range);
            const std::vector<Call> stretches =
                stretchesOf(used, styled, true, tools::Reach::restOfRange);
            for (const Call& stretch : stretches)
                expectPlainCut(c.text, stretch, c.range.end);
            if (withLexer) {
                ASSERT_EQ(lexer.foldCalls.size(), stretches.size());
                for (std::size_t i = 0; i < stretches.size(); ++i) {
                    EXPECT_EQ(lexer.foldCalls[i].start, stretches[i].start);
                    EXPECT_EQ(lexer.foldCalls[i].length, stretches[i].length);
                }
                std::size_t stretch = 0;
                for (const Call& call : lexer.lexCalls) {
                    while (call.start != stretches[stretch].start && stretch + 1 < stretches.size())
                        ++stretch;
                    EXPECT_EQ(call.start, stretches[stretch].start);
                    EXPECT_EQ(call.start + call.length, c.range.end);
                }
            } else {
                EXPECT_TRUE(lexer.lexCalls.empty());
            }
            for (Position byte = c.range.start; byte < c.range.end; ++byte) {
                ASSERT_EQ(styled.styleAt(byte), 0) << "byte " << byte;
            }
        }
    }
}

// A lexer is asked for the rest of the range, so that one reaching the document's end gets a
// Brindle lexer's larger budget; each stretch is what one call styled, folded once. With
// firstLinesSoon the first request is cut as a plain stretch (a shorter request is painted
// sooner) and the next ones reach the range's end. The styles are those of one call over
// everything.
TEST(StylingInStretches, EachRequestReachesTheRangesEndAndEachStretchIsWhatTheLexerStyled) {
    struct Who {
        const char* what;
        Position perCall; // 0: all it is asked for
        tools::Reach reach;
    };
    const Who lexers[] = {
        {"styles all it is asked", 0, tools::Reach::restOfRange},
        {"styles a bounded stretch a call", 3 * kStretch / 2 + 5, tools::Reach::restOfRange},
        {"styles all, the first lines soon", 0, tools::Reach::firstLinesSoon},
        {"styles a bounded stretch, the first lines soon", 3 * kStretch / 2 + 5,
         tools::Reach::firstLinesSoon},
    };
    for (const CutCase& c : cutCases()) {
        SCOPED_TRACE(c.what);
        for (const Who& who : lexers) {
            SCOPED_TRACE(who.what);
            RecordingLexer lexer(who.perCall);
            StyledDocument styled = tools::prepareDocument(&lexer, c.text, c.range);
            const std::vector<Call> stretches = stretchesOf(&lexer, styled, true, who.reach);
            // Every call styled something, so each stretch is one Lex call and one Fold.
            ASSERT_EQ(lexer.lexCalls.size(), stretches.size());
            ASSERT_EQ(lexer.foldCalls.size(), stretches.size());
            for (std::size_t i = 0; i < stretches.size(); ++i) {
                const Call& stretch = stretches[i];
                const Call& asked = lexer.lexCalls[i];
                EXPECT_EQ(asked.start, stretch.start);
                const bool soon = who.reach == tools::Reach::firstLinesSoon && i == 0;
                if (soon)
                    expectPlainCut(c.text, {asked.start, asked.length}, c.range.end);
                else
                    EXPECT_EQ(asked.start + asked.length, c.range.end);
                const Position styledByTheCall =
                    who.perCall == 0 ? asked.length : std::min(asked.length, who.perCall);
                EXPECT_EQ(stretch.length, styledByTheCall);
                EXPECT_EQ(lexer.foldCalls[i].start, stretch.start);
                EXPECT_EQ(lexer.foldCalls[i].length, stretch.length);
            }
            for (Position byte = c.range.start; byte < c.range.end; ++byte) {
                ASSERT_EQ(styled.styleAt(byte), styleOf(byte)) << "byte " << byte;
            }
        }
    }
}

// A lexer may style less than it is asked (the editor then asks again from where it stopped);
// one that styles nothing at all must not hold the loop for ever. An empty range still asks
// once, so that its line gets a level.
TEST(StylingInStretches, ALexerThatStylesLessIsAskedAgainAndOneThatStylesNothingIsLeft) {
    const std::string text = repeated("abc def\n", 3 * kStretch);
    const auto size = static_cast<Position>(text.size());
    struct Case {
        const char* what;
        Position perCall;
        ByteRange range;
        bool styled;
        int pending = 0;
    };
    const Case cases[] = {
        {"a thousand bytes a call", 1000, {0, size}, true},
        {"one byte a call, inside", 1, {4000, 4100}, true},
        {"nothing", -1, {0, size}, false},
        {"an empty range", 0, {17, 17}, true},
        {"nothing for many calls that ask again, then all", 0, {0, size}, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLexer lexer(c.perCall, c.pending);
        StyledDocument styled = tools::prepareDocument(&lexer, text, c.range);
        Position at = c.range.start;
        int stretches = 0;
        do {
            at = tools::styleStretch(&lexer, styled, at, false);
            ++stretches;
        } while (at < c.range.end && stretches < 1000);
        EXPECT_EQ(at, c.range.end);
        EXPECT_FALSE(lexer.lexCalls.empty());
        EXPECT_TRUE(lexer.foldCalls.empty());
        for (Position byte = c.range.start; byte < c.range.end; ++byte) {
            ASSERT_EQ(styled.styleAt(byte), c.styled ? styleOf(byte) : 0) << "byte " << byte;
        }
        if (c.perCall < 0) {
            // A few calls per stretch, not one per byte.
            EXPECT_LE(lexer.lexCalls.size(), 10u * static_cast<std::size_t>(stretches));
        }
    }
}

// A document with the given style per byte (one style character a byte: '0'..'9').
StyledDocument documentWithStyles(const std::string& text, const std::string& styles,
                                  ByteRange range) {
    StyledDocument styled = tools::prepareDocument(nullptr, text, range);
    std::string bytes;
    for (const char style : styles)
        bytes += static_cast<char>(style - '0');
    styled.document.StartStyling(0);
    styled.document.SetStyles(static_cast<Position>(bytes.size()), bytes.data());
    return styled;
}

// Every line end the editor knows, with runs that end between a CR and its LF (a grammar's
// comment often takes the CR): the terminal shows every byte once, numbers each line once, and
// gives the same bytes however the text is cut into parts.
TEST(StylingInStretches, TerminalOutputIsTheSameInPartsForEveryLineEnd) {
    struct Case {
        const char* what;
        std::string text;
        std::string styles;
        std::string numbered; // the text with -n, escapes stripped
    };
    const std::string bar = " \xE2\x94\x82 ";
    const Case cases[] = {
        {"LF", "# c\necho hi\n", "111103333000", "1" + bar + "# c\n2" + bar + "echo hi\n"},
        {"CRLF, the comment takes the CR", "# c\r\necho hi\r\n", "1111033330000",
         "1" + bar + "# c\r\n2" + bar + "echo hi\r\n"},
        {"lone CR", "# c\recho hi\r", "111103333000", "1" + bar + "# c\r2" + bar + "echo hi\r"},
        {"mixed, with an empty CRLF line", "a\r\n\r\nb\rc\n", "310003030",
         "1" + bar + "a\r\n2" + bar + "\r\n3" + bar + "b\r4" + bar + "c\n"},
        {"no line end at the end", "ab\r\ncd", "331033", "1" + bar + "ab\r\n2" + bar + "cd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto size = static_cast<Position>(c.text.size());
        const StyledDocument styled = documentWithStyles(c.text, c.styles, {0, size});
        for (const bool numbers : {false, true}) {
            const tools::TerminalLook look{true, tools::Theme::Ansi, tools::ColourDepth::Sixteen,
                                           numbers};
            const std::string whole = tools::renderTerminal(styled, look);
            const std::string shown =
                c.text.back() == '\n' || c.text.back() == '\r' ? c.text : c.text + "\n";
            EXPECT_EQ(stripEscapes(whole), numbers ? c.numbered : shown);
            // Every colour is closed before a line end.
            EXPECT_FALSE(
                std::regex_search(whole, std::regex("\x1b\\[(?!0m)[0-9;]*m[^\x1b]*[\r\n]")))
                << whole;
            for (Position cut = 1; cut < size; ++cut) {
                for (Position second = cut; second < size; ++second) {
                    tools::TerminalWriter writer(styled, look);
                    std::string parts;
                    writer.write(0, cut, parts);
                    writer.write(cut, second, parts);
                    writer.write(second, size, parts);
                    writer.finish(parts);
                    ASSERT_EQ(parts, whole) << "cut at " << cut << " and " << second;
                }
            }
        }
    }
}

} // namespace

} // namespace brindle::test
