// A node's field and supertypes, read the way the runtime's query cursor reads them: through the
// runtime's own function for it, so that the answer is the one the cursor would get.
#include "lexer/passes/CursorContext.h"

#include "tree_cursor.h"

bool nodeHasContext(const TSTreeCursor* cursor) {
    TSFieldId field = 0;
    bool laterSiblings = false;
    bool laterNamedSiblings = false;
    bool laterWithField = false;
    // As many as the query cursor asks for.
    TSSymbol supertypes[8] = {0};
    unsigned supertypeCount = 8;
    ts_tree_cursor_current_status(cursor, &field, &laterSiblings, &laterNamedSiblings,
                                  &laterWithField, supertypes, &supertypeCount);
    return field != 0 || supertypeCount > 0;
}
