// The parts of the file service common to both machines: the one atomic
// replace, over whichever service the machine gives.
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

}  // namespace tal::pc
