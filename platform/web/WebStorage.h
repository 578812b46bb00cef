#pragma once
// The writable directory of a page (/save) lives in the browser's IndexedDB (emscripten's IDBFS):
// the page loads it before the game starts (web/index.html), and every change is copied back in
// one IndexedDB transaction, so that after a reload each file is a whole write of it or the one
// before, never a part. The files themselves are replaced atomically (AtomicFile.h) as anywhere.
namespace webstorage {

constexpr const char* kWritableDir = "/save/";

// Once a frame: when the save writer has finished writes since the last copy, a copy is asked for
// (the page also copies once a second and when it is hidden or closed).
void tick();
// Asks for a copy now (one runs at a time; one asked during another follows it).
void sync();

}  // namespace webstorage
