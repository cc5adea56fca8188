// The parts of the file service common to both machines: the one atomic
// replace, the one whole-file read and the one update of a user's file,
// over whichever service the machine gives.
#include "pc/files.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tal::pc {

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int read_all(Files& files, FileHandle h, std::string& out, size_t limit) {
  out.clear();
  size_t got = kReadPiece;
  while (got == kReadPiece && out.size() < limit) {
    const size_t had = out.size();
    out.resize(had + kReadPiece);
    got = 0;
    int err = files.read(h, reinterpret_cast<uint8_t*>(out.data() + had), kReadPiece, got);
    out.resize(had + got);
    if (err != 0) return err;
  }
  return 0;
}

bool no_hard_links(int err) {
  return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK ||
         err == ENOSYS;
}

namespace {

// The contents under a name that no file has yet, where no link can put
// them there; nothing is left under the name when it fails.
int write_new(Files& files, const Replacement& r, std::string_view contents) {
  FileHandle h = -1;
  if (int err = files.open(r.path, FileAccess::create_new, h)) return err;
  int err = r.prepare ? r.prepare(h) : 0;
  if (err == 0) err = files.write(h, contents);
  if (err == 0) err = files.sync(h);
  if (int closed = files.close(h); err == 0) err = closed;
  if (err != 0) files.remove(r.path);
  return err;
}

// Puts the flushed temporary file under the path: renamed over it, or,
// keeping an existing file, linked to it.
int put_in_place(Files& files, const Replacement& r, std::string_view contents) {
  if (!r.keep_existing) return files.rename(r.temp, r.path);
  int err = files.link(r.temp, r.path);
  if (no_hard_links(err)) err = write_new(files, r, contents);
  files.remove(r.temp);
  return err;
}

}  // namespace

int replace_file(Files& files, Replacement& r, std::string_view contents) {
  auto fail = [&r](ReplaceStep step, int err) {
    r.failed = step;
    r.error = err;
    return err;
  };
  FileHandle h = -1;
  if (int err = files.create_temp(r.temp, h)) return fail(ReplaceStep::create_temp, err);
  auto abandon = [&](ReplaceStep step, int err) {
    if (h >= 0) files.close(h);
    files.remove(r.temp);
    return fail(step, err);
  };
  if (r.prepare)
    if (int err = r.prepare(h)) return abandon(ReplaceStep::prepare, err);
  if (int err = files.write(h, contents)) return abandon(ReplaceStep::write, err);
  if (int err = files.sync(h)) return abandon(ReplaceStep::sync, err);
  if (!r.keep_open) {
    int err = files.close(h);
    h = -1;
    if (err != 0) return abandon(ReplaceStep::sync, err);
  }
  if (r.before_rename)
    if (int err = r.before_rename(h)) return abandon(ReplaceStep::before_rename, err);
  if (int err = put_in_place(files, r, contents)) return abandon(ReplaceStep::rename, err);
  r.handle = h;
  // The rename is only lasting once the folder is on disk too.
  if (int err = files.sync_folder(folder_of(r.path))) return fail(ReplaceStep::sync_folder, err);
  return 0;
}

int make_folders(Files& files, const std::string& folder) {
  FileInfo info;
  int err = files.info(folder, info);
  if (err == 0) return info.kind == FileKind::folder ? 0 : ENOTDIR;
  if (err != ENOENT) return err;
  std::string above = folder_of(folder);
  if (above != folder)
    if (int e = make_folders(files, above)) return e;
  err = files.make_folder(folder, 0700);
  return err == EEXIST ? 0 : err;
}

int read_whole_file(Files& files, const std::string& path, std::string& out, size_t limit) {
  out.clear();
  FileHandle h = -1;
  if (int err = files.open(path, FileAccess::read, h)) return err;
  FileInfo info;
  int err = files.info(h, info);
  if (err == 0 && info.kind != FileKind::regular) err = EINVAL;
  if (err == 0 && info.size > limit) err = EFBIG;
  // The size may grow while it is read: what is read is checked too.
  if (err == 0) err = read_all(files, h, out, limit == SIZE_MAX ? limit : limit + 1);
  files.close(h);
  if (err == 0 && out.size() > limit) err = EFBIG;
  if (err != 0) out.clear();
  return err;
}

namespace {

std::string_view base_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTempMark = ".new.";
constexpr size_t kUniqueChars = 6;  // the "XXXXXX" of a template

// The temporary files of earlier replacements that were cut short.
std::vector<std::string> remove_leftovers(Files& files, const std::string& path) {
  const std::string folder = folder_of(path);
  std::vector<std::string> names, removed;
  if (files.folder_names(folder, names) != 0) return removed;
  for (const std::string& n : names)
    if (is_update_temp(n, base_name(path)) && files.remove(folder + "/" + n) == 0)
      removed.push_back(folder + "/" + n);
  return removed;
}

}  // namespace

std::string update_temp_template(const std::string& path) {
  return folder_of(path) + "/." + std::string(base_name(path)) + std::string(kTempMark) +
         std::string(kUniqueChars, 'X');
}

bool is_update_temp(std::string_view name, std::string_view base) {
  const size_t size = 1 + base.size() + kTempMark.size() + kUniqueChars;
  return name.size() == size && name[0] == '.' && name.substr(1, base.size()) == base &&
         name.substr(1 + base.size(), kTempMark.size()) == kTempMark;
}

int update_file(Files& files, FileUpdate& u) {
  auto fail = [&u](FileUpdate::Step step, int err) {
    u.failed = step;
    return err;
  };
  if (int err = make_folders(files, folder_of(u.path))) return fail(FileUpdate::Step::folder, err);
  // The lock is on the folder, which every run's replacement leaves in
  // place (a lock on the file would stay with the file replaced).
  FileHandle lock = -1;
  int err = files.open(folder_of(u.path), FileAccess::read, lock);
  if (err == 0) err = files.wait_for_lock(lock);
  if (err != 0) {
    if (lock >= 0) files.close(lock);
    return fail(FileUpdate::Step::lock, err);
  }
  // Closing the folder gives up the lock.
  auto done = [&](FileUpdate::Step step, int e) {
    files.close(lock);
    return e == 0 ? 0 : fail(step, e);
  };
  u.leftovers = remove_leftovers(files, u.path);
  std::optional<std::string> current;
  std::string text;
  err = read_whole_file(files, u.path, text, u.limit);
  if (err != 0 && err != ENOENT) return done(FileUpdate::Step::read, err);
  if (err == 0) current = std::move(text);
  uint32_t mode = u.mode;
  if (FileInfo info; u.keep_mode && current && files.info(u.path, info) == 0) mode = info.mode;
  const std::optional<std::string> next = u.change(current);
  if (!next || next == current) return done(FileUpdate::Step::none, 0);
  Replacement r;
  r.path = u.path;
  r.temp = update_temp_template(u.path);
  r.prepare = [&files, mode](FileHandle h) { return files.set_mode(h, mode); };
  err = replace_file(files, r, *next);
  u.replace_failed = r.failed;
  if (r.failed == ReplaceStep::sync_folder) err = 0;
  return done(FileUpdate::Step::replace, err);
}

}  // namespace tal::pc
