// The host's data types and constants that pass through the kits: file records (struct
// stat, struct statvfs), open and *at flags (O_*, AT_*), mode bits (S_*), lock, attribute,
// rename and signal constants. Code outside the kernel room includes this (or
// SystemCalls.h) for them, never the system headers, and makes no call they declare.
#pragma once

#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
