// The user's own files beside the register: where they live (the XDG base
// folders, else the usual folders under the home folder) and how a small
// one is read whole through the file service.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pc/files.h"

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

}  // namespace tal
