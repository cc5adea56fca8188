// Files held in memory, for the headless machine: a POSIX file system's
// rules in a map, with faults a test injects and a kill at any call.
#pragma once

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/files.h"

namespace tal::pc {

// Thrown by the in-memory files at the call they were told to stop at: the
// program is killed there, and the disk stays as that call found it.
struct FilesStopped {};

// The calls of the file service, to name the one a fault makes fail.
enum class FileCall {
  open,
  create_temp,
  read,
  write,
  sync,
  close,
  rename,
  link,
  remove,
  make_folder,
  sync_folder,
  real_path,
  lock,
  set_mode,
  folder_names,
};

// A call that fails: the `nth` call of that kind (counting only calls on a
// path that holds `path_part`, when given) and the `times - 1` after it.
struct FileFault {
  FileCall call = FileCall::write;
  int error = EIO;
  int nth = 1;
  std::string path_part;
  int times = 1;
  int seen = 0;  // matching calls so far
};

// Files held in memory, in folders from "/", as a POSIX file system keeps
// them: permissions (the user is the owner and not root), symbolic links,
// hard links, exclusive locks, and a disk that can be made to fill up.
// Several machines may share one (two programs on the same files).
class MemoryFiles final : public Files {
 public:
  MemoryFiles();

  // The working folder that relative paths start from.
  std::string cwd = "/work";
  // Bytes the disk holds in all; past it a write fails with ENOSPC.
  std::optional<size_t> capacity;
  std::vector<FileFault> faults;
  // The calls of the file service made so far; at call number `stop_at`
  // (counted the same way) FilesStopped is thrown before it acts.
  uint64_t calls = 0;
  std::optional<uint64_t> stop_at;
  // At call number `fail_at` the call fails with `fail_at_error` instead.
  std::optional<uint64_t> fail_at;
  int fail_at_error = EIO;
  // The time the next change to a file takes as its modification time;
  // each change moves it on by a millisecond.
  int64_t now_ns = kStartNs;
  static constexpr int64_t kStartNs = 1'797'931'805'000'000'000;  // 2026-12-22 09:30:05 UTC
  void fail(FileCall call, int error, int nth = 1, std::string path_part = "", int times = 1) {
    faults.push_back({call, error, nth, std::move(path_part), times, 0});
  }

  // --- For tests: files put in and read back, without faults -------------
  // A file with these bytes; missing folders above it are made.
  void put(const std::string& path, std::string_view bytes, uint32_t mode = 0644);
  void put_folder(const std::string& path, uint32_t mode = 0755);
  void put_link(const std::string& path, const std::string& target);
  // A named pipe or a device: no regular file.
  void put_special(const std::string& path);
  void change_mode(const std::string& path, uint32_t mode);
  // Another program's save: a new file with these bytes put under the name
  // (by a rename, as editors save). `put` changes a file in place.
  void put_new(const std::string& path, std::string_view bytes);
  // The bytes of the file the path leads to; nothing when there is none.
  std::optional<std::string> get(const std::string& path) const;
  bool exists(const std::string& path, bool follow = true) const;
  // The names in a folder (the working folder when empty).
  std::set<std::string> names(const std::string& folder = "") const;
  // Counts the writes into the file the path leads to.
  uint64_t writes_to(const std::string& path) const;
  // Handles still open.
  size_t open_count() const { return open_.size(); }
  // The program using the files ends without closing them (a kill): every
  // handle is closed and every lock given up.
  void close_all() {
    open_.clear();
    locks_.clear();
  }

  // --- Files ---------------------------------------------------------------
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
  // One program: a lock another handle holds would be waited for for
  // ever, so it is refused as `lock` refuses it.
  int wait_for_lock(FileHandle h) override { return lock(h); }
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& existing, const std::string& name) override;
  int remove(const std::string& path) override;
  int make_folder(const std::string& path, uint32_t mode) override;
  int sync_folder(const std::string& path) override;
  int real_path(const std::string& path, std::string& out) override;
  int folder_names(const std::string& path, std::vector<std::string>& out) override;

 private:
  struct Node {
    FileKind kind = FileKind::regular;
    uint32_t mode = 0644;
    uint32_t uid = 1000, gid = 1000;
    std::string data;                       // a file's bytes
    std::map<std::string, uint64_t> names;  // a folder's entries
    std::string target;                     // a link's
    uint64_t writes = 0;
    int64_t mtime_ns = 0;
  };
  struct Open {
    uint64_t inode = 0;
    std::string path;
    bool writable = false;
    size_t position = 0;
  };
  // The node a path leads to; `canonical` gets its absolute path.
  int lookup(const std::string& path, bool follow, uint64_t& inode,
             std::string* canonical = nullptr, int depth = 0) const;
  // The folder a new name goes into, and the name.
  int parent(const std::string& path, uint64_t& folder, std::string& name) const;
  int faulted(FileCall call, const std::string& path);
  int add(const std::string& path, Node node, uint64_t& inode);
  size_t used() const;
  void touch(Node& n);
  FileInfo info_of(uint64_t inode) const;

  std::map<uint64_t, Node> nodes_;
  std::map<FileHandle, Open> open_;
  std::map<uint64_t, FileHandle> locks_;  // inode: the handle holding its lock
  uint64_t next_inode_ = 2;
  FileHandle next_handle_ = 3;
  uint64_t temp_counter_ = 0;
};

}  // namespace tal::pc
