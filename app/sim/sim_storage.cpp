/*
 * Puts a layer between SQLite and the host's files that keeps its own locks and remembers what
 * unsynced writes replaced, so that killing a simulated process can free its locks and lose some
 * of its writes. The constructor registers the layer as SQLite's default VFS, and Open builds a
 * Handle whose callbacks forward to the host's file. Locks and undo records are kept per path,
 * under one mutex: Write adds a record, a successful Sync clears them, and kill() settles those of
 * the dead process. A connection uses this layer only if it is opened after the SimStorage was
 * built.
 */
#include "app/sim/sim_storage.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

namespace fetchora::simrun {

// Lives in memory that SQLite allocates, with the host's own file object right behind it. H()
// relies on base being the first member.
struct SimStorage::Handle {
  sqlite3_file base;  // first: SQLite sees the handle as this
  SimStorage* storage = nullptr;
  std::string name;
  platform::ProcessId pid = 0;
  int lock = SQLITE_LOCK_NONE;
  bool dead = false;  // its process was killed

  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + Offset()); }
  // Rounds the size up to a multiple of 16 so that the host's object is aligned: 72 bytes give 87
  // / 16 * 16 = 80, and 80 stay 80.
  static std::size_t Offset() { return (sizeof(Handle) + 15) / 16 * 16; }
};

namespace {

using Handle = SimStorage::Handle;

Handle* H(sqlite3_file* f) {
  return reinterpret_cast<Handle*>(f);
}
SimStorage* S(sqlite3_vfs* vfs) {
  return static_cast<SimStorage*>(vfs->pAppData);
}

// Gives 0 when the call does not come from a simulated thread.
platform::ProcessId Caller(sim::Kernel& kernel) {
  sim::SimThread* t = kernel.current();
  return t ? t->process : 0;
}

// --- locks, per process as the operating system keeps them ---------------

int OthersAtLeast(const SimStorage::PathState& p, const Handle* self, int level) {
  int n = 0;
  for (const auto& [h, l] : p.locks)
    if (h != self && l >= level) ++n;
  return n;
}

void SetLevel(SimStorage::PathState& p, Handle* h, int level) {
  h->lock = level;
  if (level == SQLITE_LOCK_NONE) {
    p.locks.erase(h);
  } else {
    p.locks[h] = level;
  }
}

// SQLite's levels rise from NONE through SHARED, RESERVED and PENDING to EXCLUSIVE, and the
// comparisons here rest on that order. A request at or below the level already held succeeds at
// once.
int Lock(sqlite3_file* f, int level) {
  Handle* h = H(f);
  if (h->dead) return SQLITE_IOERR_LOCK;
  std::lock_guard lk(h->storage->mutex());
  SimStorage::PathState& p = h->storage->path(h->name);
  if (h->lock >= level) return SQLITE_OK;
  switch (level) {
    case SQLITE_LOCK_SHARED:
      // A writer that is waiting at PENDING already keeps new readers out, so the readers still
      // there can drain away.
      if (OthersAtLeast(p, h, SQLITE_LOCK_PENDING) > 0) return SQLITE_BUSY;
      SetLevel(p, h, SQLITE_LOCK_SHARED);
      return SQLITE_OK;
    case SQLITE_LOCK_RESERVED:
      if (OthersAtLeast(p, h, SQLITE_LOCK_RESERVED) > 0) return SQLITE_BUSY;
      SetLevel(p, h, SQLITE_LOCK_RESERVED);
      return SQLITE_OK;
    default:  // EXCLUSIVE, through PENDING
      if (h->lock < SQLITE_LOCK_PENDING && OthersAtLeast(p, h, SQLITE_LOCK_RESERVED) > 0) return SQLITE_BUSY;
      // PENDING is kept even when the next line returns busy. If A holds RESERVED and B SHARED,
      // A's first try stops at PENDING; once B unlocks, A's next try skips the check above and
      // reaches EXCLUSIVE.
      SetLevel(p, h, SQLITE_LOCK_PENDING);
      if (OthersAtLeast(p, h, SQLITE_LOCK_SHARED) > 0) return SQLITE_BUSY;
      SetLevel(p, h, SQLITE_LOCK_EXCLUSIVE);
      return SQLITE_OK;
  }
}

int Unlock(sqlite3_file* f, int level) {
  Handle* h = H(f);
  std::lock_guard lk(h->storage->mutex());
  if (h->lock > level) SetLevel(h->storage->path(h->name), h, level);
  return SQLITE_OK;
}

// SQLite asks this to tell a live writer's journal from one left behind. kill() has dropped the
// dead writer's lock, so its journal can then be rolled back.
int CheckReserved(sqlite3_file* f, int* out) {
  Handle* h = H(f);
  std::lock_guard lk(h->storage->mutex());
  *out = OthersAtLeast(h->storage->path(h->name), h, SQLITE_LOCK_RESERVED) > 0 ? 1 : 0;
  return SQLITE_OK;
}

// --- I/O through the host's file, with what each write replaced ----------

int Close(sqlite3_file* f) {
  Handle* h = H(f);
  SimStorage* st = h->storage;
  {
    std::lock_guard lk(st->mutex());
    // The handle must leave both lists before it is destroyed, or a later kill() would follow a
    // dangling pointer.
    st->path(h->name).locks.erase(h);
    auto& all = st->handles();
    all.erase(std::remove(all.begin(), all.end(), h), all.end());
  }
  sqlite3_file* real = h->real();
  const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  // Only the destructor runs; the memory belongs to SQLite.
  h->~Handle();
  return rc;
}

int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  Handle* h = H(f);
  if (h->dead) return SQLITE_IOERR_READ;
  return h->real()->pMethods->xRead(h->real(), buf, n, off);
}

// Saves the old bytes and the old size before the host's write, as they are gone afterwards. The
// record goes to the process that opened the file.
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  Handle* h = H(f);
  if (h->dead) return SQLITE_IOERR_WRITE;
  sqlite3_file* real = h->real();
  SimStorage::Undo undo;
  undo.writer = h->pid;
  undo.offset = off;
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) == SQLITE_OK) undo.sizeBefore = size;
  if (off < undo.sizeBefore) {
    // Only bytes that existed can be saved: in a file of 4096 bytes, writing 1024 at 3584 saves
    // min(1024, 512) = 512 bytes.
    undo.before.resize(static_cast<std::size_t>(std::min<sqlite3_int64>(n, undo.sizeBefore - off)));
    real->pMethods->xRead(real, undo.before.data(), static_cast<int>(undo.before.size()), off);
  }
  const int rc = real->pMethods->xWrite(real, buf, n, off);
  if (rc == SQLITE_OK) {
    std::lock_guard lk(h->storage->mutex());
    h->storage->path(h->name).unsynced.push_back(std::move(undo));
  }
  return rc;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Handle* h = H(f);
  if (h->dead) return SQLITE_IOERR_TRUNCATE;
  return h->real()->pMethods->xTruncate(h->real(), size);
}

// A sync takes the disk's time; a kill during it finds the file not synced.
int Sync(sqlite3_file* f, int flags) {
  Handle* h = H(f);
  if (h->dead) return SQLITE_IOERR_FSYNC;
  SimStorage* st = h->storage;
  // Waits before the host's sync and without holding the mutex, which kill() needs. Calls from
  // outside a simulated thread do not wait.
  if (st->syncMs() > 0 && st->kernel().current()) {
    try {
      st->kernel().sleep(st->syncMs());
    } catch (...) {
      // The run ends (nothing may unwind through the library).
      return SQLITE_IOERR_FSYNC;
    }
  }
  const int rc = h->real()->pMethods->xSync(h->real(), flags);
  if (rc == SQLITE_OK) {
    std::lock_guard lk(st->mutex());
    // A sync covers the whole file, so the records of other processes' writes go as well.
    st->path(h->name).unsynced.clear();
  }
  return rc;
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  Handle* h = H(f);
  if (h->dead) return SQLITE_IOERR_FSTAT;
  return h->real()->pMethods->xFileSize(h->real(), size);
}

int FileControl(sqlite3_file* f, int op, void* arg) {
  Handle* h = H(f);
  return h->real()->pMethods->xFileControl(h->real(), op, arg);
}

int SectorSize(sqlite3_file* f) {
  Handle* h = H(f);
  return h->real()->pMethods->xSectorSize(h->real());
}

int DeviceCharacteristics(sqlite3_file* f) {
  Handle* h = H(f);
  return h->real()->pMethods->xDeviceCharacteristics(h->real());
}

// Version 1: no shared memory, so no WAL; no memory mapping.
sqlite3_io_methods MakeMethods() {
  sqlite3_io_methods m{};
  m.iVersion = 1;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReserved;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  return m;
}
const sqlite3_io_methods kMethods = MakeMethods();

// --- the VFS ----------------------------------------------------------------

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  SimStorage* st = S(vfs);
  // pMethods stays null until the host's open succeeds, because SQLite calls xClose on a file
  // whose pMethods is set, even after a failed open.
  auto* h = new (f) Handle();
  h->base.pMethods = nullptr;
  h->storage = st;
  h->name = name ? name : "";
  h->pid = Caller(st->kernel());
  sqlite3_file* real = h->real();
  const int rc = st->host()->xOpen(st->host(), name, real, flags, outFlags);
  if (rc != SQLITE_OK) {
    h->~Handle();
    return rc;
  }
  h->base.pMethods = &kMethods;
  std::lock_guard lk(st->mutex());
  st->handles().push_back(h);
  return SQLITE_OK;
}

// This and the functions below pass the host's own VFS object on, not this one, since the host's
// functions may read their own data from it.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return S(vfs)->host()->xDelete(S(vfs)->host(), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return S(vfs)->host()->xAccess(S(vfs)->host(), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return S(vfs)->host()->xFullPathname(S(vfs)->host(), name, n, out);
}
int Randomness(sqlite3_vfs* vfs, int n, char* out) {
  return S(vfs)->host()->xRandomness(S(vfs)->host(), n, out);
}
int SleepMicro(sqlite3_vfs* vfs, int us) {
  return S(vfs)->host()->xSleep(S(vfs)->host(), us);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return S(vfs)->host()->xCurrentTime(S(vfs)->host(), out);
}
int LastError(sqlite3_vfs* vfs, int n, char* out) {
  return S(vfs)->host()->xGetLastError(S(vfs)->host(), n, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return S(vfs)->host()->xCurrentTimeInt64(S(vfs)->host(), out);
}

// Puts back what a write replaced, through the file's host handle.
void PutBack(Handle* h, const SimStorage::Undo& u) {
  sqlite3_file* real = h->real();
  if (!u.before.empty())
    real->pMethods->xWrite(real, u.before.data(), static_cast<int>(u.before.size()), u.offset);
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) == SQLITE_OK && size > u.sizeBefore)
    real->pMethods->xTruncate(real, u.sizeBefore);
}

}  // namespace

SimStorage::SimStorage(sim::Kernel& kernel) : kernel_(kernel) {
  sqlite3_initialize();
  // The locks are this disk's own: the host's would be one process's.
  host_ = sqlite3_vfs_find("unix-none");
  // Looked up before registering, so the destructor can make the old default the default again.
  previous_ = sqlite3_vfs_find(nullptr);
  if (!host_) throw std::runtime_error("the host has no SQLite VFS without locks");
  vfs_ = std::make_unique<sqlite3_vfs>();
  name_ = "fetchora-sim-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  sqlite3_vfs& v = *vfs_;
  v.iVersion = 2;
  // SQLite allocates this many bytes per file: room for the Handle and the host's object behind
  // it.
  v.szOsFile = static_cast<int>(Handle::Offset()) + host_->szOsFile;
  v.mxPathname = host_->mxPathname;
  // SQLite keeps this pointer, so name_ must not change while the VFS is registered.
  v.zName = name_.c_str();
  v.pAppData = this;
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  v.xRandomness = Randomness;
  v.xSleep = SleepMicro;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = LastError;
  v.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(vfs_.get(), 1);
}

SimStorage::~SimStorage() {
  sqlite3_vfs_unregister(vfs_.get());
  if (previous_) sqlite3_vfs_register(previous_, 1);
  // Handles of killed connections stay open for ever: their memory is
  // SQLite's, and it never hears of them again.
}

// Asks keepWrite once for each unsynced write of the process, newest first; an empty function
// keeps them all.
SimStorage::KillOutcome SimStorage::kill(platform::ProcessId pid, const std::function<bool()>& keepWrite) {
  KillOutcome out;
  std::lock_guard lk(mutex_);
  for (Handle* h : handles_) {
    if (h->pid != pid) continue;
    // From now on reads, writes, syncs and new locks through this handle fail. It stays in the
    // list, as its host file is still open and can serve PutBack.
    h->dead = true;
    paths_[h->name].locks.erase(h);
    h->lock = SQLITE_LOCK_NONE;
  }
  for (auto& [name, p] : paths_) {
    Handle* any = nullptr;
    for (Handle* h : handles_)
      if (h->name == name) any = h;
    // Newest first matters where writes overlap: if A became B and then C, undoing both puts back
    // B and then A.
    for (auto it = p.unsynced.rbegin(); it != p.unsynced.rend(); ++it) {
      if (it->writer != pid) continue;
      ++out.unsyncedWrites;
      // keepWrite is called before the handle is tested, so the number of calls does not depend on
      // which files are open. Without a handle the write stays.
      if (!keepWrite || keepWrite() || !any) continue;
      PutBack(any, *it);
      ++out.lost;
    }
    // Kept writes are dropped from the records too, so another kill does not count them again.
    p.unsynced.erase(std::remove_if(p.unsynced.begin(), p.unsynced.end(),
                                    [pid](const SimStorage::Undo& u) { return u.writer == pid; }),
                     p.unsynced.end());
  }
  return out;
}

}  // namespace fetchora::simrun
