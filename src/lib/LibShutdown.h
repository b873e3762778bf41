// Restarting the computer through the command folder's "shutdown" tool.
#pragma once

// Starts "<command folder>/shutdown" (with "-r" when restart is true) in the background
// and returns at once; false when the tool could not be started.
bool LibShutdown(bool restart);
