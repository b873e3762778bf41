// Modal message alerts of the support library: the formatted text in an alert with an
// empty title and the single button "OK" (shortcut "O"). Each call blocks the calling
// thread until the alert is dismissed. Any thread; from a stopped worker they throw
// WorkerStopped like every alert.
#pragma once

// Failures: a stop alert.
void LibError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Warnings: a warning alert.
void LibWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Information: an information alert.
void LibInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
