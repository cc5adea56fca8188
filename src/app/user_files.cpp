#include "app/user_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tal {

namespace {

// A relative base folder is not to be used.
std::string user_file_path(const char* variable, std::string_view fallback, std::string_view tail) {
  const std::string base = environment_text(variable);
  if (!base.empty() && base[0] == '/') return base + std::string(tail);
  const std::string home = pc::home_folder();
  if (home.empty()) return "";
  return home + std::string(fallback) + std::string(tail);
}

}  // namespace

std::string environment_text(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

std::string config_file_path(std::string_view tail) {
  return user_file_path("XDG_CONFIG_HOME", "/.config", tail);
}

std::string data_file_path(std::string_view tail) {
  return user_file_path("XDG_DATA_HOME", "/.local/share", tail);
}

int read_small_file(pc::Files& files, const std::string& path, std::string& out, size_t limit) {
  out.clear();
  if (path.empty()) return 0;
  pc::FileHandle h = -1;
  if (int err = files.open(path, pc::FileAccess::read, h)) return err == ENOENT ? 0 : err;
  pc::FileInfo info;
  int err = files.info(h, info);
  if (err == 0 && info.kind != pc::FileKind::regular) err = EINVAL;
  if (err == 0) err = pc::read_all(files, h, out, limit + 1);
  files.close(h);
  if (err == 0 && out.size() > limit) err = EFBIG;
  return err;
}

std::string small_file_reason(int err) {
  return err == EINVAL ? "not a regular file" : std::strerror(err);
}

}  // namespace tal
