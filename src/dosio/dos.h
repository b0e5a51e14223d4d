#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/drives.h"

namespace kobr {

// DOS error codes the handle layer returns (0 success, -1 short transfer).
namespace doserr {
constexpr int kOk = 0;
constexpr int kShort = -1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;  // also a name that is not a DOS name
constexpr int kNoHandle = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidAccess = 12;  // an access value of 3
constexpr int kInvalidDrive = 15;
constexpr int kNotSameDevice = 17;
constexpr int kNotReady = 21;  // a drive whose directory is missing: no disk in it
constexpr int kWriteFault = 29;
constexpr int kReadFault = 30;
constexpr int kGeneralFailure = 31;
constexpr int kFileExists = 80;
}  // namespace doserr

// "Unable to read/write", "File not Found", ... ; other codes give "Cannot identify Ecode error!".
std::string dosErrorText(int code);
// The category loader's spelling: other codes give "Cannot identify ECODE error!".
std::string dosErrorTextCategory(int code);
// The BASIC-style error code (the module message tables) for a DOS code: 2 -> 53, 3 -> 76, ...
int basicCodeForDos(int dosCode);
int dosCodeForErrno(int err, bool writing);
// A name dosCreateTemp gives ("1F3A09B2.$$$", any case; a drive in front is allowed).
bool isTempName(const std::string& name);

// The handle file layer over POSIX. Every call that can fail returns its code (0 success, -1
// short transfer, else the DOS code), never an exception; other results come back through
// the reference parameters (handle, done, size), which a failure leaves as each call says.
class Dos {
 public:
  explicit Dos(const Drives& drives) : drives_(drives) {}
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;
  const Drives& drives() const { return drives_; }

  // handle: 0 when the create fails.
  [[nodiscard]] int dosCreate(const std::string& name, int attribute, int& handle);
  // Creates the file only when no entry of that name (in any spelling, a link included) is
  // there: error 80 otherwise. Nothing that was there before is ever opened.
  [[nodiscard]] int dosCreateNew(const std::string& name, int& handle);
  // A new file of a name no entry on `drive` ("C:", or "" for the current directory) has,
  // created as dosCreateNew does; `name` receives it ("C:1F3A09B2.$$$").
  [[nodiscard]] int dosCreateTemp(const std::string& drive, std::string& name, int& handle);
  // Every file the layer creates is locked against other writers from before its first byte
  // until its handle is closed; a writer lets go of its scratch file only once it has taken
  // its file's place or is deleted, and anyone else deletes one only through dosDeleteUnheld.
  // So a scratch file that nobody holds is left over from a writer that is gone.
  //
  // Deletes the regular file `name` only when no other handle (of this program or another)
  // holds it locked: the lock is taken without waiting and kept until the name is gone.
  // 0 when deleted; 5 when it is held or is not a regular file (a link, a directory); 2 when
  // there is none.
  [[nodiscard]] int dosDeleteUnheld(const std::string& name);
  // Deletes the scratch files of dosCreateTemp's names on `drive` that nobody holds.
  void removeStaleTemps(const std::string& drive);
  // handle: 0 when the open fails, except for an empty name, which leaves it alone.
  [[nodiscard]] int dosOpen(const std::string& name, int access, int sharing, int& handle);
  void dosClose(int handle);  // a handle that is not open is ignored
  // done: the bytes moved (0 on a failure other than a short transfer). A count of 0 or less
  // moves nothing, returns 0 and leaves done alone.
  [[nodiscard]] int dosRead(int handle, void* block, int32_t count, int32_t& done);
  [[nodiscard]] int dosWrite(int handle, const void* block, int32_t count, int32_t& done);
  // 6 when the handle is not open; a position before the start of the file is refused and
  // the file stays where it was.
  [[nodiscard]] int dosSeekRecord(int handle, int recordLength, int32_t recordNumber);
  [[nodiscard]] int dosSeek(int handle, int64_t position);
  // size is left alone when the handle is not open (6) or the size cannot be had.
  [[nodiscard]] int dosFileSize(int handle, int32_t& size);
  // -1 when `name` is a regular file that can be opened for reading, else 0.
  [[nodiscard]] int fileExists(const std::string& name);
  [[nodiscard]] int appendScreenToFile(const std::string& name, const ScreenImage& image);
  // appendScreenToFile in two steps, for a file that takes many screens: the open (creating
  // the file when missing) once, then one write for each screen at the end of the file.
  // A screen that goes in part way is cut off again, so the file holds whole screens only.
  [[nodiscard]] int dosOpenForAppend(const std::string& name, int& handle);
  [[nodiscard]] int appendScreen(int handle, const ScreenImage& image);

  // Beyond the DOS calls: what KILL, rename and the atomic rewrite need.
  [[nodiscard]] int dosDelete(const std::string& name);
  [[nodiscard]] int dosRename(const std::string& from, const std::string& to);  // fails with 80 if `to` exists
  [[nodiscard]] int dosCommit(int handle);                                      // flush to the disk
  [[nodiscard]] int dosSync(int handle);  // the data written through the handle reaches the disk (not its times)
  // Cuts the file to `size` bytes (on DOS a write of no bytes at that place), so a write that
  // stopped part way leaves no torn record behind.
  [[nodiscard]] int dosSetSize(int handle, int64_t size);
  // Makes `from` take the place of `to` in one atomic step (replacing it), then syncs the
  // directory, so the name `to` always names a whole old or whole new file.
  [[nodiscard]] int dosReplace(const std::string& from, const std::string& to);
  // Gives `from` the name `to` only when no entry of that name (in any spelling) is there: 80
  // otherwise, and nothing that was there is touched. One atomic step where the file system
  // has one (else a hard link, then `from` unlinked), then the directory is synced, so `to`
  // either does not exist or names the whole file.
  [[nodiscard]] int dosPlaceNew(const std::string& from, const std::string& to);
  void closeAll();
  int openHandles() const;

  // Test seam: when set, called before each system call of the layer with a running count;
  // a non-zero return makes that call fail with that errno. A negative return on a write
  // writes the first half of the block and then fails with the errno negated, as a disk that
  // fills up part way through does.
  using FaultHook = std::function<int(int opIndex, const char* op)>;
  void setFaultHook(FaultHook hook) {
    fault_ = std::move(hook);
    ops_ = 0;
  }
  // Test seam: when set, sees the host path of every name the layer looks up.
  using PathHook = std::function<void(const std::string& hostPath)>;
  void setPathHook(PathHook hook) { pathHook_ = std::move(hook); }

 private:
  struct Slot {
    int fd = -1;
    std::string path;
    int access = 2;    // 0 read, 1 write, 2 both
    int64_t end = -1;  // opened for appending screens: where the next one goes
  };
  int injected(const char* op);
  // After a rename from `from` to `to` (host paths): the handles and the directory follow.
  void movedOnDisk(const std::string& from, const std::string& to);
  int create(const std::string& name, bool fresh, int& handle);
  int newHandle(int fd, const std::string& path, int access);
  Slot* slot(int handle);
  int resolveCode(const Drives::Resolved& r) const;
  Drives::Resolved resolve(const std::string& name) const;

  const Drives& drives_;
  std::vector<Slot> slots_;
  FaultHook fault_;
  PathHook pathHook_;
  int ops_ = 0;
};

// How readWholeFile meets a missing file and one larger than its caller takes, and what it
// found.
struct WholeFileRead {
  bool createMissing = false;  // a missing file is created empty (and reads as no bytes)
  int32_t limit = -1;          // at most this many bytes are read; -1 for the whole file
  int32_t largest = -1;        // a longer file is not read at all (tooLarge); -1 for any size
  // Told the bytes the read moved (also when it stopped short) once the open file proved not
  // to be empty.
  std::function<void(int32_t bytes)> progress;
  bool created = false;   // the file was missing: the code returned is the create's
  bool tooLarge = false;  // longer than `largest`: nothing read, 0 returned
};

// A whole file in one read: `bytes` holds what was read (cut short where the read was). The
// file is open, for reading, only for that read. Returns 0, -1 (shorter than it said) or the
// DOS code of the open, the create or the read.
[[nodiscard]] int readWholeFile(Dos& dos, const std::string& name, std::vector<uint8_t>& bytes, WholeFileRead& how);
[[nodiscard]] int readWholeFile(Dos& dos, const std::string& name, std::vector<uint8_t>& bytes);

// Record blocks addressed in memory: record i (from 1) of length L at bytes (i-1)*L.
void openGap(std::vector<uint8_t>& block, int index, int recordLength, int count);
void closeGap(std::vector<uint8_t>& block, int index, int recordLength, int count);

}  // namespace kobr
