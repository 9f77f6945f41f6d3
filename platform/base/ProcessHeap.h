// How the server's heap gives memory back to the system. The C library keeps
// what a call freed for the next one: a buffer of a few megabytes freed on
// one of the pool's threads stays in that thread's arena, and after a peak of
// large requests the idle server kept a gigabyte and more. Two things undo
// that: buffers from a fixed size up are mapped apart and unmapped as they
// are freed (the library would otherwise raise that size to the largest
// buffer freed so far, keeping every later one), and once a call that held
// much ends, the free pages of every arena go back (malloc_trim).
#pragma once

#include <QtGlobal>

namespace ProcessHeap {

// Buffers of this size and more are mapped apart from the arenas.
constexpr qint64 MappedFromBytes = 256 * 1024;

// Puts the settings above in force for the process; before its threads start.
void Configure();
// Gives the free pages of every arena back to the system, on a thread of
// its own a fifth of a second after it is asked (asks meanwhile are served
// by the same trim): the asking call's last copies are freed by then.
void GiveBackFree();

} // namespace ProcessHeap
