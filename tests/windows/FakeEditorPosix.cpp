// The fake editor where there are no windows: none.
#include "FakeEditor.h"

namespace brindle::host {

std::unique_ptr<FakeEditor> FakeEditor::create() {
    return nullptr;
}

} // namespace brindle::host
