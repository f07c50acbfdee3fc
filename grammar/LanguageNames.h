// Language and lexer names live in the grammar folder's room; this header stays for the files
// that still include it from here.
#pragma once

#include "folder/LanguageNames.h"
