// The file service of the machine: what DOS's file functions give the
// program (open, read, write, close, rename, delete), in the terms of the
// POSIX system it runs on (locks, flushes to disk, links, folders). Two
// implementations: the real one in pc/files/ and the headless machine's
// files held in memory, where tests make calls fail. No other code opens,
// writes, renames or flushes a file.
//
// Every call returns 0 or the error number (errno) of its failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal::pc {

// An open file; -1 is none.
using FileHandle = int;

enum class FileAccess {
  read,        // read only
  update,      // read and write an existing file
  create_new,  // read and write a file created now; EEXIST when there is one
};

enum class FileKind { regular, folder, link, other };

struct FileInfo {
  FileKind kind = FileKind::regular;
  uint32_t mode = 0;  // the permission bits (07777)
  uint32_t uid = 0, gid = 0;
  uint64_t device = 0, inode = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;  // the last change of the contents, in ns since 1970 (UTC)
  bool same_file(const FileInfo& o) const { return device == o.device && inode == o.inode; }
};

class Files {
 public:
  virtual ~Files() = default;

  // Opens without blocking (a named pipe cannot hold the program) and
  // without becoming a controlling terminal; not inherited by commands.
  // A new file gets 0666 less the umask.
  virtual int open(const std::string& path, FileAccess access, FileHandle& out) = 0;
  // A new file of its own in a folder: `name_template` ends in "XXXXXX",
  // which becomes a name no file has; the name is written back.
  virtual int create_temp(std::string& name_template, FileHandle& out) = 0;
  // Reads until `limit` bytes or the end of the file; `got` says how many.
  virtual int read(FileHandle h, uint8_t* into, size_t limit, size_t& got) = 0;
  // Writes all of the bytes.
  virtual int write(FileHandle h, std::string_view bytes) = 0;
  // Puts the file's contents on the disk.
  virtual int sync(FileHandle h) = 0;
  virtual int close(FileHandle h) = 0;
  virtual int info(FileHandle h, FileInfo& out) = 0;
  // The file a path names: `follow` false tells of a symbolic link itself.
  virtual int info(const std::string& path, FileInfo& out, bool follow = true) = 0;
  virtual int set_mode(FileHandle h, uint32_t mode) = 0;
  // Gives the file that owner where allowed; a file that is the user's own
  // already is left alone.
  virtual int set_owner(FileHandle h, uint32_t uid, uint32_t gid) = 0;
  // An exclusive lock held until the file is closed; EWOULDBLOCK when
  // another holds it.
  virtual int lock(FileHandle h) = 0;
  // The same lock, waited for while another holds it (held only for the
  // moment of a read and a replace).
  virtual int wait_for_lock(FileHandle h) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int link(const std::string& existing, const std::string& name) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int make_folder(const std::string& path, uint32_t mode) = 0;
  // Puts the folder's names on the disk (after a rename into it).
  virtual int sync_folder(const std::string& path) = 0;
  // The absolute path with symbolic links, "." and ".." resolved.
  virtual int real_path(const std::string& path, std::string& out) = 0;
  // The names in a folder, "." and ".." left out, in no set order.
  virtual int folder_names(const std::string& path, std::vector<std::string>& out) = 0;
};

// The user's home folder: HOME, else the one the user database names; empty
// when neither gives one.
std::string home_folder();

// The folder a path lies in: "." for a bare name.
std::string folder_of(const std::string& path);

// What read_all asks for at a time: a caller that knows the size makes
// room for it and one piece more.
inline constexpr size_t kReadPiece = 65536;

// Reads an open file to its end, or until `out` holds at least `limit`
// bytes; 0 or the error number.
int read_all(Files& files, FileHandle h, std::string& out, size_t limit = SIZE_MAX);

// A link that failed only because the file system makes none (a copy must
// stand in for it).
bool no_hard_links(int err);

// The steps of an atomic replace, to tell which one failed.
enum class ReplaceStep {
  none,
  create_temp,
  prepare,
  write,
  sync,
  before_rename,
  rename,
  sync_folder
};

// An atomic replace: `path` names the old file or the new one at every
// instant. A temporary file in the same folder is created, prepared (mode,
// owner), written, flushed, and renamed over the path; then the folder is
// flushed. A failure before the rename leaves no temporary file.
// With `keep_existing` an existing file is never replaced (EEXIST at the
// rename step): the temporary file is linked to the name instead, so the
// name holds the whole contents or nothing; where the file system makes no
// hard links the contents are written under the name directly, removed
// again when that fails.
struct Replacement {
  std::string path;
  std::string temp;                        // in: the template ("...XXXXXX"); out: the file's name
  std::function<int(FileHandle)> prepare;  // once created
  std::function<int(FileHandle)> before_rename;  // once flushed (a backup made)
  bool keep_open = false;      // the new file stays open as `handle`; else closed before the rename
  bool keep_existing = false;  // a new file only: never over one of that name
  FileHandle handle = -1;
  ReplaceStep failed = ReplaceStep::none;
  int error = 0;
};
// 0, or the error number of the step that failed (as in `failed`).
int replace_file(Files& files, Replacement& r, std::string_view contents);

// The folder and any missing above it, each of mode 0700.
int make_folders(Files& files, const std::string& folder);

// The whole of a regular file in `out`: ENOENT for a missing file, EINVAL
// for a path that is no regular file, EFBIG for a file above `limit` bytes
// (told by its size before it is read), else 0 or the error number.
int read_whole_file(Files& files, const std::string& path, std::string& out, size_t limit);

// A file of the user's that several runs may share (learned payees, the
// accounts, memories beside the register, the settings): under a lock on
// the folder that holds it, the file as it is now is read whole, handed to
// `change`, and what that returns replaces it atomically, so that no run's
// update is lost. A file that exists but cannot be read is never replaced.
// The temporary files of a replacement that was cut short are removed:
// under the lock no other run is writing one.
struct FileUpdate {
  std::string path;
  size_t limit = SIZE_MAX;  // the largest file read; EFBIG above it
  uint32_t mode = 0600;     // of the new file
  bool keep_mode = false;   // an existing file keeps its own mode instead
  // The new contents, given the current ones (nothing for a missing file);
  // nothing leaves the file as it is.
  std::function<std::optional<std::string>(const std::optional<std::string>& current)> change;
  // Out: the step that failed (`read` before any replace), and the
  // leftovers of cut replacements that were removed.
  enum class Step { none, folder, lock, read, replace } failed = Step::none;
  ReplaceStep replace_failed = ReplaceStep::none;
  std::vector<std::string> leftovers;
};
// 0 or the error number of the failed step. A folder that could not be
// flushed after the rename is no failure: the new file stands.
int update_file(Files& files, FileUpdate& u);
// The name of the temporary file of a replacement of `path` ("XXXXXX" for
// the unique part), and whether `name` (a name in its folder) is one.
std::string update_temp_template(const std::string& path);
bool is_update_temp(std::string_view name, std::string_view base);

}  // namespace tal::pc
