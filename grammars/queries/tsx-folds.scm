; Fold regions of TSX, written for this pack: every node that spans lines folds from its
; first line, as without a folds query, except the ones captured here. A decorated class starts
; at its first decorator and would fold there, hiding its name; its body folds from the line of
; the name instead. (A method's decorators are nodes of the class body before it.)

(class_declaration decorator: (decorator)) @nofold
(abstract_class_declaration decorator: (decorator)) @nofold
(class decorator: (decorator)) @nofold
