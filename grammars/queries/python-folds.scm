; Fold regions of Python, written for this pack. A fold runs from a node's first line to the
; line of its last non-blank byte. Definitions and compound statements fold from their own
; line; their clauses (elif, else, except, finally, case) from theirs. Blocks are left out: a
; block starts at its first statement, inside the line that opens it, and would give that line
; a second header. A decorated definition is left out too: it starts at its first decorator,
; and folded there it would hide the name of what it decorates; the definition inside it folds
; from its own line, below the decorators.

[
  (function_definition)
  (class_definition)
  (if_statement)
  (elif_clause)
  (else_clause)
  (for_statement)
  (while_statement)
  (try_statement)
  (except_clause)
  (finally_clause)
  (with_statement)
  (match_statement)
  (case_clause)
] @fold

; Bracketed collections and calls spread over lines.
[
  (list)
  (tuple)
  (set)
  (dictionary)
  (list_comprehension)
  (set_comprehension)
  (dictionary_comprehension)
  (generator_expression)
  (parenthesized_expression)
  (argument_list)
  (parameters)
  (import_from_statement)
] @fold

; Strings and comments over several lines.
[
  (string)
  (concatenated_string)
  (comment)
] @fold
