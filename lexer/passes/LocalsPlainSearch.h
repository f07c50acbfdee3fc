// The plain search of local scopes: every scope is looked at for every definition and every
// reference. buildLocals and resolveLocals give its results faster on the nesting of the scopes,
// and fall back on it where that nesting does not help (scopes that cross each other, empty
// definitions and references); these entry points run it alone, as the reference reading the
// fast search is held to.
#pragma once

#include "lexer/passes/Locals.h"

namespace brindle {

// buildLocals with every owner found by a scan of the scopes collected before the definition.
Locals buildLocalsPlainly(std::span<const LocalCapture> captures, std::string_view text);

// resolveLocals with every reference resolved by a scan of all scopes.
void resolveLocalsPlainly(Locals& locals, std::span<HighlightSpan> spans);

} // namespace brindle
