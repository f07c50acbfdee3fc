// A modal dialog of choices: a list of rows to tick, one option below them, a note, and OK and
// Cancel. The "Languages..." command of the plug-in shows one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brindle::platform {

// Fields: the window's title; the text above the rows; the rows' texts and whether each starts
// ticked; the option's text and its starting state; the text below the option.
struct ChoiceDialogRequest {
    std::u16string title;
    std::u16string intro;
    std::vector<std::u16string> rows;
    std::vector<bool> rowsTicked;
    std::u16string option;
    bool optionTicked = false;
    std::u16string note;
};

// What the user left ticked, row by row in the request's order, and the option.
struct ChoiceDialogResult {
    std::vector<bool> rowsTicked;
    bool optionTicked = false;
};

// Shows the dialog, owned by the window (which may be null), and returns when the user closes
// it: the choices on OK, nullopt on Cancel or when the dialog could not be shown. On platforms
// without a desktop this shows nothing and returns nullopt.
std::optional<ChoiceDialogResult> showChoiceDialog(void* ownerWindow,
                                                   const ChoiceDialogRequest& request);

} // namespace brindle::platform
