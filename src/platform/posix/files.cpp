/*
 * POSIX side of the platform file calls: paths worked out from text alone, the temporary and
 * program folders, and whole-file saves that a crash cannot leave half done. Each save writes to
 * the name plus kPlatReplaceSuffix, forces that file to disk with fsync, renames it over the
 * target and then syncs the folder entry. For saves of many writes, PlatSaveBegin copies the
 * target into the staging file, the caller writes into it, and PlatSaveCommit or PlatSaveAbandon
 * ends it. Every writing step is reported through PlatFileStepReached before it is taken, and a
 * failed step removes the staging file.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Appends n bytes of s to buf (len in, len out); false when it does not fit.
bool Append(char *buf, int size, int &len, const char *s, size_t n) {
  // The test keeps one byte for the terminator: with size 10 and len 8, n = 1 fits and ends at
  // buf[9], while n = 2 is refused.
  if (n >= static_cast<size_t>(size - len)) return false;
  std::memcpy(buf + len, s, n);
  len += static_cast<int>(n);
  buf[len] = '\0';
  return true;
}

// Empties buf and returns 0, so each failure leaves the "" result the header promises.
int Fail(char *buf) {
  buf[0] = '\0';
  return 0;
}

}  // namespace

char PlatPathSeparator() { return '/'; }

// Like the Windows call: the result is absolute and free of "." and ".."
// parts, worked out from the text alone (links are not followed).
int PlatFullPath(const char *name, char *buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  if (!name || !*name) return 0;
  // A relative name is joined to the current folder with one separator; a name too long for this
  // buffer fails rather than being cut.
  char joined[4096];
  int jlen = 0;
  joined[0] = '\0';
  if (name[0] != '/') {
    if (!getcwd(joined, sizeof joined)) return Fail(buf);
    jlen = static_cast<int>(std::strlen(joined));
    if (!Append(joined, sizeof joined, jlen, "/", 1)) return Fail(buf);
  }
  if (!Append(joined, sizeof joined, jlen, name, std::strlen(name))) return Fail(buf);

  int len = 0;
  const char *p = joined;
  // Segments are copied one by one; for example, folder "/a/b" and name "../c/./d" give "/a",
  // "/a/b", back to "/a", then "/a/c", "." skipped, then "/a/c/d".
  while (*p) {
    while (*p == '/') ++p;
    const char *seg = p;
    while (*p && *p != '/') ++p;
    const size_t n = static_cast<size_t>(p - seg);
    if (n == 0 || (n == 1 && seg[0] == '.')) continue;
    if (n == 2 && seg[0] == '.' && seg[1] == '.') {
      while (len > 0 && buf[len - 1] != '/') --len;
      if (len > 0) --len;  // the separator before the dropped part
      buf[len] = '\0';
      continue;
    }
    if (!Append(buf, size, len, "/", 1) || !Append(buf, size, len, seg, n)) return Fail(buf);
  }
  // Every part dropped or none given: the result is the root "/".
  if (len == 0 && !Append(buf, size, len, "/", 1)) return Fail(buf);
  // A trailing separator of the name is kept, as Windows keeps it.
  if (joined[jlen - 1] == '/' && buf[len - 1] != '/' && !Append(buf, size, len, "/", 1))
    return Fail(buf);
  return len;
}

int PlatTempFolder(char *buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  // An unset or empty TMPDIR falls back to /tmp.
  const char *dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  int len = 0;
  if (!Append(buf, size, len, dir, std::strlen(dir))) return Fail(buf);
  if (buf[len - 1] != '/' && !Append(buf, size, len, "/", 1)) return Fail(buf);
  return len;
}

int PlatProgramFolder(char *buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  char path[4096];
  // readlink does not end its text, so one byte is kept for the terminator written next.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  char *slash = std::strrchr(path, '/');
  if (!slash) return 0;
  // Cutting after the last slash keeps the separator the header promises.
  slash[1] = '\0';
  int len = 0;
  if (!Append(buf, size, len, path, std::strlen(path))) return Fail(buf);
  return len;
}

namespace {

// The folder that holds name, for syncing its entry after a rename.
void SyncFolderOf(const char *name);

// The finished staging file takes name's place; removed when it cannot.
int PutInPlace(const char *staging, const char *name) {
  PlatFileStepReached(kFileStepRename, name);
  // rename replaces an existing target in one step, so readers see the whole old file or the whole
  // new one.
  if (rename(staging, name) == 0) {
    SyncFolderOf(name);
    return 1;
  }
  // The staging file is removed when rename fails, so no half-finished save stays beside the
  // target.
  PlatSaveAbandon(staging);
  return 0;
}

void SyncFolderOf(const char *name) {
  char dir[4096];
  const char *slash = std::strrchr(name, '/');
  if (!slash) {
    dir[0] = '.';
    dir[1] = '\0';
  } else {
    // A name whose only slash is its first character lives in "/", so n becomes 1 rather than 0.
    const size_t n = slash == name ? 1 : static_cast<size_t>(slash - name);
    if (n >= sizeof dir) return;
    std::memcpy(dir, name, n);
    dir[n] = '\0';
  }
  const int fd = open(dir, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: the data itself is already on disk
  close(fd);
}

bool WriteAll(int fd, const unsigned char *p, int size) {
  while (size > 0) {
    const ssize_t n = write(fd, p, static_cast<size_t>(size));
    // An interrupted write is retried; a write of 0 bytes counts as failure, so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<int>(n);
  }
  return true;
}

}  // namespace

int PlatFileExists(const char *name) {
  if (!name || !*name) return 0;
  struct stat st;
  return stat(name, &st) == 0 ? 1 : 0;
}

int PlatReadFile(const char *name, void *buf, int size) {
  // A null buffer is accepted only with size 0, which then just tests that the file opens.
  if (!name || !*name || size < 0 || (!buf && size > 0)) return -1;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  unsigned char *p = static_cast<unsigned char *>(buf);
  int got = 0;
  while (got < size) {
    const ssize_t n = read(fd, p + got, static_cast<size_t>(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      got = -1;
      break;
    }
    // End of file: the count returned is less than size when the file is shorter.
    if (n == 0) break;
    got += static_cast<int>(n);
  }
  close(fd);
  return got;
}

int PlatReplaceFile(const char *name, const void *data, int size) {
  if (!name || !*name || size < 0 || (!data && size > 0)) return 0;
  char temp[4096];
  if (!PlatStagingName(name, temp, sizeof temp)) return 0;

  PlatFileStepReached(kFileStepCreate, temp);
  const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  PlatFileStepReached(kFileStepWrite, temp);
  bool ok = WriteAll(fd, static_cast<const unsigned char *>(data), size);
  PlatFileStepReached(kFileStepFlush, temp);
  // fsync and close run even after a failed write, so the descriptor is always released; ok then
  // holds all three results.
  ok = fsync(fd) == 0 && ok;
  PlatFileStepReached(kFileStepClose, temp);
  ok = close(fd) == 0 && ok;
  if (ok) return PutInPlace(temp, name);
  PlatSaveAbandon(temp);
  return 0;
}

int PlatSaveBegin(const char *name, char *staging, int stagingSize) {
  if (!name || !*name || !staging || stagingSize <= 0) return 0;
  if (!PlatStagingName(name, staging, stagingSize)) return 0;
  // No file: the save starts empty. A file that is there but cannot be read
  // must not be replaced by a save that holds only the keys written to it.
  const int in = open(name, O_RDONLY | O_CLOEXEC);
  // Only a missing file (ENOENT) starts an empty save; any other open error fails before a staging
  // file is created.
  if (in < 0 && errno != ENOENT) return 0;
  PlatFileStepReached(kFileStepCreate, staging);
  const int out = open(staging, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = out >= 0;
  unsigned char chunk[4096];
  // With no source file the loop is skipped, leaving the staging file empty.
  while (ok && in >= 0) {
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    PlatFileStepReached(kFileStepWrite, staging);
    ok = WriteAll(out, chunk, static_cast<int>(n));
  }
  if (in >= 0) close(in);
  if (out >= 0) {
    PlatFileStepReached(kFileStepClose, staging);
    ok = close(out) == 0 && ok;
  }
  if (!ok) PlatSaveAbandon(staging);
  return ok ? 1 : 0;
}

int PlatSaveCommit(const char *staging, const char *name) {
  if (!staging || !*staging || !name || !*name) return 0;
  // The staging file is reopened only to force the writes made into it since PlatSaveBegin onto
  // the disk before it takes the target's place.
  PlatFileStepReached(kFileStepFlush, staging);
  const int fd = open(staging, O_WRONLY | O_CLOEXEC);
  bool ok = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) ok = close(fd) == 0 && ok;
  if (ok) return PutInPlace(staging, name);
  PlatSaveAbandon(staging);
  return 0;
}

void PlatSaveAbandon(const char *staging) {
  if (!staging || !*staging) return;
  PlatFileStepReached(kFileStepRemove, staging);
  // The result of unlink is not checked; a missing staging file is not reported.
  unlink(staging);
}
