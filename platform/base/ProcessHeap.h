// How the server's heap gives memory back to the system. The C library keeps
// what a call freed for the next one: a buffer of a few megabytes freed on
// one of the pool's threads stays in that thread's arena, and after a peak of
// large requests the idle server kept a gigabyte and more. Two things undo
// that: buffers from a fixed size up are mapped apart and unmapped as they
// are freed (the library would otherwise raise that size to the largest
// buffer freed so far, keeping every later one), and once a call that held
// much ends, the free pages of every arena go back (malloc_trim), and so
// they do once a pool's thread ends after idling: what the thread and the
// libraries free as it ends comes after the trims its calls asked for.
// Large answers' buffers are kept a moment for the next ones instead
// (KeepForReuse): while calls come, their pages are not mapped and faulted
// in afresh for each answer; once the server idles, they go too.
#pragma once

#include <QByteArray>

#include <chrono>

namespace ProcessHeap {

// Buffers of this size and more are mapped apart from the arenas.
constexpr qint64 MappedFromBytes = 256 * 1024;

// Puts the settings above in force for the process; before its threads start.
void Configure();
// Gives the free pages of every arena back to the system, on a thread of
// its own a fifth of a second after it is asked (asks meanwhile are served
// by the same trim): the asking call's last copies are freed by then.
void GiveBackFree();
// Marks the calling thread idle from now (a pool's thread between its
// tasks): should it end before it works again, IdleBeforeEnd or more from
// now, its end asks for GiveBackFree. A thread that ends as soon as it is
// idle (a busy pool giving back the places its waiting tasks lent) asks
// nothing: trimming then would slow the calls running, and their own ends
// ask anyway.
void GiveBackAtIdleThreadEnd();
constexpr std::chrono::seconds IdleBeforeEnd{1};

// Large buffers kept for reuse (BufferPool), from the mapped size up: the
// most one may hold, all of them together, and how long one is kept unused.
constexpr qsizetype KeptBufferMostBytes = 16 * 1024 * 1024;
constexpr qint64 KeptBuffersMostBytes = 32 * 1024 * 1024;
constexpr std::chrono::seconds KeptUnused{1};
// A buffer of `bytes` or more, empty, that was written before; a null one
// when none is kept free.
QByteArray TakeKeptBuffer(qsizetype bytes);
// Keeps `buffer` (an answer handed on to be sent, say) for TakeKeptBuffer
// once every other copy of it is gone.
void KeepForReuse(const QByteArray &buffer);
// What the kept buffers hold.
qint64 KeptBufferBytes();

} // namespace ProcessHeap
