#include "dosio/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kobr {

namespace {
constexpr int kFirstHandle = 5;  // 0-4 are the standard devices on DOS

std::string tableText(int code) {
  switch (code) {
    case -1: return "Unable to read/write";
    case 2: return "File not Found";
    case 3: return "Path not Found";
    case 4: return "No handle available";
    case 5: return "Access Denied";
    case 6: return "Invalid Handle";
    case 15: return "Invalid Drive";
    default: return "";
  }
}

// Sharing over POSIX: write access takes an exclusive lock, so a second writer of the same
// file (another program or another handle of ours) is refused with "Access Denied" instead of
// both writing; a reader asking to deny writing takes a shared lock that keeps writers out.
bool lockFile(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}
bool lockForWriting(int fd) { return lockFile(fd, F_WRLCK); }

constexpr int kDenyAll = 1, kDenyWrite = 2;

// Every open stays on the name itself: a symbolic link in a drive's directory is never
// followed (the file it names may lie anywhere), and a FIFO or a device there never blocks
// the open. What opens is then checked to be a regular file.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// A regular file, put back to blocking transfers; false (and closed) for anything else.
bool keepRegularOrClose(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return true;
}

// The name DOS would see: it stops at an embedded zero and holds at most 79 characters.
std::string dosName(const std::string& name) {
  std::string n = name.substr(0, name.find('\0'));
  if (n.size() > 79) n.resize(79);
  return n;
}

// The entry `path` is the very file open as fd (not a link, not another file put there since).
bool namesFile(const std::string& path, int fd) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

std::string dirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
}  // namespace

std::string dosErrorText(int code) {
  const std::string t = tableText(code);
  return t.empty() ? "Cannot identify Ecode error!" : t;
}

std::string dosErrorTextCategory(int code) {
  const std::string t = tableText(code);
  return t.empty() ? "Cannot identify ECODE error!" : t;
}

int basicCodeForDos(int dosCode) {
  switch (dosCode) {
    case -1: return 61;  // short write: disk full
    case 2: return 53;   // file not found
    case 3: return 76;   // path not found
    case 4: return 67;   // too many files
    case 5: return 70;   // permission denied
    case 6: return 52;   // bad file number
    case 15: return 68;  // device unavailable
    case 17: return 74;  // rename across disks
    case 21: return 71;  // disk not ready
    case 29:
    case 30:
    case 31: return 57;  // device I/O error
    case 80: return 58;  // file already exists
    default: return 75;  // path/file access error
  }
}

int dosCodeForErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return doserr::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE: return doserr::kNoHandle;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EAGAIN:
    case ETXTBSY: return doserr::kAccessDenied;
    case ELOOP:
    case ENXIO: return doserr::kAccessDenied;  // a symbolic link, a FIFO without reader
    case EBADF: return doserr::kInvalidHandle;
    case EXDEV: return doserr::kNotSameDevice;
    case EEXIST: return doserr::kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return doserr::kShort;
    case EIO: return writing ? doserr::kWriteFault : doserr::kReadFault;
    default: return doserr::kGeneralFailure;
  }
}

Dos::~Dos() { closeAll(); }

int Dos::injected(const char* op) {
  const int n = ops_++;
  if (!fault_) return 0;
  return fault_(n, op);
}

int Dos::newHandle(int fd, const std::string& path, int access) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].fd < 0) {
      slots_[i] = {fd, path, access, -1};
      return static_cast<int>(i) + kFirstHandle;
    }
  slots_.push_back({fd, path, access, -1});
  return static_cast<int>(slots_.size()) - 1 + kFirstHandle;
}

Dos::Slot* Dos::slot(int handle) {
  const int i = handle - kFirstHandle;
  if (i < 0 || i >= static_cast<int>(slots_.size()) || slots_[i].fd < 0) return nullptr;
  return &slots_[i];
}

Drives::Resolved Dos::resolve(const std::string& name) const {
  Drives::Resolved r = drives_.resolve(name);
  if (pathHook_ && r.status == Drives::Status::Ok) pathHook_(r.path);
  return r;
}

int Dos::resolveCode(const Drives::Resolved& r) const {
  switch (r.status) {
    case Drives::Status::Ok: return 0;
    case Drives::Status::InvalidName: return doserr::kPathNotFound;
    case Drives::Status::InvalidDrive: return doserr::kInvalidDrive;
    case Drives::Status::NotReady: return doserr::kNotReady;
  }
  return doserr::kGeneralFailure;
}

int Dos::dosCreate(const std::string& fullName, int attribute, int& handle) {
  (void)attribute;  // only normal files are made
  return create(fullName, false, handle);
}

int Dos::dosCreateNew(const std::string& fullName, int& handle) { return create(fullName, true, handle); }

int Dos::create(const std::string& fullName, bool fresh, int& handle) {
  const std::string name = dosName(fullName);
  handle = 0;
  if (name.empty()) return doserr::kFileNotFound;
  const auto r = resolve(name);
  if (int c = resolveCode(r)) return c;
  if (fresh && r.exists) return doserr::kFileExists;  // in any spelling
  if (int e = injected("create")) return dosCodeForErrno(e, true);
  // The lock can only be taken once the file is open, and a scratch file nobody holds may be
  // deleted by another program in that moment: a file that lost its name before it was
  // locked is let go and the name opened again, so what is written is always the file named.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = ::open(r.path.c_str(), O_RDWR | O_CREAT | (fresh ? O_EXCL : 0) | kOpenFlags, 0644);
    const int openErr = errno;
    if (!r.exists || attempt > 0) drives_.forget(r.path);
    if (fd < 0) return dosCodeForErrno(openErr, true);
    if (!keepRegularOrClose(fd)) return doserr::kAccessDenied;
    if (!lockForWriting(fd)) {
      const int e = errno;
      ::close(fd);
      // A file of our own making is held only by someone deleting it as left over: try again.
      if (fresh && (e == EAGAIN || e == EACCES)) continue;
      return (e == EAGAIN || e == EACCES) ? doserr::kAccessDenied : dosCodeForErrno(e, true);
    }
    if (!namesFile(r.path, fd)) {
      ::close(fd);
      continue;
    }
    // Locked before truncating: a file another program holds must not be emptied.
    if (::ftruncate(fd, 0) != 0) {
      const int e = errno;
      ::close(fd);
      return dosCodeForErrno(e, true);
    }
    handle = newHandle(fd, r.path, 2);
    return 0;
  }
  return doserr::kAccessDenied;
}

int Dos::dosCreateTemp(const std::string& drive, std::string& name, int& handle) {
  // Names no user is likely to choose; one that is taken all the same is never opened, the
  // next number is tried instead.
  static uint32_t sequence = 0;
  uint32_t seed = static_cast<uint32_t>(::getpid()) * 2654435761u;
  seed ^= static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint32_t n = seed + (sequence++) * 0x9E3779B9u;
    char text[16];
    std::snprintf(text, sizeof text, "%08X.$$$", static_cast<unsigned>(n));
    name = drive + text;
    const int error = create(name, true, handle);
    if (error != doserr::kFileExists) return error;
  }
  name.clear();
  return doserr::kFileExists;
}

bool isTempName(const std::string& name) {
  const std::string n = name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
  return n.size() == 12 && n.compare(8, 4, ".$$$") == 0 &&
         std::all_of(n.begin(), n.begin() + 8, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

int Dos::dosDeleteUnheld(const std::string& fullName) {
  const std::string name = dosName(fullName);
  if (name.empty()) return doserr::kFileNotFound;
  const auto r = resolve(name);
  if (int c = resolveCode(r)) return c;
  if (!r.exists) return doserr::kFileNotFound;
  if (int e = injected("delete")) return dosCodeForErrno(e, true);
  const int fd = ::open(r.path.c_str(), O_RDWR | kOpenFlags);
  if (fd < 0) return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied;
  // Held while the name goes: a writer that comes after finds no file, or makes its own.
  struct stat st {};
  int code = doserr::kAccessDenied;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lockForWriting(fd) && namesFile(r.path, fd))
    code = ::unlink(r.path.c_str()) == 0 ? 0 : dosCodeForErrno(errno, true);
  drives_.forget(r.path);
  ::close(fd);
  return code;
}

void Dos::removeStaleTemps(const std::string& drive) {
  std::vector<Drives::DirEntry> found;
  if (drives_.list(drive, "$$$", found) != Drives::Status::Ok) return;
  for (const auto& e : found) {
    const std::string name = drive + e.name + "." + e.extension;
    // One that is held or cannot go stays, to be tried again next time.
    if (isTempName(name)) (void)dosDeleteUnheld(name);
  }
}

int Dos::dosOpen(const std::string& fullName, int access, int sharing, int& handle) {
  const std::string name = dosName(fullName);
  if (name.empty()) return doserr::kFileNotFound;  // the handle stays as it was
  handle = 0;
  const int mode = access & 3;
  if (mode == 3) return doserr::kInvalidAccess;
  const auto r = resolve(name);
  if (int c = resolveCode(r)) return c;
  if (!r.exists) return doserr::kFileNotFound;
  if (int e = injected("open")) return dosCodeForErrno(e, false);
  const int flags = (mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR) | kOpenFlags;
  const int fd = ::open(r.path.c_str(), flags);
  if (fd < 0) return dosCodeForErrno(errno, mode != 0);
  if (!keepRegularOrClose(fd)) return doserr::kAccessDenied;
  const int share = sharing & 7;
  const bool locked = mode != 0                                    ? lockForWriting(fd)
                      : (share == kDenyAll || share == kDenyWrite) ? lockFile(fd, F_RDLCK)
                                                                   : true;
  if (!locked) {
    ::close(fd);
    return doserr::kAccessDenied;
  }
  handle = newHandle(fd, r.path, mode);
  return 0;
}

void Dos::dosClose(int handle) {
  if (Slot* s = slot(handle)) {
    ::close(s->fd);
    s->fd = -1;
    s->path.clear();
    s->end = -1;
  }
}

void Dos::closeAll() {
  for (Slot& s : slots_)
    if (s.fd >= 0) {
      ::close(s.fd);
      s.fd = -1;
    }
}

int Dos::openHandles() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.fd >= 0; }));
}

int Dos::dosRead(int handle, void* block, int32_t count, int32_t& done) {
  if (count <= 0) return 0;
  done = 0;
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  if (s->access == 1) return doserr::kAccessDenied;  // opened for writing only
  if (int e = injected("read")) return dosCodeForErrno(e, false);
  int32_t got = 0;
  auto* p = static_cast<uint8_t*>(block);
  while (got < count) {
    const ssize_t n = ::read(s->fd, p + got, static_cast<size_t>(count - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return dosCodeForErrno(errno, false);
    }
    if (n == 0) break;
    got += static_cast<int32_t>(n);
  }
  done = got;
  return got == count ? 0 : doserr::kShort;
}

int Dos::dosWrite(int handle, const void* block, int32_t count, int32_t& done) {
  if (count <= 0) return 0;
  done = 0;
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  if (s->access == 0) return doserr::kAccessDenied;  // opened for reading only
  const int e = injected("write");
  if (e > 0) return dosCodeForErrno(e, true);
  const int32_t upTo = e < 0 ? count / 2 : count;  // a short write stops half way
  int32_t put = 0;
  const auto* p = static_cast<const uint8_t*>(block);
  while (put < upTo) {
    const ssize_t n = ::write(s->fd, p + put, static_cast<size_t>(upTo - put));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = dosCodeForErrno(errno, true);
      if (code != doserr::kShort && put == 0) return code;
      done = put;
      return doserr::kShort;
    }
    put += static_cast<int32_t>(n);
  }
  done = put;
  return e < 0 ? (put > 0 ? doserr::kShort : dosCodeForErrno(-e, true)) : 0;
}

int Dos::dosSeekRecord(int handle, int recordLength, int32_t recordNumber) {
  const uint32_t pos = static_cast<uint32_t>(static_cast<uint16_t>(recordNumber - 1)) *
                       static_cast<uint32_t>(static_cast<uint16_t>(recordLength));
  return dosSeek(handle, pos);
}

int Dos::dosSeek(int handle, int64_t position) {
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  if (::lseek(s->fd, static_cast<off_t>(position), SEEK_SET) < 0) return dosCodeForErrno(errno, false);
  return 0;
}

int Dos::dosFileSize(int handle, int32_t& size) {
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  struct stat st {};
  if (fstat(s->fd, &st) != 0) return dosCodeForErrno(errno, false);
  size = static_cast<int32_t>(st.st_size);
  return 0;
}

int Dos::fileExists(const std::string& fullName) {
  const std::string name = dosName(fullName);
  if (name.empty()) return 0;
  const auto r = resolve(name);
  if (r.status != Drives::Status::Ok || !r.exists) return 0;
  const int fd = ::open(r.path.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0 || !keepRegularOrClose(fd)) return 0;
  ::close(fd);
  return -1;
}

int Dos::appendScreenToFile(const std::string& name, const ScreenImage& image) {
  int h = 0;
  if (const int opened = dosOpenForAppend(name, h)) return opened;
  const int error = appendScreen(h, image);
  dosClose(h);
  return error;
}

int Dos::dosOpenForAppend(const std::string& fullName, int& handle) {
  const std::string name = dosName(fullName);
  handle = 0;
  if (name.empty()) return doserr::kFileNotFound;
  int h = 0;
  int error = dosOpen(name, 1, kDenyWrite, h);
  // Only a missing file is created: creating one that could not be opened would empty it.
  if (error == doserr::kFileNotFound) {
    if ((error = dosCreate(name, 0, h)) != 0) return error;
    dosClose(h);
    if ((error = dosOpen(name, 1, kDenyWrite, h)) != 0) return error;
  } else if (error != 0) {
    return error;
  }
  Slot* s = slot(h);
  const off_t end = s ? ::lseek(s->fd, 0, SEEK_END) : -1;
  if (end < 0) {
    error = dosCodeForErrno(errno, true);
    dosClose(h);
    return error;
  }
  s->end = end;
  handle = h;
  return 0;
}

int Dos::appendScreen(int handle, const ScreenImage& image) {
  Slot* s = slot(handle);
  if (!s || s->end < 0) return doserr::kInvalidHandle;
  int32_t done = 0;
  const int error = dosWrite(handle, image.data(), static_cast<int32_t>(image.size()), done);
  if (error == 0) {
    s->end += done;
    return 0;
  }
  // A screen that did not go in whole is taken out again: the file keeps whole screens only.
  if (done > 0 && dosSetSize(handle, s->end) == 0) ::lseek(s->fd, static_cast<off_t>(s->end), SEEK_SET);
  return error;
}

int Dos::dosDelete(const std::string& name) {
  if (dosName(name).empty()) return doserr::kFileNotFound;
  const auto r = resolve(name);
  if (int c = resolveCode(r)) return c;
  if (!r.exists) return doserr::kFileNotFound;
  if (int e = injected("delete")) return dosCodeForErrno(e, true);
  const int rc = ::unlink(r.path.c_str());
  drives_.forget(r.path);
  if (rc != 0) return dosCodeForErrno(errno, true);
  return 0;
}

int Dos::dosRename(const std::string& from, const std::string& to) {
  const auto a = resolve(from);
  if (int c = resolveCode(a)) return c;
  if (!a.exists) return doserr::kFileNotFound;
  const auto b = resolve(to);
  if (int c = resolveCode(b)) return c;
  if (b.exists && b.path != a.path) return doserr::kFileExists;  // never rename onto a file
  if (dirOf(a.path) != dirOf(b.path)) return doserr::kNotSameDevice;
  if (int e = injected("rename")) return dosCodeForErrno(e, true);
  const int rc = ::rename(a.path.c_str(), b.path.c_str());
  drives_.forget(a.path);
  drives_.forget(b.path);
  if (rc != 0) return dosCodeForErrno(errno, true);
  return 0;
}

int Dos::dosSetSize(int handle, int64_t size) {
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  if (s->access == 0) return doserr::kAccessDenied;
  if (int e = injected("truncate")) return dosCodeForErrno(e, true);
  if (::ftruncate(s->fd, static_cast<off_t>(size)) != 0) return dosCodeForErrno(errno, true);
  return 0;
}

int Dos::dosCommit(int handle) {
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  if (int e = injected("commit")) return dosCodeForErrno(e, true);
  if (::fsync(s->fd) != 0) return dosCodeForErrno(errno, true);
  return 0;
}

int Dos::dosSync(int handle) {
  Slot* s = slot(handle);
  if (!s) return doserr::kInvalidHandle;
  if (int e = injected("sync")) return dosCodeForErrno(e, true);
  // EINVAL: a file that cannot be synchronised at all (not a disk file); nothing to wait for.
  if (::fdatasync(s->fd) != 0 && errno != EINVAL) return dosCodeForErrno(errno, true);
  return 0;
}

void Dos::movedOnDisk(const std::string& from, const std::string& to) {
  // A handle open on the file that moved now stands for it under its new name.
  for (Slot& s : slots_)
    if (s.fd >= 0 && s.path == from) s.path = to;
  // The new name is on the disk once its directory is.
  const int dfd = ::open(dirOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

int Dos::dosReplace(const std::string& from, const std::string& to) {
  const auto a = resolve(from);
  if (int c = resolveCode(a)) return c;
  if (!a.exists) return doserr::kFileNotFound;
  const auto b = resolve(to);
  if (int c = resolveCode(b)) return c;
  if (dirOf(a.path) != dirOf(b.path)) return doserr::kNotSameDevice;
  if (int e = injected("replace")) return dosCodeForErrno(e, true);
  const int rc = ::rename(a.path.c_str(), b.path.c_str());
  drives_.forget(a.path);
  drives_.forget(b.path);
  if (rc != 0) return dosCodeForErrno(errno, true);
  movedOnDisk(a.path, b.path);
  return 0;
}

int Dos::dosPlaceNew(const std::string& from, const std::string& to) {
  const auto a = resolve(from);
  if (int c = resolveCode(a)) return c;
  if (!a.exists) return doserr::kFileNotFound;
  const auto b = resolve(to);
  if (int c = resolveCode(b)) return c;
  if (b.exists) return doserr::kFileExists;  // in any spelling
  if (dirOf(a.path) != dirOf(b.path)) return doserr::kNotSameDevice;
  if (int e = injected("place")) return dosCodeForErrno(e, true);
  int rc = ::renameat2(AT_FDCWD, a.path.c_str(), AT_FDCWD, b.path.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace rename: link() refuses an existing name as well.
    rc = ::link(a.path.c_str(), b.path.c_str());
    if (rc == 0) ::unlink(a.path.c_str());
  }
  const int err = errno;
  drives_.forget(a.path);
  drives_.forget(b.path);
  if (rc != 0) return err == EEXIST ? doserr::kFileExists : dosCodeForErrno(err, true);
  movedOnDisk(a.path, b.path);
  return 0;
}

int readWholeFile(Dos& dos, const std::string& name, std::vector<uint8_t>& bytes, WholeFileRead& how) {
  bytes.clear();
  how.created = how.tooLarge = false;
  int h = 0;
  int err = dos.dosOpen(name, 0, 0, h);
  if (err == doserr::kFileNotFound && how.createMissing) {
    how.created = true;
    err = dos.dosCreate(name, 0, h);
    if (err == 0) dos.dosClose(h);
    return err;
  }
  if (err != 0) return err;
  int32_t size = 0;
  (void)dos.dosFileSize(h, size);  // the handle was just opened: it has a size
  if (how.largest >= 0 && size > how.largest) {
    how.tooLarge = true;
    dos.dosClose(h);
    return 0;
  }
  const int32_t want = how.limit >= 0 ? std::min(size, how.limit) : size;
  bytes.resize(static_cast<size_t>(std::max<int32_t>(want, 0)));
  int32_t done = 0;
  if (want > 0) err = dos.dosRead(h, bytes.data(), want, done);
  if (size > 0 && how.progress) how.progress(done);
  dos.dosClose(h);
  bytes.resize(static_cast<size_t>(std::clamp<int32_t>(done, 0, std::max<int32_t>(want, 0))));
  return err;
}

int readWholeFile(Dos& dos, const std::string& name, std::vector<uint8_t>& bytes) {
  WholeFileRead how;
  return readWholeFile(dos, name, bytes, how);
}

// Record numbers count from 1; a number below 1 names no record at all, so nothing is moved
// for it.
void openGap(std::vector<uint8_t>& block, int index, int recordLength, int count) {
  // Records index..count-1 move up one place (from the end backwards).
  if (index < 1 || recordLength < 1 || count < index) return;
  const size_t L = static_cast<size_t>(recordLength);
  if (block.size() < static_cast<size_t>(count) * L) block.resize(static_cast<size_t>(count) * L, 0);
  for (int i = count - 1; i >= index; --i)
    std::memmove(block.data() + static_cast<size_t>(i) * L, block.data() + static_cast<size_t>(i - 1) * L, L);
}

void closeGap(std::vector<uint8_t>& block, int index, int recordLength, int count) {
  if (index < 1 || recordLength < 1) return;
  const size_t L = static_cast<size_t>(recordLength);
  for (int i = index; i < count; ++i) {
    if (static_cast<size_t>(i + 1) * L > block.size()) break;
    std::memmove(block.data() + static_cast<size_t>(i - 1) * L, block.data() + static_cast<size_t>(i) * L, L);
  }
}

}  // namespace kobr
