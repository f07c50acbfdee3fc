// The memory of the user's colours per mode: its text read back as written, damaged lines
// skipped; and learning, on fixtures small enough to show each case: an unchanged file, one the
// editor saved (against what it loaded, for the mode the user was in) and one edited by hand.
#include "styles/ModeColours.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

const std::string kLexer = "treesitter.c";

std::string oneStyleFile(const char* comment, const char* keyword) {
    return "<NotepadPlus><LexerStyles><LexerType name=\"treesitter.c\">"
           "<WordsStyle styleID=\"1\" fgColor=\"" +
           std::string(comment) +
           "\" colorStyle=\"1\"/>"
           "<WordsStyle styleID=\"3\" fgColor=\"" +
           keyword + "\"/></LexerType></LexerStyles></NotepadPlus>";
}

std::string fg(PaletteKind kind, int style) {
    return rgbText(palette(kind).styles[static_cast<std::size_t>(style)].foreground);
}

TEST(ModeColours, TheMemoryReadsBackAsWritten) {
    ModeMemory memory;
    memory.fileMode = PaletteKind::Dark;
    memory.fileHash = 0xFEDCBA9876543210u;
    memory.editedIn = PaletteKind::Light;
    memory.editorHolds[{kLexer, 1, false}] = 0x00FF00;
    memory.editorHolds[{kLexer, 1, true}] = 0xFFFFFF;
    memory.choices[0][{kLexer, 3, false}] = 0x123456;
    memory.choices[1][{"treesitter.python", 13, true}] = 0x000001;
    const ModeMemory read = parseModeMemory(modeMemoryText(memory));
    EXPECT_EQ(read.fileMode, memory.fileMode);
    EXPECT_EQ(read.fileHash, memory.fileHash);
    EXPECT_EQ(read.editedIn, memory.editedIn);
    EXPECT_EQ(read.editorHolds, memory.editorHolds);
    EXPECT_EQ(read.choices, memory.choices);

    // Damaged or foreign lines are skipped, CRLF line ends read.
    const ModeMemory damaged = parseModeMemory("file grey 12\r\n"
                                               "edited\n"
                                               "light treesitter.c 14 fg 123456\n"
                                               "light other 1 fg 123456\n"
                                               "light treesitter.c 1 fg 12345\n"
                                               "dusk treesitter.c 1 fg 123456\n"
                                               "dark treesitter.c 2 bg ABCDEF\r\n");
    EXPECT_FALSE(damaged.fileMode.has_value());
    EXPECT_FALSE(damaged.editedIn.has_value());
    EXPECT_TRUE(damaged.choices[0].empty());
    ASSERT_EQ(damaged.choices[1].size(), 1u);
    EXPECT_EQ((damaged.choices[1].at({kLexer, 2, true})), 0xABCDEFu);
    EXPECT_TRUE(parseModeMemory("").choices[0].empty());
}

TEST(ModeColours, ChoicesAreLearntForTheModeTheyWereMadeIn) {
    const std::string light =
        oneStyleFile(fg(PaletteKind::Light, 1).c_str(), fg(PaletteKind::Light, 3).c_str());
    // Brindle wrote the light file, which the editor loaded.
    const std::optional<ModeSwitch> written =
        styleFileForMode(light, ModeMemory{}, PaletteKind::Light, true);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->text, light);
    const ModeMemory start = written->memory;

    struct Case {
        const char* description;
        std::string file;
        std::optional<PaletteKind> editedIn;
        PaletteKind learntFor;
        std::optional<Rgb> comment; // the comment colour learnt; nullopt: none
    };
    const Case cases[] = {
        {"unchanged: nothing learnt", light, std::nullopt, PaletteKind::Light, std::nullopt},
        {"by hand: for the mode of the file",
         oneStyleFile("FFFF00", fg(PaletteKind::Light, 3).c_str()), std::nullopt,
         PaletteKind::Light, 0xFFFF00},
        {"saved by the editor in dark mode: for dark",
         oneStyleFile("FFFF00", fg(PaletteKind::Light, 3).c_str()), PaletteKind::Dark,
         PaletteKind::Dark, 0xFFFF00},
        {"saved back unchanged in dark mode: nothing", light, PaletteKind::Dark, PaletteKind::Dark,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ModeMemory memory = start;
        memory.editedIn = c.editedIn;
        // The editor's save is a write Brindle did not make.
        if (c.editedIn && c.file == light)
            memory.fileHash ^= 1;
        const std::optional<ModeMemory> learnt = learnedChoices(c.file, memory);
        ASSERT_TRUE(learnt.has_value());
        EXPECT_FALSE(learnt->editedIn.has_value());
        const ColourMap& choices = learnt->choices[c.learntFor == PaletteKind::Dark ? 1 : 0];
        const ColourMap& others = learnt->choices[c.learntFor == PaletteKind::Dark ? 0 : 1];
        EXPECT_TRUE(others.empty());
        if (c.comment) {
            ASSERT_EQ(choices.size(), 1u);
            EXPECT_EQ(choices.at({kLexer, 1, false}), *c.comment);
        } else {
            EXPECT_TRUE(choices.empty());
        }
        // The file for the other mode than the one learnt keeps the palette; for that mode, the
        // choice.
        const PaletteKind other =
            c.learntFor == PaletteKind::Dark ? PaletteKind::Light : PaletteKind::Dark;
        const std::optional<ModeSwitch> away = styleFileForMode(c.file, *learnt, other, false);
        ASSERT_TRUE(away.has_value());
        EXPECT_EQ(away->text, oneStyleFile(fg(other, 1).c_str(), fg(other, 3).c_str()));
        const std::optional<ModeSwitch> back =
            styleFileForMode(away->text, away->memory, c.learntFor, false);
        EXPECT_EQ(back->text,
                  oneStyleFile(c.comment ? rgbText(*c.comment).c_str() : fg(c.learntFor, 1).c_str(),
                               fg(c.learntFor, 3).c_str()));
    }
    // Brindle wrote the dark file (a theme with a dark background was chosen), then the editor
    // saved, with no notice, what it loaded at its start: the light file holds no choice of the
    // user's.
    ModeMemory switched = start;
    switched.fileMode = PaletteKind::Dark;
    switched.fileHash = textHash("the dark file");
    const std::optional<ModeMemory> unchanged = learnedChoices(light, switched);
    ASSERT_TRUE(unchanged.has_value());
    EXPECT_TRUE(unchanged->choices[0].empty());
    EXPECT_TRUE(unchanged->choices[1].empty());
    // What the user changed there is still theirs, for the mode shown.
    const std::optional<ModeMemory> changed =
        learnedChoices(oneStyleFile("FFFF00", fg(PaletteKind::Light, 3).c_str()), switched);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->choices[1], (ColourMap{{{kLexer, 1, false}, 0xFFFF00}}));

    EXPECT_FALSE(learnedChoices("<NotepadPlus>", start).has_value());
    EXPECT_FALSE(styleFileForMode("not xml", start, PaletteKind::Dark, false).has_value());
}

// The views get the text colours that changed, with whether the editor applies them.
TEST(ModeColours, TheSwitchNamesTheTextColoursThatChanged) {
    const std::string light = oneStyleFile(fg(PaletteKind::Light, 1).c_str(), "123456");
    const std::optional<ModeSwitch> dark =
        styleFileForMode(light, ModeMemory{}, PaletteKind::Dark, false);
    ASSERT_TRUE(dark.has_value());
    // Without a memory, 123456 is the user's for light: dark gets its palette for both.
    ASSERT_EQ(dark->restyled.size(), 2u);
    EXPECT_EQ(dark->restyled[0].style, 1);
    EXPECT_TRUE(dark->restyled[0].foregroundApplied);
    EXPECT_EQ(dark->restyled[1].style, 3);
    EXPECT_TRUE(dark->restyled[1].foregroundApplied); // no colorStyle: both bits
    EXPECT_EQ(dark->memory.fileMode, PaletteKind::Dark);
    EXPECT_EQ(dark->memory.fileHash, textHash(dark->text));
}

} // namespace
} // namespace brindle::test
