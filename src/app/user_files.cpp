/*
 * Finds the user's own files, reads small ones whole, and writes the changes that waited for the
 * register's save. An empty path means that no folder was found, and reading it gives empty text,
 * as a missing file does.
 */
#include "app/user_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"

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
  const int err = pc::read_whole_file(files, path, out, limit);
  return err == ENOENT ? 0 : err;
}

void write_pending_updates(pc::Files& files, UserFilesState& u, const UndoState& undo,
                           std::vector<std::string>& errors) {
  // The list is emptied before anything is written, so each update gets one try; a failed one is
  // told in `errors` and not kept for a later save.
  std::vector<PendingUpdate> pending = std::move(u.pending);
  u.pending.clear();
  for (PendingUpdate& p : pending) {
    // Step 0 skips the journal check and is written regardless; another step must still be in
    // effect.
    if (p.undo_step != 0 && !undo_step_in_effect(undo, p.undo_step)) continue;
    if (int err = pc::update_file(files, p.update))
      errors.push_back(error_text(p.not_done + p.update.path, small_file_reason(err)));
  }
}

std::string small_file_reason(int err) {
  return err == EINVAL ? "not a regular file" : std::strerror(err);
}

}  // namespace tal
