// POSIX backend of the dialog of choices: there is no desktop dialog to show.
#include "platform/ChoiceDialog.h"

namespace brindle::platform {

std::optional<ChoiceDialogResult> showChoiceDialog(void*, const ChoiceDialogRequest&) {
    return std::nullopt;
}

} // namespace brindle::platform
