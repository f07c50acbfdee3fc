// The pack's table of languages lives in the grammar folder's room; this header stays for the
// files that still include it from here.
#pragma once

#include "folder/PackLanguages.h"
