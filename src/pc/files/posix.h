// The real file service: the POSIX calls, and the one write loop that every
// device of the machine writes its descriptors with. This folder is the only
// code that calls open, write, rename or fsync on a file.
#pragma once

#include <cstddef>
#include <string_view>

#include "pc/files.h"

namespace tal::pc {

// Writes all of `bytes`, trying again when a signal interrupts; 0, or the
// error number of the write that failed (EIO for a write that took nothing).
// `written`, when given, says how much went out (for a descriptor that
// cannot take more now: EAGAIN).
int write_all(int fd, std::string_view bytes, size_t* written = nullptr);

class PosixFiles final : public Files {
 public:
  int open(const std::string& path, FileAccess access, FileHandle& out) override;
  int create_temp(std::string& name_template, FileHandle& out) override;
  int read(FileHandle h, uint8_t* into, size_t limit, size_t& got) override;
  int write(FileHandle h, std::string_view bytes) override;
  int sync(FileHandle h) override;
  int close(FileHandle h) override;
  int info(FileHandle h, FileInfo& out) override;
  int info(const std::string& path, FileInfo& out, bool follow = true) override;
  int set_mode(FileHandle h, uint32_t mode) override;
  int set_owner(FileHandle h, uint32_t uid, uint32_t gid) override;
  int lock(FileHandle h) override;
  int wait_for_lock(FileHandle h) override;
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& existing, const std::string& name) override;
  int remove(const std::string& path) override;
  int make_folder(const std::string& path, uint32_t mode) override;
  int sync_folder(const std::string& path) override;
  int real_path(const std::string& path, std::string& out) override;
  int folder_names(const std::string& path, std::vector<std::string>& out) override;
};

}  // namespace tal::pc
