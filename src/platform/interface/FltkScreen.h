// Screen facts from the open display, for BScreen. The facts are read once when the
// provider is installed (main thread, display open) and answered from that snapshot on
// any thread. The frame is given in layout units (screen pixels divided by the GUI scale)
// so that it matches window frames.
#pragma once

void InstallFltkScreenProvider();
// Main thread: reads the display's size and depth again (after a screen change).
void RefreshFltkScreenFacts();
