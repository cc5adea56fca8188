/*
 * Turns file requests into POSIX calls and hands their outcome back as 0 or an errno value. The
 * object keeps no state: a FileHandle is the descriptor itself, and it stays the caller's to
 * close. Both forms of `info` share one conversion from struct stat, and writes go through a loop
 * that outlasts signals and short writes.
 */
#include "pc/files/posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tal::pc {

namespace {

// errno tells only of the latest failure, so the POSIX call belongs right in the argument, with
// nothing run in between.
int result(int r) {
  return r == 0 ? 0 : errno;
}

FileInfo info_of(const struct stat& st) {
  FileInfo i;
  i.kind = S_ISREG(st.st_mode)   ? FileKind::regular
           : S_ISDIR(st.st_mode) ? FileKind::folder
           : S_ISLNK(st.st_mode) ? FileKind::link
                                 : FileKind::other;
  // Keeps the permission, setuid, setgid and sticky bits; the file type has gone into `kind`.
  i.mode = st.st_mode & 07777;
  i.uid = st.st_uid;
  i.gid = st.st_gid;
  i.device = st.st_dev;
  i.inode = st.st_ino;
  i.size = static_cast<uint64_t>(st.st_size);
  // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
  i.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return i;
}

}  // namespace

int write_all(int fd, std::string_view bytes, size_t* written) {
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 sets no errno and could repeat without end, so it stops the loop as EIO.
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = done;
  return err;
}

int PosixFiles::open(const std::string& path, FileAccess access, FileHandle& out) {
  int flags = O_NOCTTY | O_CLOEXEC;
  switch (access) {
    case FileAccess::read:
      // Without O_NONBLOCK, opening a named pipe for reading would hang until a writer came.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case FileAccess::update:
      flags |= O_RDWR | O_NONBLOCK;
      break;
    case FileAccess::create_new:
      // O_EXCL makes the check and the creation one step: a name already there, even a dangling
      // link, gives EEXIST.
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  out = ::open(path.c_str(), flags, 0666);
  return out < 0 ? errno : 0;
}

int PosixFiles::create_temp(std::string& name_template, FileHandle& out) {
  // mkostemp writes the chosen name over the XXXXXX at the template's end, in the caller's own
  // string.
  out = ::mkostemp(name_template.data(), O_CLOEXEC);
  return out < 0 ? errno : 0;
}

// Loops over short reads, so `got` below `limit` with a result of 0 means the end was reached.
// After an error `got` still counts the bytes that came before it.
int PosixFiles::read(FileHandle h, uint8_t* into, size_t limit, size_t& got) {
  got = 0;
  while (got < limit) {
    ssize_t n = ::read(h, into + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return 0;
}

int PosixFiles::write(FileHandle h, std::string_view bytes) {
  return write_all(h, bytes);
}

int PosixFiles::sync(FileHandle h) {
  return result(::fsync(h));
}

int PosixFiles::close(FileHandle h) {
  return result(::close(h));
}

int PosixFiles::info(FileHandle h, FileInfo& out) {
  struct stat st {};
  if (::fstat(h, &st) != 0) return errno;
  out = info_of(st);
  return 0;
}

int PosixFiles::info(const std::string& path, FileInfo& out, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return errno;
  out = info_of(st);
  return 0;
}

int PosixFiles::set_mode(FileHandle h, uint32_t mode) {
  return result(::fchmod(h, mode));
}

int PosixFiles::set_owner(FileHandle h, uint32_t uid, uint32_t gid) {
  if (uid == ::geteuid() && gid == ::getegid()) return 0;
  return result(::fchown(h, uid, gid));
}

int PosixFiles::lock(FileHandle h) {
  return result(::flock(h, LOCK_EX | LOCK_NB));
}

int PosixFiles::wait_for_lock(FileHandle h) {
  int r = 0;
  while ((r = ::flock(h, LOCK_EX)) != 0 && errno == EINTR) {
  }
  return result(r);
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  return result(::rename(from.c_str(), to.c_str()));
}

int PosixFiles::link(const std::string& existing, const std::string& name) {
  return result(::link(existing.c_str(), name.c_str()));
}

int PosixFiles::remove(const std::string& path) {
  return result(::unlink(path.c_str()));
}

int PosixFiles::make_folder(const std::string& path, uint32_t mode) {
  return result(::mkdir(path.c_str(), mode));
}

int PosixFiles::sync_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The error is taken before the close, which could overwrite errno.
  int err = result(::fsync(fd));
  ::close(fd);
  return err;
}

int PosixFiles::real_path(const std::string& path, std::string& out) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno;
  out = real;
  std::free(real);
  return 0;
}

int PosixFiles::folder_names(const std::string& path, std::vector<std::string>& out) {
  out.clear();
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on failure; only errno, cleared first, tells them
  // apart.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  int err = errno;
  ::closedir(dir);
  return err;
}

}  // namespace tal::pc
