#include "register/file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/tal.h"
#include "screen/screen.h"
#include "sound/sound.h"

namespace tal {

using pc::FileStep;

namespace {

constexpr std::string_view kNotSpecified = "CHECK REGISTER FILE NOT SPECIFIED";
constexpr std::string_view kNoYear = "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION";
constexpr std::string_view kCreateQuestion = "CREATE NEW CHECK REGISTER FILE (Y/N): ";
constexpr std::string_view kRestart = "\r\nRESTART WITH CORRECT FILE SPECIFICATION";
constexpr std::string_view kDiskError = "DISK I/O ERROR";

// How often opening is tried again when another program's save replaced the
// file between the open and the lock.
constexpr int kOpenAttempts = 5;

std::string_view last_component(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The longest file name (one path component) of Linux file systems.
constexpr size_t kNameMax = 255;

// A name made of the register's name and a suffix, the register's name cut
// short where the whole would not be a valid file name.
std::string name_with(std::string_view base, std::string_view prefix, std::string_view suffix) {
  size_t room = kNameMax - prefix.size() - suffix.size();
  return std::string(prefix) + std::string(base.substr(0, room)) + std::string(suffix);
}

std::string reason(int err) {
  return std::strerror(err);
}

// A system call that a test may make fail; the failure looks like `err`.
bool faulted(Tal& t, FileStep step, int err) {
  if (!t.m.file_fault(step)) return false;
  errno = err;
  return true;
}

int open_for_update(Tal& t, const std::string& name) {
  if (faulted(t, FileStep::open_register, EACCES)) return -1;
  // Non-blocking, so that a FIFO cannot hold the program at the open; it is
  // refused as soon as it is seen not to be a regular file.
  return ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool directory_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool same_file(int fd, const std::string& name) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The create question: one key, echoed; end of input counts as no.
bool confirm_create(Tal& t) {
  t.m.console_error(kCreateQuestion);
  int key = t.m.console_read_key_echo();
  if (key == 'y' || key == 'Y') {
    t.m.console_error("\n");
    return true;
  }
  show_startup_message(t, kRestart);
  return false;
}

// Reads up to `limit` bytes; the count, or -1 with errno.
ssize_t read_bounded(Tal& t, int fd, uint8_t* into, size_t limit) {
  if (faulted(t, FileStep::read_register, EIO)) return -1;
  size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, into + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool write_all(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Turns the bytes read into records: the data end at the first Ctrl-Z,
// "~" becomes the empty position, and a short last record is completed
// with empty positions and CR LF so that no byte of the file is lost.
void decode_records(StoreState& s, size_t bytes_read) {
  uint8_t* area = s.area.data();
  size_t end = kFirstPosition + bytes_read;
  for (size_t i = kFirstPosition; i < end; ++i) {
    if (area[i] == kCtrlZ) {
      end = i;
      break;
    }
    if (area[i] == kFileEmpty) area[i] = kEmpty;
  }
  size_t partial = (end - kFirstPosition) % kRecordSize;
  if (partial != 0) {
    uint8_t* r = area + end - partial;
    for (size_t i = partial; i < static_cast<size_t>(kLineEnd); ++i) r[i] = kEmpty;
    if (partial <= static_cast<size_t>(kLineEnd)) r[kLineEnd] = '\r';
    r[kLineEnd + 1] = '\n';
    end += kRecordSize - partial;
  }
  s.end = static_cast<uint16_t>(end);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string absolute_path(const std::string& name) {
  char* real = ::realpath(name.c_str(), nullptr);
  if (real == nullptr) return name;
  std::string path = real;
  std::free(real);
  return path;
}

// Where the file really lies: a symbolic link is followed, so that the file
// it names is the one replaced and backed up, and the link stays.
std::string resolved_path(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  return absolute_path(name);
}

// Writes the register to a new file that no one else uses; its path, or
// empty when no place would take it.
std::string write_rescue_file(Tal& t, const std::string& path) {
  std::string_view base = last_component(path);
  std::vector<std::string> places{directory_of(path)};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) places.push_back(home);
  const char* tmp = std::getenv("TMPDIR");
  places.push_back(tmp != nullptr && *tmp != 0 ? tmp : "/tmp");
  const uint8_t* data = t.store.area.data() + t.store.first;
  size_t size = t.store.end - t.store.first;
  for (const std::string& place : places) {
    std::string name = place + "/" + name_with(base, "", ".rescue.XXXXXX");
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) continue;
    bool ok = write_all(fd, data, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) return absolute_path(name);
    ::unlink(name.c_str());
  }
  return {};
}

// The save proper; on failure `what` says which step failed and why, and
// the register file and backup are as they were as far as possible.
bool replace_register_file(Tal& t, std::string& what) {
  RegisterFileState& f = t.app.file;
  const std::string& path = f.path;
  const std::string backup = backup_name(path);
  const std::string dir = directory_of(path);
  const uint8_t* data = t.store.area.data() + t.store.first;
  size_t size = t.store.end - t.store.first;
  auto failed = [&what](const std::string& step) {
    what = step + ": " + reason(errno);
    return false;
  };

  std::string temp = dir + "/" + name_with(last_component(path), ".", ".XXXXXX");
  int fd = faulted(t, FileStep::create_temp, EACCES) ? -1 : ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return failed("cannot create a temporary file in " + dir);
  auto abandon = [&](const std::string& step) {
    failed(step);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  // The new file takes the old one's permissions and, where allowed, owner.
  struct stat old {};
  if (f.fd >= 0 && ::fstat(f.fd, &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Where that is not allowed, the new file stays the user's own.
      [[maybe_unused]] int changed = ::fchown(fd, old.st_uid, old.st_gid);
    }
  }
  if (faulted(t, FileStep::write_temp, ENOSPC) || !write_all(fd, data, size))
    return abandon("cannot write " + temp);
  if (faulted(t, FileStep::sync_temp, EIO) || ::fsync(fd) != 0)
    return abandon("cannot flush " + temp + " to disk");
  // The new file carries the lock once it has taken the register's name.
  ::flock(fd, LOCK_EX | LOCK_NB);

  // A file created empty at start-up has nothing worth a backup; the older
  // backup, if any, is then left alone. Renaming over the backup removes
  // the old one only once the register has taken its place.
  bool backed_up = false;
  if (!f.created) {
    if (!faulted(t, FileStep::rename_backup, EACCES) &&
        ::rename(path.c_str(), backup.c_str()) == 0) {
      backed_up = true;
    } else if (errno != ENOENT) {
      // (A register file that has gone since start-up leaves nothing to keep.)
      return abandon("cannot rename " + path + " to " + backup);
    }
  }
  if (faulted(t, FileStep::rename_register, EACCES) || ::rename(temp.c_str(), path.c_str()) != 0) {
    abandon("cannot rename " + temp + " to " + path);
    if (backed_up) ::rename(backup.c_str(), path.c_str());
    return false;
  }
  close_fd(f.fd);
  f.fd = fd;
  f.created = false;
  f.saved = true;

  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = dfd >= 0 && ::fsync(dfd) == 0;
  if (dfd >= 0) ::close(dfd);
  if (!synced) return failed("cannot flush the directory " + dir + " to disk");
  return true;
}

// Reads the open register file into the record area; false after a message.
bool read_records(Tal& t) {
  const std::string& name = t.app.file_name;
  int fd = t.app.file.fd;
  StoreState& s = t.store;
  size_t limit = static_cast<size_t>(s.capacity) * kRecordSize;
  uint8_t* into = s.area.data() + s.first;
  ssize_t got = read_bounded(t, fd, into, limit);
  uint8_t beyond = 0;
  ssize_t more = got < 0 ? -1 : read_bounded(t, fd, &beyond, 1);
  if (got < 0 || more < 0) {
    release_register_file(t);
    show_startup_message(t, kDiskError);
    return false;
  }
  bool stopped = std::find(into, into + got, kCtrlZ) != into + got;
  if (more > 0 && beyond != kCtrlZ && !stopped) {
    release_register_file(t);
    show_startup_message(t, "CHECK REGISTER FILE HOLDS MORE THAN " + std::to_string(s.capacity) +
                                " RECORDS: " + name);
    return false;
  }
  decode_records(s, static_cast<size_t>(got));
  s.current = s.first;
  return true;
}

}  // namespace

std::string backup_name(std::string_view name) {
  return std::string(name) + "B";
}

bool check_file_name(Tal& t) {
  const std::string& name = t.app.gathered_name;
  if (name.empty()) {
    show_startup_message(t, kNotSpecified);
    return false;
  }
  // Directories may hold points; only the file's own name is checked.
  std::string_view last = last_component(name);
  size_t n = last.size();
  if (std::count(last.begin(), last.end(), '.') != 1 || n < 3 || last[n - 3] != '.' ||
      !is_digit(last[n - 2]) || !is_digit(last[n - 1])) {
    show_startup_message(t, kNoYear);
    return false;
  }
  // The backup's name is one character longer; a name that leaves no room
  // for it could never be saved.
  if (n + 1 > NAME_MAX) {
    show_startup_message(t, "CHECK REGISTER FILE NAME TOO LONG FOR ITS BACKUP NAME");
    return false;
  }
  t.app.year_text = std::string(last[n - 2] <= '4' ? "20" : "19") + std::string(last.substr(n - 2));
  return true;
}

bool load_register_file(Tal& t) {
  RegisterFileState& f = t.app.file;
  const std::string& name = t.app.file_name;
  bool asked = false;
  int fd = -1;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    fd = open_for_update(t, name);
    if (fd < 0 && errno == ENOENT) {
      if (!directory_exists(directory_of(name))) {
        show_startup_message(t, "DIRECTORY NOT FOUND: " + directory_of(name));
        return false;
      }
      if (!asked && !confirm_create(t)) return false;
      asked = true;
      // Created now, empty, so that it can be locked like any other.
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd >= 0) {
        f.created = true;
      } else if (errno == EEXIST) {
        continue;  // another program created it meanwhile
      }
    }
    if (fd < 0) break;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      show_startup_message(t, "CHECK REGISTER FILE IS NOT A REGULAR FILE: " + name);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      show_startup_message(t, "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: " + name);
      return false;
    }
    // A save by another program may have put a new file under the name
    // between the open and the lock.
    if (same_file(fd, name) || attempt + 1 == kOpenAttempts) break;
    close_fd(fd);
    f.created = false;
  }
  if (fd < 0) {
    show_startup_message(t, "CANNOT OPEN CHECK REGISTER FILE " + name +
                                " FOR READING AND WRITING: " + reason(errno));
    return false;
  }
  f.fd = fd;
  f.path = resolved_path(name);
  return read_records(t);
}

bool read_register_file(Tal& t) {
  RegisterFileState& f = t.app.file;
  const std::string& name = t.app.file_name;
  int fd = faulted(t, FileStep::open_register, EACCES)
               ? -1
               : ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      show_startup_message(t, "CHECK REGISTER FILE NOT FOUND: " + name);
    else
      show_startup_message(
          t, "CANNOT OPEN CHECK REGISTER FILE " + name + " FOR READING: " + reason(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    show_startup_message(t, "CHECK REGISTER FILE IS NOT A REGULAR FILE: " + name);
    return false;
  }
  f.fd = fd;
  f.path = name;
  return read_records(t);
}

void encode_empty_positions(Tal& t) {
  StoreState& s = t.store;
  for (size_t i = s.first; i < s.end; ++i)
    if (s.area[i] == kEmpty) s.area[i] = kFileEmpty;
}

bool save_register_file(Tal& t) {
  clear_screen(t, 0x00, 0x07);
  set_cursor(t, {23, 0});
  t.m.set_cursor_shape(t.screen.startup_shape);
  // The quit command has done this already; a save never writes FFh.
  encode_empty_positions(t);
  RegisterFileState& f = t.app.file;
  if (f.path.empty()) f.path = resolved_path(t.app.file_name);
  std::string what;
  bool ok = replace_register_file(t, what);
  if (!ok) {
    auto& errors = t.app.deferred_errors;
    errors.push_back("tal: check register file not saved: " + what);
    std::string rescue = f.saved ? std::string{} : write_rescue_file(t, f.path);
    if (f.saved) {
      errors.push_back("tal: the new contents are in " + f.path + " but may not be safe on disk");
    } else if (!rescue.empty()) {
      errors.push_back("tal: the register was written to " + rescue);
    } else {
      errors.push_back("tal: no rescue file could be written; the changes of this run are lost");
    }
  }
  try {
    click(t);
  } catch (const pc::Terminated&) {
    // A signal during the click changes nothing: the program is ending.
  }
  return ok;
}

void release_register_file(Tal& t) {
  RegisterFileState& f = t.app.file;
  if (f.fd >= 0 && f.created && !f.saved)
    ::unlink(f.path.empty() ? t.app.file_name.c_str() : f.path.c_str());
  close_fd(f.fd);
  f.created = false;
}

}  // namespace tal
