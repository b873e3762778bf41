#include "ListNode.h"

#include "LibString.h"

// The string node is used throughout the library; compiling it here checks the template.
template class ListNode<LibString>;
