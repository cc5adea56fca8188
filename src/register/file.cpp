#include "register/file.h"

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "register/store.h"

namespace tal {

using pc::FileAccess;
using pc::FileHandle;
using pc::FileInfo;
using pc::FileKind;
using pc::Files;
using pc::folder_of;

namespace {

constexpr std::string_view kNotSpecified = "CHECK REGISTER FILE NOT SPECIFIED";
constexpr std::string_view kNoYear = "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION";
constexpr std::string_view kDiskError = "DISK I/O ERROR";

// How often opening is tried again when another program's save replaced the
// file between the open and the lock.
constexpr int kOpenAttempts = 5;

std::string_view last_component(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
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

bool directory_exists(Files& files, const std::string& path) {
  FileInfo info;
  return files.info(path, info) == 0 && info.kind == FileKind::folder;
}

bool same_file(Files& files, FileHandle fd, const std::string& name) {
  FileInfo a, b;
  return files.info(fd, a) == 0 && files.info(name, b) == 0 && a.same_file(b);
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

void close_fd(Files& files, FileHandle& fd) {
  if (fd >= 0) files.close(fd);
  fd = -1;
}

std::string absolute_path(Files& files, const std::string& name) {
  std::string path;
  return files.real_path(name, path) == 0 ? path : name;
}

// Where the file really lies: a symbolic link is followed, so that the file
// it names is the one replaced and backed up, and the link stays.
std::string resolved_path(Files& files, const std::string& name) {
  FileInfo info;
  if (files.info(name, info, false) != 0 || info.kind != FileKind::link) return name;
  return absolute_path(files, name);
}

std::string_view register_bytes(const StoreState& s) {
  return {reinterpret_cast<const char*>(s.area.data() + s.first),
          static_cast<size_t>(s.end - s.first)};
}

// Writes the register to a new file that no one else uses, in the
// register's folder or else in the first of `fallbacks` that takes it; its
// path, or empty when no place would take it.
std::string write_rescue_file(Files& files, const StoreState& s, const std::string& path,
                              const std::vector<std::string>& fallbacks) {
  std::string_view base = last_component(path);
  std::vector<std::string> places{folder_of(path)};
  places.insert(places.end(), fallbacks.begin(), fallbacks.end());
  for (const std::string& place : places) {
    std::string name = place + "/" + name_with(base, "", ".rescue.XXXXXX");
    FileHandle fd = -1;
    if (files.create_temp(name, fd) != 0) continue;
    bool ok = files.write(fd, register_bytes(s)) == 0 && files.sync(fd) == 0;
    ok = files.close(fd) == 0 && ok;
    if (ok) return absolute_path(files, name);
    files.remove(name);
  }
  return {};
}

// The save proper; on failure `what` says which step failed and why, and
// the register file and backup are as they were as far as possible.
bool replace_register_file(Files& files, RegisterFileState& f, const StoreState& s,
                           std::string& what) {
  const std::string& path = f.path;
  const std::string backup = backup_name(path);
  const std::string dir = folder_of(path);
  bool backed_up = false;
  pc::Replacement r;
  r.path = path;
  r.temp = dir + "/" + name_with(last_component(path), ".", ".XXXXXX");
  r.keep_open = true;
  // The new file takes the old one's permissions and, where allowed, owner;
  // where that is not allowed, the new file stays the user's own.
  r.prepare = [&](FileHandle fd) {
    FileInfo old;
    if (f.fd >= 0 && files.info(f.fd, old) == 0) {
      files.set_mode(fd, old.mode);
      files.set_owner(fd, old.uid, old.gid);
    }
    return 0;
  };
  r.before_rename = [&](FileHandle fd) {
    // The new file carries the lock once it has taken the register's name.
    files.lock(fd);
    // A file created empty at start-up has nothing worth a backup; the
    // older backup, if any, is then left alone. Renaming over the backup
    // removes the old one only once the register has taken its place.
    if (f.created) return 0;
    int err = files.rename(path, backup);
    if (err == 0) backed_up = true;
    // (A register file that has gone since start-up leaves nothing to keep.)
    return err == ENOENT ? 0 : err;
  };
  int err = pc::replace_file(files, r, register_bytes(s));
  auto failed = [&](const std::string& step) {
    what = step + ": " + reason(err);
    return false;
  };
  switch (r.failed) {
    case pc::ReplaceStep::none:
    case pc::ReplaceStep::sync_folder:
      break;
    case pc::ReplaceStep::create_temp:
      return failed("cannot create a temporary file in " + dir);
    case pc::ReplaceStep::prepare:
    case pc::ReplaceStep::write:
      return failed("cannot write " + r.temp);
    case pc::ReplaceStep::sync:
      return failed("cannot flush " + r.temp + " to disk");
    case pc::ReplaceStep::before_rename:
      return failed("cannot rename " + path + " to " + backup);
    case pc::ReplaceStep::rename:
      failed("cannot rename " + r.temp + " to " + path);
      if (backed_up) files.rename(backup, path);
      return false;
  }
  close_fd(files, f.fd);
  f.fd = r.handle;
  f.created = false;
  f.saved = true;
  if (r.failed == pc::ReplaceStep::sync_folder)
    return failed("cannot flush the directory " + dir + " to disk");
  return true;
}

// Opens the register file for update, creating it when `create`, and locks
// it; the probe's answer, with the message when refused.
RegisterProbe open_locked(Files& files, RegisterFileState& f, bool create, std::string& message) {
  const std::string& name = f.file_name;
  FileHandle fd = -1;
  int err = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    err = files.open(name, FileAccess::update, fd);
    if (err == ENOENT) {
      if (!directory_exists(files, folder_of(name))) {
        message = "DIRECTORY NOT FOUND: " + folder_of(name);
        return RegisterProbe::refused;
      }
      if (!create) return RegisterProbe::missing;
      // Created now, empty, so that it can be locked like any other.
      err = files.open(name, FileAccess::create_new, fd);
      if (err == 0) {
        f.created = true;
      } else if (err == EEXIST) {
        continue;  // another program created it meanwhile
      }
    }
    if (err != 0) break;
    FileInfo info;
    if (files.info(fd, info) != 0 || info.kind != FileKind::regular) {
      files.close(fd);
      message = "CHECK REGISTER FILE IS NOT A REGULAR FILE: " + name;
      return RegisterProbe::refused;
    }
    if (files.lock(fd) == EWOULDBLOCK) {
      files.close(fd);
      message = "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: " + name;
      return RegisterProbe::refused;
    }
    // A save by another program may have put a new file under the name
    // between the open and the lock.
    if (same_file(files, fd, name) || attempt + 1 == kOpenAttempts) break;
    close_fd(files, fd);
    f.created = false;
  }
  if (err != 0) {
    message =
        "CANNOT OPEN CHECK REGISTER FILE " + name + " FOR READING AND WRITING: " + reason(err);
    return RegisterProbe::refused;
  }
  f.fd = fd;
  f.path = resolved_path(files, name);
  return RegisterProbe::opened;
}

}  // namespace

std::string backup_name(std::string_view name) {
  return std::string(name) + "B";
}

void gather_file_name(RegisterFileState& f, std::string_view file_part) {
  f.file_name.clear();
  f.gathered_name.clear();
  for (char c : file_part) {
    if (c == ' ') continue;
    f.file_name += c;
    f.gathered_name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

std::string check_file_name(RegisterFileState& f) {
  const std::string& name = f.gathered_name;
  if (name.empty()) return std::string(kNotSpecified);
  // Directories may hold points; only the file's own name is checked.
  std::string_view last = last_component(name);
  size_t n = last.size();
  if (std::count(last.begin(), last.end(), '.') != 1 || n < 3 || last[n - 3] != '.' ||
      !is_digit(last[n - 2]) || !is_digit(last[n - 1]))
    return std::string(kNoYear);
  // The backup's name is one character longer; a name that leaves no room
  // for it could never be saved.
  if (n + 1 > NAME_MAX) return "CHECK REGISTER FILE NAME TOO LONG FOR ITS BACKUP NAME";
  f.year_text = std::string(last[n - 2] <= '4' ? "20" : "19") + std::string(last.substr(n - 2));
  return {};
}

RegisterProbe probe_register_file(Files& files, RegisterFileState& f, std::string& message) {
  return open_locked(files, f, false, message);
}

std::string create_register_file(Files& files, RegisterFileState& f) {
  std::string message;
  open_locked(files, f, true, message);
  return message;
}

std::string read_register_records(Files& files, RegisterFileState& f, StoreState& s) {
  size_t limit = static_cast<size_t>(s.capacity) * kRecordSize;
  uint8_t* into = s.area.data() + s.first;
  size_t got = 0, more = 0;
  uint8_t beyond = 0;
  int err = files.read(f.fd, into, limit, got);
  if (err == 0) err = files.read(f.fd, &beyond, 1, more);
  if (err != 0) {
    release_register_file(files, f);
    return std::string(kDiskError);
  }
  bool stopped = std::find(into, into + got, kCtrlZ) != into + got;
  if (more > 0 && beyond != kCtrlZ && !stopped) {
    release_register_file(files, f);
    return "CHECK REGISTER FILE HOLDS MORE THAN " + std::to_string(s.capacity) +
           " RECORDS: " + f.file_name;
  }
  decode_records(s, got);
  s.current = s.first;
  return {};
}

std::string read_register_file(Files& files, RegisterFileState& f, StoreState& s) {
  const std::string& name = f.file_name;
  FileHandle fd = -1;
  if (int err = files.open(name, FileAccess::read, fd)) {
    if (err == ENOENT || err == ENOTDIR) return "CHECK REGISTER FILE NOT FOUND: " + name;
    return "CANNOT OPEN CHECK REGISTER FILE " + name + " FOR READING: " + reason(err);
  }
  FileInfo info;
  if (files.info(fd, info) != 0 || info.kind != FileKind::regular) {
    files.close(fd);
    return "CHECK REGISTER FILE IS NOT A REGULAR FILE: " + name;
  }
  f.fd = fd;
  f.path = name;
  return read_register_records(files, f, s);
}

void encode_empty_positions(StoreState& s) {
  for (size_t i = s.first; i < s.end; ++i)
    if (s.area[i] == kEmpty) s.area[i] = kFileEmpty;
}

bool save_register_file(Files& files, RegisterFileState& f, StoreState& s,
                        std::vector<std::string>& errors,
                        const std::vector<std::string>& rescue_folders) {
  // The quit command has done this already; a save never writes FFh.
  encode_empty_positions(s);
  if (f.path.empty()) f.path = resolved_path(files, f.file_name);
  std::string what;
  bool ok = replace_register_file(files, f, s, what);
  if (!ok) {
    errors.push_back("tal: check register file not saved: " + what);
    std::string rescue =
        f.saved ? std::string{} : write_rescue_file(files, s, f.path, rescue_folders);
    if (f.saved) {
      errors.push_back("tal: the new contents are in " + f.path + " but may not be safe on disk");
    } else if (!rescue.empty()) {
      errors.push_back("tal: the register was written to " + rescue);
    } else {
      errors.push_back("tal: no rescue file could be written; the changes of this run are lost");
    }
  }
  return ok;
}

void release_register_file(Files& files, RegisterFileState& f) {
  if (f.fd >= 0 && f.created && !f.saved) files.remove(f.path.empty() ? f.file_name : f.path);
  close_fd(files, f.fd);
  f.created = false;
}

}  // namespace tal
