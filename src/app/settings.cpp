// The settings file: the marker "{ZUN}" and the 80-byte parameter block.
// It is read once at start-up and replaced atomically at the end of a run
// that changed the block; bytes behind the block are kept as they are.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/params.h"
#include "app/tal.h"

namespace tal {

namespace {

constexpr std::string_view kSettingsTail = "/tal/TAL.PAR";
constexpr std::string_view kNoMarker = "not a tal settings file (it does not begin with {ZUN})";
constexpr std::string_view kNoBlock = "not a tal settings file (shorter than 85 bytes)";
constexpr std::string_view kNotRegular = "not a tal settings file (not a regular file)";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Reads at most `limit` bytes (all when 0) from the start of the file.
bool read_file(int fd, std::string& out, size_t limit = 0) {
  out.clear();
  char buf[4096];
  while (limit == 0 || out.size() < limit) {
    size_t want = limit == 0 ? sizeof buf : std::min(sizeof buf, limit - out.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

bool write_file(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Why the contents cannot hold the block; empty when they can.
std::string_view unusable(std::string_view contents) {
  if (contents.substr(0, kSettingsMarker.size()) != kSettingsMarker) return kNoMarker;
  if (contents.size() < static_cast<size_t>(kSettingsSize)) return kNoBlock;
  return {};
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates the folder and the folders above it that are missing.
bool make_folders(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  std::string above = folder_of(folder);
  if (above != folder && !make_folders(above)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The settings file a symbolic link leads to, so that the link stays.
std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
}

bool deferred_failure(Tal& t, std::string_view why) {
  std::string line = "tal: settings not saved";
  if (!t.params.settings_path.empty()) line += " to " + t.params.settings_path;
  line += ": ";
  line += why;
  t.app.deferred_errors.push_back(line);
  return false;
}

bool system_failure(Tal& t) {
  return deferred_failure(t, std::strerror(errno));
}

// Writes the contents into a new file beside `target` and puts it in its
// place; the old file stays whole until the rename.
bool replace_file(Tal& t, const std::string& target, std::string_view contents, mode_t mode) {
  std::string temp = target + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return system_failure(t);
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && t.m.file_fault(pc::FileStep::write_settings)) {
    errno = EIO;
    ok = false;
  }
  ok = ok && write_file(fd, contents) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    saved = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    saved = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = saved;
    return system_failure(t);
  }
  // The rename is only lasting once the folder is on disk too.
  int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

std::string settings_file_path() {
  std::string path = env("TAL_SETTINGS");
  if (!path.empty()) return path;
  // A relative XDG_CONFIG_HOME is not to be used.
  std::string config = env("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') return config + std::string(kSettingsTail);
  std::string home = env("HOME");
  if (home.empty()) {
    const passwd* pw = ::getpwuid(::getuid());
    if (pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  if (home.empty()) return "";
  return home + "/.config" + std::string(kSettingsTail);
}

void load_parameter_block(Tal& t) {
  ParamsState& p = t.params;
  if (p.settings_path.empty()) p.settings_path = settings_file_path();
  p.stored = delivered_parameter_block();
  p.settings_exists = false;
  p.settings_has_marker = false;
  p.settings_problem.clear();
  if (p.settings_path.empty()) return;
  // Without blocking, so that a named pipe cannot hold the start-up.
  int fd = ::open(p.settings_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;
    p.settings_exists = true;
    p.settings_problem = std::strerror(errno);
    return;
  }
  p.settings_exists = true;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    p.settings_problem = kNotRegular;
    ::close(fd);
    return;
  }
  std::string contents;
  bool ok = read_file(fd, contents, kSettingsSize);
  if (!ok) p.settings_problem = std::strerror(errno);
  ::close(fd);
  if (!ok) return;
  p.settings_problem = unusable(contents);
  if (!p.settings_problem.empty()) return;
  p.settings_has_marker = true;
  std::memcpy(p.stored.data(), contents.data() + kSettingsMarker.size(), kBlockSize);
}

bool write_parameter_block(Tal& t) {
  ParamsState& p = t.params;
  if (p.working == p.stored) return true;
  if (p.settings_path.empty())
    return deferred_failure(t, "no home folder to keep them in (set TAL_SETTINGS)");
  // A file that could not be used at start-up is not overwritten.
  if (p.settings_exists && !p.settings_has_marker) return deferred_failure(t, p.settings_problem);

  // The file as it is now: everything but the block is written back as is.
  std::string target = resolved(p.settings_path);
  std::string contents;
  mode_t mode = 0600;
  int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && read_file(fd, contents);
    int saved = errno;
    ::close(fd);
    if (!ok) {
      errno = saved;
      return system_failure(t);
    }
    mode = st.st_mode & 07777;
    std::string_view why = unusable(contents);
    if (!why.empty()) return deferred_failure(t, why);
  } else if (errno == ENOENT) {
    if (!make_folders(folder_of(target))) return system_failure(t);
    contents.assign(kSettingsMarker);
    contents.resize(kSettingsSize, '\0');
  } else {
    return system_failure(t);
  }
  std::memcpy(contents.data() + kSettingsMarker.size(), p.working.data(), kBlockSize);
  return replace_file(t, target, contents, mode);
}

}  // namespace tal
