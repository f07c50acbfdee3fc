; Fold regions of Java, written for this pack: every node that spans lines folds from its first
; line, as without a folds query, except the ones captured here. A declaration whose first line
; is an annotation would fold at the annotation and hide its name; its body folds from the line
; of the name instead. Modifiers over several lines (annotations, then `public`) are left out
; for the same reason.

(modifiers) @nofold

(class_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(interface_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(enum_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(record_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(annotation_type_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(method_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(constructor_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
(field_declaration (modifiers [(annotation) (marker_annotation)])) @nofold
