; Fold regions of C++, written for this pack: every node that spans lines folds from its first
; line, as without a folds query, except the ones captured here. A template declaration starts
; at its `template <...>` line and would fold there, hiding the name of what it declares; the
; class or function inside it folds from its own line instead.

(template_declaration) @nofold
