// The parts of the file service common to both machines: the one atomic
// replace, over whichever service the machine gives.
#include "pc/files.h"

namespace tal::pc {

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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
  if (int err = files.rename(r.temp, r.path)) return abandon(ReplaceStep::rename, err);
  r.handle = h;
  // The rename is only lasting once the folder is on disk too.
  if (int err = files.sync_folder(folder_of(r.path))) return fail(ReplaceStep::sync_folder, err);
  return 0;
}

}  // namespace tal::pc
