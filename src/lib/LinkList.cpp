#include "LinkList.h"

#include "LibString.h"

// The list of strings is the library's own; compiling it here checks the whole template.
template class LinkList<LibString>;
