; Folds of Go: the braced and bracketed bodies (a function's, a type's, a composite literal's,
; an import or const group's), the cases of a switch or select, long argument and parameter
; lists, raw strings and comments. Statement lists are not folds: they start at a body's first
; statement, inside the line of their braces, and would give every body a second header.
(block) @fold
(import_spec_list) @fold
(field_declaration_list) @fold
(interface_type) @fold
(literal_value) @fold
(const_declaration) @fold
(var_declaration) @fold
(expression_switch_statement) @fold
(type_switch_statement) @fold
(select_statement) @fold
(expression_case) @fold
(type_case) @fold
(default_case) @fold
(communication_case) @fold
(argument_list) @fold
(parameter_list) @fold
(raw_string_literal) @fold
(comment) @fold
