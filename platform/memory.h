// The allocator's hold on memory a long-running program has freed.
//
// The players' threads allocate and free decoded audio all day. The C
// library gives each thread that meets a busy allocation area an area of its
// own (up to eight per core) and keeps what is freed there for later use, so
// with seven players the resident size keeps creeping up long after the heap
// in use stopped growing. A program that runs for months caps the number of
// areas once at its start and hands freed pages back now and then.
#pragma once

namespace snv {

// Caps the allocator's areas; call first thing in main, before any thread.
void LimitAllocationAreas();

// Hands the free pages of every allocation area back to the system. Cheap
// on a small heap.
void ReturnFreeMemory();

// Runs ReturnFreeMemory every few minutes on the application's event loop
// until the program ends; call once the application object exists.
void StartReturningFreeMemory();

}  // namespace snv
