// POSIX backend of the message box: there is no desktop message box to show.
#include "platform/MessageBox.h"

namespace brindle::platform {

void showMessageBox(void*, const std::u16string&, const std::u16string&, std::uint32_t) {}

} // namespace brindle::platform
