#include "register/file.h"

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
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
using pc::no_hard_links;

namespace {

constexpr std::string_view kNotSpecified = "CHECK REGISTER FILE NOT SPECIFIED";
constexpr std::string_view kNoYear = "CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION";
constexpr std::string_view kDiskError = "DISK I/O ERROR";

// The permissions of a register that tal creates.
constexpr uint32_t kNewRegisterMode = 0600;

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

// Turns the records' bytes into records in memory: "~" becomes the empty
// position, and a short last record is completed with empty positions and
// CR LF so that no byte of the file is lost.
std::vector<uint8_t> decode_records(std::string_view bytes) {
  std::vector<uint8_t> records(bytes.begin(), bytes.end());
  for (uint8_t& b : records)
    if (b == kFileEmpty) b = kEmpty;
  const size_t partial = records.size() % kRecordSize;
  if (partial != 0) {
    records.resize(records.size() - partial + kRecordSize, kEmpty);
    uint8_t* r = records.data() + records.size() - kRecordSize;
    if (partial <= static_cast<size_t>(kLineEnd)) r[kLineEnd] = '\r';
    r[kLineEnd + 1] = '\n';
  }
  return records;
}

bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

// The first record (from 1) that does not end in CR LF at its 68th and 69th
// bytes, or 0 when all do. A short last record is completed on loading; one
// that holds a line end before its place is a text line.
size_t first_record_at_fault(std::string_view data) {
  size_t whole = data.size() / kRecordSize;
  for (size_t k = 0; k < whole; ++k) {
    std::string_view r = data.substr(k * kRecordSize, kRecordSize);
    if (r[kLineEnd] != '\r' || r[kLineEnd + 1] != '\n') return k + 1;
  }
  std::string_view last = data.substr(whole * kRecordSize);
  std::string_view text = last.substr(0, std::min<size_t>(last.size(), kLineEnd));
  if (std::any_of(text.begin(), text.end(), is_line_end) ||
      (last.size() > static_cast<size_t>(kLineEnd) && last[kLineEnd] != '\r'))
    return whole + 1;
  return 0;
}

// A file whose every line is 67 characters ending in LF alone, as a text
// editor may leave a register, turned into records ending in CR LF; the
// last line may lack its LF and be shorter, a short last record that
// loading completes as it completes one of CR LF records. 0, or the first
// line (from 1) that is not such a line.
size_t lf_records(std::string_view data, std::string& records) {
  constexpr size_t kLine = kLineEnd + 1;
  records.clear();
  if (data.empty()) return 1;
  for (size_t at = 0; at < data.size(); at += kLine) {
    std::string_view line = data.substr(at, kLine);
    const bool last = at + line.size() == data.size();
    const bool ended = line.size() == kLine && line.back() == '\n';
    const bool unended = last && !ended && line.size() <= static_cast<size_t>(kLineEnd);
    std::string_view text = ended ? line.substr(0, kLineEnd) : line;
    if ((!ended && !unended) || std::any_of(text.begin(), text.end(), is_line_end))
      return at / kLine + 1;
    records.append(text);
    if (!unended) records.append("\r\n");
  }
  return 0;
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

// A copy of `from` under the name `to`, which must not exist yet; nothing
// is left under `to` when it fails.
int copy_to_new(Files& files, const std::string& from, const std::string& to) {
  std::string contents;
  if (int err = pc::read_whole_file(files, from, contents, SIZE_MAX)) return err;
  pc::Replacement r;
  r.path = to;
  r.temp = folder_of(to) + "/" + name_with(last_component(to), ".", ".XXXXXX");
  r.keep_existing = true;
  int err = pc::replace_file(files, r, contents);
  return r.failed == pc::ReplaceStep::sync_folder ? 0 : err;
}

// The modification time as the local date and time, "YYYYMMDD-HHMMSS".
std::string time_stamp(int64_t ns) {
  time_t seconds = static_cast<time_t>(ns / 1000000000);
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool changed_since(const FileInfo& now, const FileInfo& then) {
  return !now.same_file(then) || now.size != then.size || now.mtime_ns != then.mtime_ns;
}

// How many names a kept version tries before it gives up.
constexpr int kKeptNames = 100;

// Keeps the version another program put under `path` as
// "<path>.<YYYYMMDD-HHMMSS>" (of its modification time, "-2", "-3"... when
// that name is taken), a name that no save replaces: linked, or copied
// where links cannot be made. 0 or the error number; `kept` gets the name.
int keep_other_version(Files& files, const std::string& path, const FileInfo& now,
                       std::string& kept) {
  const std::string stamp = time_stamp(now.mtime_ns);
  const std::string prefix = path.substr(0, path.rfind('/') + 1);
  int err = EEXIST;
  for (int n = 1; n <= kKeptNames && err == EEXIST; ++n) {
    std::string suffix = "." + stamp + (n == 1 ? "" : "-" + std::to_string(n));
    kept = prefix + name_with(last_component(path), "", suffix);
    err = files.link(path, kept);
    if (no_hard_links(err)) err = copy_to_new(files, path, kept);
  }
  return err;
}

// How many names the backup's temporary link tries before it gives up.
constexpr int kBackupLinkNames = 20;

// A name beside `backup` in the form of the save's temporary files, its
// last six characters those of `unique` (the register's temporary file) at
// the first try, others after.
std::string backup_temp_name(const std::string& backup, const std::string& unique, int attempt) {
  constexpr std::string_view kChars =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string tail = unique.size() >= 6 ? unique.substr(unique.size() - 6) : "000000";
  for (size_t i = 0; i < tail.size() && attempt > 0; ++i) {
    const size_t at = std::min(kChars.find(tail[i]), kChars.size() - 1);
    tail[i] = kChars[(at + static_cast<size_t>(attempt) * (i + 7)) % kChars.size()];
  }
  return folder_of(backup) + "/" + name_with(last_component(backup), ".", "." + tail);
}

// A copy of `from` under the name `to`, which no file has; nothing is left
// under `to` when it fails.
int copy_under(Files& files, const std::string& from, const std::string& to) {
  std::string contents;
  if (int err = pc::read_whole_file(files, from, contents, SIZE_MAX)) return err;
  FileHandle h = -1;
  if (int err = files.open(to, FileAccess::create_new, h)) return err;
  int err = files.write(h, contents);
  if (err == 0) err = files.sync(h);
  if (int closed = files.close(h); err == 0) err = closed;
  if (err != 0) files.remove(to);
  return err;
}

// A file kept under a temporary name beside the backup, `name`: linked, or
// copied where no hard links can be made. 0 or the error number; `name`
// is left empty when there is no such file.
int keep_beside_backup(Files& files, const std::string& from, const std::string& backup,
                       const std::string& unique, std::string& name) {
  name.clear();
  std::string temp;
  int err = EEXIST;
  for (int attempt = 0; attempt < kBackupLinkNames && err == EEXIST; ++attempt) {
    temp = backup_temp_name(backup, unique, attempt);
    err = files.link(from, temp);
    if (no_hard_links(err)) err = copy_under(files, from, temp);
  }
  if (err == ENOENT) return 0;
  if (err == 0) name = temp;
  return err;
}

// The register as it is on disk becomes the backup, renamed over it from a
// temporary name, so that the old backup goes only when the new one is
// complete. The older backup's bytes are kept meanwhile in `older` (empty
// when there was none, `missing` then; or when it could not be read), for
// a save whose new register does not stand to put back. 0 or the error
// number, with `step` saying what failed; `renewed` tells that the backup
// was replaced.
int renew_backup(Files& files, const std::string& path, const std::string& backup,
                 const std::string& unique, std::optional<std::string>& older, bool& missing,
                 bool& renewed, std::string& step) {
  std::string staged;
  if (int err = keep_beside_backup(files, path, backup, unique, staged)) {
    step = "cannot copy " + path + " to the backup's temporary name " +
           backup_temp_name(backup, unique, 0);
    return err;
  }
  if (staged.empty()) return 0;  // the register has gone: nothing to keep
  std::string bytes;
  const int read = pc::read_whole_file(files, backup, bytes, SIZE_MAX);
  if (read == 0) older = std::move(bytes);
  missing = read == ENOENT;
  if (int err = files.rename(staged, backup)) {
    step = "cannot rename " + staged + " to the backup " + backup;
    files.remove(staged);
    return err;
  }
  renewed = true;
  return 0;
}

// The backup as it was before a save whose new register did not stand;
// 0 or the error number (EIO when its bytes could not be read to keep).
int put_back_backup(Files& files, const std::string& backup,
                    const std::optional<std::string>& older, bool missing) {
  if (!older) return missing ? files.remove(backup) : EIO;
  pc::Replacement r;
  r.path = backup;
  r.temp = folder_of(backup) + "/" + name_with(last_component(backup), ".", ".XXXXXX");
  r.prepare = [&files](FileHandle h) { return files.set_mode(h, 0600); };
  const int err = pc::replace_file(files, r, *older);
  return r.failed == pc::ReplaceStep::sync_folder ? 0 : err;
}

// A save that would change nothing: the bytes are the file's as read and
// the file on disk is the one read, unchanged.
bool nothing_to_save(Files& files, const RegisterFileState& f, const StoreState& s) {
  if (f.created || !f.as_read || !f.loaded || *f.as_read != register_bytes(s)) return false;
  FileInfo now;
  return files.info(f.path, now) == 0 && !changed_since(now, *f.loaded);
}

// The save proper; on failure `what` says which step failed and why, and
// the register file and backup are as they were as far as possible. A
// complete register stays under the name throughout: the backup is made by
// a link to the register (or a copy) before the new file is renamed over it.
bool replace_register_file(Files& files, RegisterFileState& f, const StoreState& s,
                           std::string& what, std::vector<std::string>& notes) {
  const std::string& path = f.path;
  const std::string backup = backup_name(path);
  const std::string dir = folder_of(path);
  std::string backup_step;                  // the step of the backup that failed
  std::optional<std::string> older_backup;  // its bytes, until the new register stands
  bool no_older_backup = false;
  bool backup_renewed = false;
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
    FileInfo now;
    // (A register file that has gone since start-up leaves nothing to keep.)
    if (files.info(path, now) != 0) return 0;
    if (f.loaded && changed_since(now, *f.loaded)) {
      std::string kept;
      if (int err = keep_other_version(files, path, now, kept)) {
        backup_step = "cannot keep the version of " + path + " another program wrote as " + kept;
        return err;
      }
      notes.push_back(path +
                      " was changed by another program while tal had it open; that version is "
                      "kept as " +
                      kept);
    }
    // A file created empty at start-up has nothing worth a backup; the
    // older backup, if any, is then left alone.
    if (f.created) return 0;
    return renew_backup(files, path, backup, r.temp, older_backup, no_older_backup, backup_renewed,
                        backup_step);
  };
  int err = pc::replace_file(files, r, register_bytes(s));
  const bool stands = r.failed == pc::ReplaceStep::none || r.failed == pc::ReplaceStep::sync_folder;
  // A new register that did not stand leaves the backup as it was.
  if (backup_renewed && !stands)
    if (int back = put_back_backup(files, backup, older_backup, no_older_backup))
      notes.push_back("the backup " + backup + " could not be put back as it was: " + reason(back));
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
      return failed(backup_step);
    case pc::ReplaceStep::rename:
      return failed("cannot rename " + r.temp + " to " + path);
  }
  close_fd(files, f.fd);
  f.fd = r.handle;
  f.created = false;
  f.saved = true;
  FileInfo saved;
  if (files.info(f.fd, saved) == 0) f.loaded = saved;
  f.as_read = std::string(register_bytes(s));
  if (r.failed == pc::ReplaceStep::sync_folder)
    return failed("cannot flush the directory " + dir + " to disk");
  return true;
}

// Why no new register may be created under a name that is not there: a
// dangling symbolic link, or the traces of a register that went missing (its
// backup, the temporary file of an interrupted save), with the file to
// recover it from. Empty when a new register may be made.
std::string missing_register_message(Files& files, const std::string& name) {
  FileInfo info;
  if (files.info(name, info, false) == 0 && info.kind == FileKind::link)
    return "CHECK REGISTER FILE IS A SYMBOLIC LINK TO A FILE THAT IS NOT THERE: " + name;
  std::vector<std::string> temps = interrupted_save_files(files, name);
  const std::string backup = backup_name(name);
  bool has_backup = files.info(backup, info) == 0 && info.kind == FileKind::regular;
  if (!has_backup && temps.empty()) return {};
  std::string message = "CHECK REGISTER FILE IS MISSING: " + name;
  if (has_backup) message += "\nRECOVER IT FROM ITS BACKUP " + backup;
  for (size_t i = 0; i < temps.size(); ++i)
    message += std::string(i == 0 && !has_backup ? "\nRECOVER IT" : "\nOR") +
               " FROM THE FILE OF AN INTERRUPTED SAVE " + temps[i];
  return message;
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
      if (!create) {
        message = missing_register_message(files, name);
        return message.empty() ? RegisterProbe::missing : RegisterProbe::refused;
      }
      // Created now, empty, so that it can be locked like any other.
      err = files.open(name, FileAccess::create_new, fd);
      if (err == 0) {
        // The user's finances: the owner's only, as a mail folder is.
        files.set_mode(fd, kNewRegisterMode);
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
  FileInfo loaded;
  if (files.info(fd, loaded) == 0) f.loaded = loaded;
  return RegisterProbe::opened;
}

}  // namespace

std::vector<std::string> interrupted_save_files(Files& files, const std::string& path) {
  const std::string prefix = path.substr(0, path.rfind('/') + 1);
  std::vector<std::string> names, found;
  if (files.folder_names(folder_of(path), names) != 0) return found;
  // The names the save gives its temporary files, the register's and the
  // backup's copy, "XXXXXX" made unique.
  for (const std::string& base :
       {std::string(last_component(path)), backup_name(last_component(path))}) {
    const std::string pattern = name_with(base, ".", ".XXXXXX");
    const std::string_view stem = std::string_view(pattern).substr(0, pattern.size() - 6);
    for (const std::string& n : names) {
      if (n.size() != pattern.size() || !n.starts_with(stem)) continue;
      std::string_view tail = std::string_view(n).substr(stem.size());
      if (std::all_of(tail.begin(), tail.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
          }))
        found.push_back(prefix + n);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string backup_name(std::string_view name) {
  return std::string(name) + "B";
}

void gather_file_name(RegisterFileState& f, std::string_view file_part) {
  f.file_name.clear();
  f.gathered_name.clear();
  for (char c : file_part) {
    if (c == ' ') continue;
    f.file_name += c;
    f.gathered_name += ascii_upper(c);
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
  const size_t limit = static_cast<size_t>(s.capacity) * kRecordSize;
  // One byte more than the area holds tells a file that is too long.
  std::string bytes(limit + 1, '\0');
  size_t got = 0;
  if (files.read(f.fd, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), got) != 0) {
    release_register_file(files, f);
    return std::string(kDiskError);
  }
  bytes.resize(got);
  f.as_read = bytes;
  std::vector<uint8_t> records;
  if (std::string message = register_records_of(bytes, s.capacity, records); !message.empty()) {
    release_register_file(files, f);
    return message + ": " + f.file_name;
  }
  std::copy(records.begin(), records.end(), s.area.begin() + s.first);
  s.end = static_cast<Position>(s.first + records.size());
  s.current = s.first;
  return {};
}

std::string register_records_of(std::string_view bytes, size_t capacity,
                                std::vector<uint8_t>& records) {
  const size_t limit = capacity * kRecordSize;
  bytes = bytes.substr(0, bytes.find(static_cast<char>(kCtrlZ)));
  const std::string too_many =
      "CHECK REGISTER FILE HOLDS MORE THAN " + std::to_string(capacity) + " RECORDS";
  if (bytes.size() > limit) return too_many;
  std::string lf_converted;
  size_t at_fault = first_record_at_fault(bytes);
  if (at_fault == 0) {
    records = decode_records(bytes);
  } else if (size_t lf_fault = lf_records(bytes, lf_converted); lf_fault == 0) {
    if (lf_converted.size() > limit) return too_many;
    records = decode_records(lf_converted);
  } else {
    // A file that begins as lines ending in LF is told by its lines.
    if (bytes.size() > static_cast<size_t>(kLineEnd) && bytes[kLineEnd] == '\n')
      at_fault = lf_fault;
    return "CHECK REGISTER FILE RECORD " + std::to_string(at_fault) +
           " IS NOT 67 CHARACTERS AND A LINE END";
  }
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
  for (Position i = s.first; i < s.end; ++i)
    if (s.area[i] == kEmpty) s.area[i] = kFileEmpty;
}

bool save_register_file(Files& files, RegisterFileState& f, StoreState& s,
                        std::vector<std::string>& errors,
                        const std::vector<std::string>& rescue_folders) {
  // The quit command has done this already; a save never writes FFh.
  encode_empty_positions(s);
  if (f.path.empty()) f.path = resolved_path(files, f.file_name);
  if (nothing_to_save(files, f, s)) return true;
  std::string what;
  bool ok = replace_register_file(files, f, s, what, errors);
  if (!ok) {
    errors.push_back("check register file not saved: " + what);
    std::string rescue =
        f.saved ? std::string{} : write_rescue_file(files, s, f.path, rescue_folders);
    if (f.saved) {
      errors.push_back("the new contents are in " + f.path + " but may not be safe on disk");
    } else if (!rescue.empty()) {
      errors.push_back("the register was written to " + rescue);
    } else {
      errors.push_back("no rescue file could be written; the changes of this run are lost");
    }
  }
  return ok;
}

void release_register_file(Files& files, RegisterFileState& f) {
  if (f.fd >= 0 && f.created && !f.saved) files.remove(f.path.empty() ? f.file_name : f.path);
  close_fd(files, f.fd);
  f.created = false;
  f.loaded.reset();
  f.as_read.reset();
}

}  // namespace tal
