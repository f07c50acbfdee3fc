// The Languages dialog's rows and what the ticks change in the style file.
#include "plugin/LanguagesCommand.h"

#include "plugin/UserExtensions.h"
#include "styles/StyleFile.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

using Extensions = std::map<std::string, std::string>;

TEST(LanguagesCommand, RowsShowThePacksOrTheUsersExtensions) {
    const std::vector<LanguageChoice> choices =
        languageChoices({"c", "jsdoc", "nosuch", "python", "cpp"}, {{"python", "py sconstruct"}});
    // JSDoc has no files of its own and an unknown grammar no known extensions: no rows.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].language, "c");
    EXPECT_EQ(choices[0].claimable, "c") << "h is left to the editor";
    EXPECT_EQ(choices[1].language, "python");
    EXPECT_EQ(choices[1].current, "py sconstruct");
    EXPECT_EQ(choices[2].claimable, "cpp cc cxx c++ hpp hh hxx h++ ipp tpp");

    const platform::ChoiceDialogRequest request = languagesDialogRequest(choices, {true});
    EXPECT_EQ(request.rows,
              (std::vector<std::u16string>{u"C  (c)", u"Python  (py sconstruct)",
                                           u"C++  (cpp cc cxx c++ hpp hh hxx h++ ipp tpp)"}));
    EXPECT_EQ(request.rowsTicked, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(request.optionTicked);
    EXPECT_NE(request.note.find(u"restart"), std::u16string::npos);
}

TEST(LanguagesCommand, TicksChangeOnlyWhatTheyChange) {
    const std::vector<LanguageChoice> choices = languageChoices(
        {"go", "lua", "python", "rust"}, {{"python", "py sconstruct"}, {"rust", "rs"}});
    // Go newly ticked, Lua left unticked, Python kept (with the user's own list), Rust unticked.
    const Extensions changed = changedUserExtensions(choices, {true, false, true, false});
    EXPECT_EQ(changed, (Extensions{{"go", "go"}, {"rust", ""}}));
    EXPECT_TRUE(changedUserExtensions(choices, {false, false, true, true}).empty());

    // Written into a style file, the editor then reads them as the languages' user extensions.
    std::optional<std::string> file =
        styleFileWithUserExtensions(styleFileText({"go", "lua", "python", "rust"}, {}),
                                    {{"python", "py sconstruct"}, {"rust", "rs"}});
    ASSERT_TRUE(file.has_value());
    file = styleFileWithUserExtensions(*file, changed);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(userExtensions(*file),
              (Extensions{{"go", "go"}, {"lua", ""}, {"python", "py sconstruct"}, {"rust", ""}}));
}

} // namespace
} // namespace brindle::test
