; Fold regions of Lua, written for this pack. A fold runs from a node's first line to the line
; of its last non-blank byte. Functions and statements fold from their own line, elseif and else
; from theirs. Blocks are left out: a block starts at its first statement, inside the line that
; opens it, and would give that line a second header.

[
  (function_declaration)
  (function_definition)
  (if_statement)
  (elseif_statement)
  (else_statement)
  (for_statement)
  (while_statement)
  (repeat_statement)
  (do_statement)
] @fold

; Tables, calls and parameter lists spread over lines; long strings and comments.
[
  (table_constructor)
  (arguments)
  (parameters)
  (parenthesized_expression)
  (string)
  (comment)
] @fold
