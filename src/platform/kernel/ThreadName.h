// Thread names as the system shows them (ps, debuggers). Any thread may name any running
// thread of the process.
#pragma once

#include <string>
#include <thread>

// Names the thread, cut to the 15 bytes the kernel keeps; a failure only leaves the old
// name.
void SetThreadName(std::thread& thread, const std::string& name);
