#pragma once

#include <sys/types.h>

// This process's id, kept current across fork() by an at-fork handler, so that
// code asking for it on every call (to notice it now runs in a child) costs no
// system call.
pid_t tvcCurrentProcessId();
