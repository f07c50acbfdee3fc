; Fold regions of JavaScript, written for this pack: every node that spans lines folds from its
; first line, as without a folds query, except the ones captured here. A decorated class or
; method starts at its first decorator and would fold there, hiding its name; its body folds
; from the line of the name instead.

(class_declaration decorator: (decorator)) @nofold
(class decorator: (decorator)) @nofold
(method_definition decorator: (decorator)) @nofold
