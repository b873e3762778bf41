// The toolkit's global options without its preference files. On its first use of an
// option the toolkit reads, and writes back, preference files in the user's home
// ("~/.fltk") and, run as root, in /etc; the installer must leave neither behind.
// UseToolkitDefaultOptions gives every option the toolkit's own default and marks the
// options as read, so no preference file is read or written. Main thread, before the
// first window.
#pragma once

void UseToolkitDefaultOptions();
