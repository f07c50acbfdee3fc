; Fold regions of CSS, written for this pack. A fold runs from a node's first line to the line
; of its last non-blank byte. Rules and at-rules fold from their first line; their blocks are
; left out, since a block starts at its "{", which follows a selector list spread over lines on
; the list's last line and would give that line a second header.

[
  (rule_set)
  (media_statement)
  (supports_statement)
  (keyframes_statement)
  (keyframe_block)
  (scope_statement)
  (at_rule)
  (import_statement)
] @fold

; Declarations whose value runs over lines, and comments.
[
  (declaration)
  (comment)
] @fold
