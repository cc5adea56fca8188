// The user's own files beside the register: where they live (the XDG base
// folders, else the usual folders under the home folder), how a small one
// is read whole through the file service, and the changes to them that
// wait for the register's save.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pc/files.h"
#include "register/undo.h"

namespace tal {

// The environment variable's value; empty when it is not set.
std::string environment_text(const char* name);

// $XDG_CONFIG_HOME + tail (such as "/tal/categories") when the variable is
// an absolute path, else ~/.config + tail; empty without a home folder.
std::string config_file_path(std::string_view tail);
// The same under $XDG_DATA_HOME, else ~/.local/share.
std::string data_file_path(std::string_view tail);

// The whole of a small file in `out`: 0, also for a missing file (which
// reads as empty); EINVAL for a path that is no regular file, EFBIG for a
// file above `limit` bytes, else the error number.
int read_small_file(pc::Files& files, const std::string& path, std::string& out, size_t limit);
// What read_small_file's error number means, as a reason to tell.
std::string small_file_reason(int err);

// A change to one of the user's files that belongs to a change of the
// register (what an import learned): it is written with the register's
// save only, and only while its change is in effect, so that work thrown
// away (F10, the import taken back with F4) leaves the file as it was.
struct PendingUpdate {
  pc::FileUpdate update;
  std::string not_done;    // what the message names before the path ("payees not learned: ")
  uint64_t undo_step = 0;  // the undo journal's step of the change; 0: none (a --yes run)
};
struct UserFilesState {
  std::vector<PendingUpdate> pending;
};

// Once the register is saved: each waiting update whose step is in effect
// written, its failure told in `errors` ("tal: NOT_DONEPATH: reason").
void write_pending_updates(pc::Files& files, UserFilesState& u, const UndoState& undo,
                           std::vector<std::string>& errors);

}  // namespace tal
