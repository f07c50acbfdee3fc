; Fold regions of YAML, written for this pack. A fold runs from a node's first line to the line
; of its last non-blank byte. Each key folds what belongs to it, and each item of a block
; sequence its own lines. Block mappings and sequences are left out: they start at their first
; key or item, inside the line of that entry, and would make it a header of its siblings.

[
  (block_mapping_pair)
  (block_sequence_item)
  (flow_mapping)
  (flow_sequence)
  (block_scalar)
  (comment)
] @fold
