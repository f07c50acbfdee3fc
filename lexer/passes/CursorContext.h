// What the runtime's query cursor reads about a node from the nodes above it: its field in its
// parent and the supertypes it stands for, both of which it finds in the hidden nodes between
// the node and its visible parent. A query run that starts at the node sees neither.
#pragma once

#include <tree_sitter/api.h>

#ifdef __cplusplus
extern "C" {
#endif

// Whether the node the cursor stands on has a field or stands for a supertype, as the runtime's
// query cursor works them out when it enters that node from the cursor's root.
bool nodeHasContext(const TSTreeCursor* cursor);

#ifdef __cplusplus
}
#endif
