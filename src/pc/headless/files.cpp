// Files held in memory for the headless machine.
#include "pc/headless/files.h"

#include <algorithm>

namespace tal::pc {

namespace {

// The root's inode; `next_inode_` starts at 2, so no other node gets it.
constexpr uint64_t kRoot = 1;
// A path may lead through 40 links; the 41st gives ELOOP, which also ends a link that points to
// itself.
constexpr int kMaxLinks = 40;
// Taken off the modes that `open` and `make_folder` give: 0666 becomes 0644. The put functions and
// `create_temp` set their modes without it.
constexpr uint32_t kUmask = 022;

// Empty parts are dropped, so "/a//b/" gives a and b. "." and ".." stay in, for `lookup` to
// resolve.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) s += "/" + p;
  return s.empty() ? "/" : s;
}

std::string last_name(const std::string& path) {
  auto parts = components(path);
  return parts.empty() ? "" : parts.back();
}

}  // namespace

// The root must be in `nodes_` before `put_folder` runs, since each lookup starts there, and its
// mode must let the owner add names.
MemoryFiles::MemoryFiles() {
  Node root;
  root.kind = FileKind::folder;
  root.mode = 0755;
  nodes_[kRoot] = root;
  put_folder(cwd);
}

// Walks from the root one name at a time. `trail` holds the inodes passed and `at` their names, so
// `trail` is one longer, for the root. `inode` and `canonical` are set only on success. Folder
// permissions are not looked at here; the callers check those they need.
int MemoryFiles::lookup(const std::string& path, bool follow, uint64_t& inode,
                        std::string* canonical, int depth) const {
  if (depth > kMaxLinks) return ELOOP;
  if (path.empty()) return ENOENT;
  std::string full = path[0] == '/' ? path : cwd + "/" + path;
  std::vector<std::string> parts = components(full);
  std::vector<std::string> at;  // the names down to the current folder
  std::vector<uint64_t> trail{kRoot};
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    const Node& folder = nodes_.at(trail.back());
    // Tested before "." and ".." are handled, so "file/." fails with ENOTDIR too.
    if (folder.kind != FileKind::folder) return ENOTDIR;
    if (p == ".") continue;
    if (p == "..") {
      // At the root ".." stays at the root, and `trail` never runs empty.
      if (trail.size() > 1) {
        trail.pop_back();
        at.pop_back();
      }
      continue;
    }
    auto e = folder.names.find(p);
    if (e == folder.names.end()) return ENOENT;
    const Node& n = nodes_.at(e->second);
    bool last = i + 1 == parts.size();
    // A link in the middle of a path is followed whatever `follow` says; that flag decides only
    // for the last name. The walk starts over on a new path: in /a/l/x with l leading to b, it
    // goes on with /a/b/x.
    if (n.kind == FileKind::link && (!last || follow)) {
      std::string next = n.target[0] == '/' ? n.target : joined(at) + "/" + n.target;
      for (size_t k = i + 1; k < parts.size(); ++k) next += "/" + parts[k];
      return lookup(next, follow, inode, canonical, depth + 1);
    }
    trail.push_back(e->second);
    at.push_back(p);
  }
  // A trailing slash asks for a folder.
  if (full.back() == '/' && nodes_.at(trail.back()).kind != FileKind::folder) return ENOTDIR;
  inode = trail.back();
  if (canonical != nullptr) *canonical = joined(at);
  return 0;
}

// Resolves only the folder above, through links; whether the name itself exists is left to the
// caller. "/", "." and ".." name no entry that could be made or removed, hence EINVAL.
int MemoryFiles::parent(const std::string& path, uint64_t& folder, std::string& name) const {
  name = last_name(path);
  if (name.empty() || name == "." || name == "..") return EINVAL;
  std::string above = folder_of(path);
  if (int err = lookup(above, true, folder)) return err;
  if (nodes_.at(folder).kind != FileKind::folder) return ENOTDIR;
  return 0;
}

// Counts the call, then tries the stop, the numbered failure and the listed faults, in that order.
// The first fault that fires returns at once, so those after it in the list do not count this call
// as seen.
int MemoryFiles::faulted(FileCall call, const std::string& path) {
  if (++calls == stop_at) throw FilesStopped{};
  if (calls == fail_at) return fail_at_error;
  for (FileFault& f : faults) {
    if (f.call != call) continue;
    if (!f.path_part.empty() && path.find(f.path_part) == std::string::npos) continue;
    ++f.seen;
    // With `nth` 2 and `times` 3, the matching calls 2, 3 and 4 fail and the fifth goes through.
    if (f.seen >= f.nth && f.seen < f.nth + f.times) return f.error;
  }
  return 0;
}

int MemoryFiles::add(const std::string& path, Node node, uint64_t& inode) {
  uint64_t folder = 0;
  std::string name;
  if (int err = parent(path, folder, name)) return err;
  Node& f = nodes_.at(folder);
  // A new name needs both write and search permission for the owner: a folder of mode 0500 refuses
  // it.
  if ((f.mode & 0300) != 0300) return EACCES;
  if (f.names.count(name) > 0) return EEXIST;
  // The inode is taken only after every check, so a refused add leaves no node behind.
  inode = next_inode_++;
  nodes_[inode] = std::move(node);
  f.names[name] = inode;
  return 0;
}

// Moving the clock on gives two changes in a row different times, so a reader comparing
// modification times can tell them apart.
void MemoryFiles::touch(Node& n) {
  n.mtime_ns = now_ns;
  now_ns += 1'000'000;
}

// Counts the data of all nodes, also those with no name left: removing a file takes away its name,
// not its node, and so frees no room.
size_t MemoryFiles::used() const {
  size_t n = 0;
  for (const auto& [inode, node] : nodes_) n += node.data.size();
  return n;
}

FileInfo MemoryFiles::info_of(uint64_t inode) const {
  const Node& n = nodes_.at(inode);
  FileInfo i;
  i.kind = n.kind;
  i.mode = n.mode;
  i.uid = n.uid;
  i.gid = n.gid;
  // All nodes sit on one device, so the inode alone tells two files apart.
  i.device = 1;
  i.inode = inode;
  i.size = n.data.size();
  i.mtime_ns = n.mtime_ns;
  return i;
}

void MemoryFiles::put(const std::string& path, std::string_view bytes, uint32_t mode) {
  std::string above = folder_of(path);
  if (!exists(above)) put_folder(above);
  uint64_t inode = 0;
  if (lookup(path, true, inode) == 0) {
    // The node keeps its inode, so open handles and other hard links see the new bytes. `writes`
    // does not move, as it counts only writes through a handle.
    nodes_.at(inode).data.assign(bytes);
    nodes_.at(inode).mode = mode;
    touch(nodes_.at(inode));
    return;
  }
  Node n;
  n.data.assign(bytes);
  n.mode = mode;
  touch(n);
  add(path, n, inode);
}

// The name gets a fresh inode, and a link under that name is replaced, not followed. Handles open
// on the old node go on seeing the old bytes. When the folder above is missing, nothing happens.
void MemoryFiles::put_new(const std::string& path, std::string_view bytes) {
  uint64_t folder = 0;
  std::string name;
  if (parent(path, folder, name) != 0) return;
  Node n;
  n.data.assign(bytes);
  touch(n);
  uint64_t inode = next_inode_++;
  nodes_[inode] = std::move(n);
  nodes_.at(folder).names[name] = inode;
}

// Goes down the path and makes what is missing: "/a/b" tries /a, then /a/b. Folders already there
// keep their mode. A `mode` without owner write and search stops the folders below from being
// added.
void MemoryFiles::put_folder(const std::string& path, uint32_t mode) {
  std::string full = path[0] == '/' ? path : cwd + "/" + path;
  std::string at;
  for (const std::string& p : components(full)) {
    at += "/" + p;
    uint64_t inode = 0;
    if (lookup(at, true, inode) == 0) continue;
    Node n;
    n.kind = FileKind::folder;
    n.mode = mode;
    add(at, n, inode);
  }
}

// The target is not checked, so a dangling link can be made. Folders above must exist, and a name
// already taken stays as it is.
void MemoryFiles::put_link(const std::string& path, const std::string& target) {
  Node n;
  n.kind = FileKind::link;
  n.mode = 0777;
  n.target = target;
  uint64_t inode = 0;
  add(path, n, inode);
}

void MemoryFiles::put_special(const std::string& path) {
  std::string above = folder_of(path);
  if (!exists(above)) put_folder(above);
  Node n;
  n.kind = FileKind::other;
  uint64_t inode = 0;
  add(path, n, inode);
}

void MemoryFiles::change_mode(const std::string& path, uint32_t mode) {
  uint64_t inode = 0;
  if (lookup(path, true, inode) == 0) nodes_.at(inode).mode = mode;
}

std::optional<std::string> MemoryFiles::get(const std::string& path) const {
  uint64_t inode = 0;
  if (lookup(path, true, inode) != 0 || nodes_.at(inode).kind != FileKind::regular)
    return std::nullopt;
  return nodes_.at(inode).data;
}

bool MemoryFiles::exists(const std::string& path, bool follow) const {
  uint64_t inode = 0;
  return lookup(path, follow, inode) == 0;
}

std::set<std::string> MemoryFiles::names(const std::string& folder) const {
  std::set<std::string> n;
  uint64_t inode = 0;
  if (lookup(folder.empty() ? cwd : folder, true, inode) != 0) return n;
  for (const auto& [name, i] : nodes_.at(inode).names) n.insert(name);
  return n;
}

uint64_t MemoryFiles::writes_to(const std::string& path) const {
  uint64_t inode = 0;
  return lookup(path, true, inode) == 0 ? nodes_.at(inode).writes : 0;
}

int MemoryFiles::open(const std::string& path, FileAccess access, FileHandle& out) {
  out = -1;
  if (int err = faulted(FileCall::open, path)) return err;
  uint64_t inode = 0;
  int err = lookup(path, true, inode);
  if (access == FileAccess::create_new) {
    // For a dangling link the lookup that follows gives ENOENT although the name is taken; the
    // second test, without following, catches that.
    if (err == 0 || exists(path, false)) return EEXIST;
    if (err != ENOENT) return err;
    Node n;
    n.mode = 0666 & ~kUmask;
    touch(n);
    if (int e = add(path, n, inode)) return e;
  } else {
    if (err != 0) return err;
    const Node& n = nodes_.at(inode);
    if (n.kind == FileKind::folder && access == FileAccess::update) return EISDIR;
    // Only the owner's bits count: 0400 to read, 0600 to update. They are tested here and not
    // again, so a later change of mode does not touch a handle already open.
    uint32_t needed = access == FileAccess::read ? 0400 : 0600;
    if ((n.mode & needed) != needed) return EACCES;
  }
  // Handle numbers are not used twice, so a closed handle gives EBADF instead of reaching a newer
  // file.
  out = next_handle_++;
  open_[out] = {inode, path, access != FileAccess::read, 0};
  return 0;
}

int MemoryFiles::create_temp(std::string& name_template, FileHandle& out) {
  out = -1;
  if (int err = faulted(FileCall::create_temp, name_template)) return err;
  if (!name_template.ends_with("XXXXXX")) return EINVAL;
  std::string base = name_template.substr(0, name_template.size() - 6);
  for (;;) {
    // Always six digits, as long as the XXXXXX they replace: 100000 first, up to 999999, then
    // round again.
    std::string suffix = std::to_string(100000 + temp_counter_++ % 900000);
    std::string name = base + suffix;
    Node n;
    n.mode = 0600;
    touch(n);
    uint64_t inode = 0;
    int err = add(name, n, inode);
    // A name already taken is no failure: the next number is tried.
    if (err == EEXIST) continue;
    if (err != 0) return err;
    name_template = name;
    out = next_handle_++;
    open_[out] = {inode, name, true, 0};
    return 0;
  }
}

int MemoryFiles::read(FileHandle h, uint8_t* into, size_t limit, size_t& got) {
  got = 0;
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  if (int err = faulted(FileCall::read, o->second.path)) return err;
  const Node& n = nodes_.at(o->second.inode);
  if (n.kind == FileKind::folder) return EISDIR;
  size_t at = o->second.position;
  // With 10 bytes, position 8 and limit 4, `got` is 2; at the end it stays 0, which is how a
  // reader learns of it.
  if (at < n.data.size()) got = std::min(limit, n.data.size() - at);
  std::copy_n(n.data.data() + at, got, into);
  o->second.position += got;
  return 0;
}

int MemoryFiles::write(FileHandle h, std::string_view bytes) {
  auto o = open_.find(h);
  if (o == open_.end() || !o->second.writable) return EBADF;
  if (int err = faulted(FileCall::write, o->second.path)) return err;
  Node& n = nodes_.at(o->second.inode);
  size_t at = o->second.position;
  size_t room = bytes.size();
  int err = 0;
  if (capacity) {
    // Only growth needs room; overwriting bytes already there is free. With capacity 100 and one
    // file of 95 bytes, 20 bytes written at 90 grow it by 15 with 5 left, so 10 are written and
    // ENOSPC is returned.
    size_t grows = at + bytes.size() > n.data.size() ? at + bytes.size() - n.data.size() : 0;
    size_t left = *capacity > used() ? *capacity - used() : 0;
    if (grows > left) {
      room = bytes.size() - (grows - left);
      err = ENOSPC;
    }
  }
  // Grown first, so that the replace lays the bytes over exactly as many and does not shift what
  // follows.
  if (n.data.size() < at + room) n.data.resize(at + room);
  n.data.replace(at, room, bytes.substr(0, room));
  o->second.position += room;
  ++n.writes;
  touch(n);
  return err;
}

int MemoryFiles::sync(FileHandle h) {
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  // Memory has nothing to flush; the call exists to be counted and to fail on demand.
  return faulted(FileCall::sync, o->second.path);
}

int MemoryFiles::close(FileHandle h) {
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  // Copied because the erase below destroys the entry, while the fault check still needs the path.
  // The handle is gone even when the close reports an error.
  std::string path = o->second.path;
  auto l = locks_.find(o->second.inode);
  // Only the holder's close gives up the lock; another handle on the same file leaves it in place.
  if (l != locks_.end() && l->second == h) locks_.erase(l);
  open_.erase(o);
  return faulted(FileCall::close, path);
}

// Neither form of `info` goes through `faulted`, so they do not move `calls` and cannot be made to
// fail by it.
int MemoryFiles::info(FileHandle h, FileInfo& out) {
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  out = info_of(o->second.inode);
  return 0;
}

int MemoryFiles::info(const std::string& path, FileInfo& out, bool follow) {
  uint64_t inode = 0;
  if (int err = lookup(path, follow, inode)) return err;
  out = info_of(inode);
  return 0;
}

int MemoryFiles::set_mode(FileHandle h, uint32_t mode) {
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  if (int err = faulted(FileCall::set_mode, o->second.path)) return err;
  nodes_.at(o->second.inode).mode = mode & 07777;
  return 0;
}

int MemoryFiles::set_owner(FileHandle h, uint32_t uid, uint32_t gid) {
  // FileCall has no entry for this call, so it is counted and can stop the program here, but
  // injected errors do not reach it.
  if (++calls == stop_at) throw FilesStopped{};
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  Node& n = nodes_.at(o->second.inode);
  n.uid = uid;
  n.gid = gid;
  return 0;
}

int MemoryFiles::lock(FileHandle h) {
  auto o = open_.find(h);
  if (o == open_.end()) return EBADF;
  if (int err = faulted(FileCall::lock, o->second.path)) return err;
  // Locks go by inode, so two names of one file share a lock. Asking again with the handle that
  // holds it succeeds.
  auto l = locks_.find(o->second.inode);
  if (l != locks_.end() && l->second != h) return EWOULDBLOCK;
  locks_[o->second.inode] = h;
  return 0;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
  // Both paths are joined so that a fault's `path_part` can match either of them.
  if (int err = faulted(FileCall::rename, from + " " + to)) return err;
  uint64_t a = 0, b = 0;
  std::string an, bn;
  if (int err = parent(from, a, an)) return err;
  if (nodes_.at(a).names.count(an) == 0) return ENOENT;
  if (int err = parent(to, b, bn)) return err;
  if ((nodes_.at(a).mode & 0300) != 0300 || (nodes_.at(b).mode & 0300) != 0300) return EACCES;
  uint64_t inode = nodes_.at(a).names.at(an);
  auto old = nodes_.at(b).names.find(bn);
  if (old != nodes_.at(b).names.end()) {
    // Two hard links to the same file: POSIX has rename do nothing and succeed, and both names
    // stay.
    if (old->second == inode) return 0;
    if (nodes_.at(old->second).kind == FileKind::folder) return EISDIR;
  }
  // The replaced file loses this name but its node remains, so handles open on it still work.
  nodes_.at(a).names.erase(an);
  nodes_.at(b).names[bn] = inode;
  return 0;
}

int MemoryFiles::link(const std::string& existing, const std::string& name) {
  if (int err = faulted(FileCall::link, existing + " " + name)) return err;
  uint64_t inode = 0;
  // Not followed: a hard link to a symbolic link names the link itself.
  if (int err = lookup(existing, false, inode)) return err;
  if (nodes_.at(inode).kind == FileKind::folder) return EPERM;
  uint64_t folder = 0;
  std::string n;
  if (int err = parent(name, folder, n)) return err;
  Node& f = nodes_.at(folder);
  if ((f.mode & 0300) != 0300) return EACCES;
  if (f.names.count(n) > 0) return EEXIST;
  f.names[n] = inode;
  return 0;
}

// Takes away the name alone; other hard links and open handles still reach the node. A symbolic
// link is removed itself, not its target.
int MemoryFiles::remove(const std::string& path) {
  if (int err = faulted(FileCall::remove, path)) return err;
  uint64_t folder = 0;
  std::string n;
  if (int err = parent(path, folder, n)) return err;
  Node& f = nodes_.at(folder);
  auto e = f.names.find(n);
  if (e == f.names.end()) return ENOENT;
  if (nodes_.at(e->second).kind == FileKind::folder) return EISDIR;
  if ((f.mode & 0300) != 0300) return EACCES;
  f.names.erase(e);
  return 0;
}

// Makes the last folder only; a missing one above gives ENOENT. A mode of 0777 becomes 0755.
int MemoryFiles::make_folder(const std::string& path, uint32_t mode) {
  if (int err = faulted(FileCall::make_folder, path)) return err;
  Node n;
  n.kind = FileKind::folder;
  n.mode = mode & ~kUmask;
  uint64_t inode = 0;
  return add(path, n, inode);
}

int MemoryFiles::sync_folder(const std::string& path) {
  if (int err = faulted(FileCall::sync_folder, path)) return err;
  uint64_t inode = 0;
  if (int err = lookup(path, true, inode)) return err;
  return nodes_.at(inode).kind == FileKind::folder ? 0 : ENOTDIR;
}

int MemoryFiles::real_path(const std::string& path, std::string& out) {
  if (int err = faulted(FileCall::real_path, path)) return err;
  uint64_t inode = 0;
  // The walk restarts at each link, so `out` ends up free of links, "." and "..". On failure it is
  // left as it was.
  return lookup(path, true, inode, &out);
}

int MemoryFiles::folder_names(const std::string& path, std::vector<std::string>& out) {
  out.clear();
  if (int err = faulted(FileCall::folder_names, path)) return err;
  uint64_t inode = 0;
  if (int err = lookup(path, true, inode)) return err;
  const Node& n = nodes_.at(inode);
  if (n.kind != FileKind::folder) return ENOTDIR;
  // Listing needs the owner's read bit, which `lookup` does not ask for: a folder of mode 0300 can
  // be passed through but not listed.
  if ((n.mode & 0400) == 0) return EACCES;
  // The map keeps names sorted, so the order is the same on each run.
  for (const auto& [name, i] : n.names) out.push_back(name);
  return 0;
}

}  // namespace tal::pc
