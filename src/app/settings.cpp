// The settings file: the marker "{ZUN}" and the 80-byte parameter block.
// It is read once at start-up and replaced atomically at the end of a run
// that changed the block; bytes behind the block are kept as they are.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/params.h"
#include "app/tal.h"
#include "app/user_files.h"

namespace tal {

namespace {

constexpr std::string_view kSettingsTail = "/tal/TAL.PAR";
constexpr std::string_view kNoMarker = "not a tal settings file (it does not begin with {ZUN})";
constexpr std::string_view kNoBlock = "not a tal settings file (shorter than 85 bytes)";
constexpr std::string_view kNotRegular = "not a tal settings file (not a regular file)";
constexpr size_t kLargestSettingsFile = 1u << 20;  // the block and what a user put behind it

// Reads at most `limit` bytes (all when 0) from the start of the file.
int read_file(pc::Files& files, pc::FileHandle fd, std::string& out, size_t limit = 0) {
  out.clear();
  uint8_t buf[4096];
  while (limit == 0 || out.size() < limit) {
    size_t want = limit == 0 ? sizeof buf : std::min(sizeof buf, limit - out.size());
    size_t got = 0;
    if (int err = files.read(fd, buf, want, got)) return err;
    out.append(reinterpret_cast<const char*>(buf), got);
    if (got < want) break;
  }
  return 0;
}

// Why the contents cannot hold the block; empty when they can.
std::string_view unusable(std::string_view contents) {
  if (contents.substr(0, kSettingsMarker.size()) != kSettingsMarker) return kNoMarker;
  if (contents.size() < static_cast<size_t>(kSettingsSize)) return kNoBlock;
  return {};
}

}  // namespace

namespace {

// The settings file a symbolic link leads to, so that the link stays.
std::string resolved(pc::Files& files, const std::string& path) {
  std::string real;
  return files.real_path(path, real) == 0 ? real : path;
}

bool deferred_failure(Tal& t, std::string_view why) {
  std::string what = "settings not saved";
  if (!t.params.settings_path.empty()) what += " to " + t.params.settings_path;
  t.app.deferred_errors.push_back(error_text(what, why));
  return false;
}

bool system_failure(Tal& t, int err) {
  return deferred_failure(t, std::strerror(err));
}

}  // namespace

std::string settings_file_path() {
  std::string path = environment_text("TAL_SETTINGS");
  if (!path.empty()) return path;
  return config_file_path(kSettingsTail);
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
  pc::Files& files = t.m.files();
  pc::FileHandle fd = -1;
  if (int err = files.open(p.settings_path, pc::FileAccess::read, fd)) {
    if (err == ENOENT) return;
    p.settings_exists = true;
    p.settings_problem = std::strerror(err);
    return;
  }
  p.settings_exists = true;
  pc::FileInfo info;
  if (files.info(fd, info) != 0 || info.kind != pc::FileKind::regular) {
    p.settings_problem = kNotRegular;
    files.close(fd);
    return;
  }
  std::string contents;
  int err = read_file(files, fd, contents, kSettingsSize);
  if (err != 0) p.settings_problem = std::strerror(err);
  files.close(fd);
  if (err != 0) return;
  p.settings_problem = unusable(contents);
  if (!p.settings_problem.empty()) return;
  ParameterBlock block;
  std::memcpy(block.data(), contents.data() + kSettingsMarker.size(), kBlockSize);
  // A block that the command line could not have made is a bad file: the
  // delivered values are used, and the file is kept as it is for the user
  // to mend (a change of a setting is not written into it either).
  p.settings_problem = value_out_of_range(block);
  if (!p.settings_problem.empty()) {
    t.m.console_error(
        error_text("settings in " + p.settings_path + " not used, delivered values instead",
                   p.settings_problem) +
        "\n");
    return;
  }
  p.settings_has_marker = true;
  p.stored = block;
}

bool write_parameter_block(Tal& t) {
  ParamsState& p = t.params;
  if (p.working == p.stored) return true;
  if (p.settings_path.empty())
    return deferred_failure(t, "no home folder to keep them in (set TAL_SETTINGS)");
  // A file that could not be used at start-up is not overwritten.
  if (p.settings_exists && !p.settings_has_marker) return deferred_failure(t, p.settings_problem);

  // The file as it is now: everything but the block is written back as is.
  pc::FileUpdate u;
  u.path = resolved(t.m.files(), p.settings_path);
  u.keep_mode = true;
  u.limit = kLargestSettingsFile;
  std::string_view why;
  u.change = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
    std::string contents;
    if (current) {
      why = unusable(*current);
      if (!why.empty()) return std::nullopt;
      contents = *current;
    } else {
      contents.assign(kSettingsMarker);
      contents.resize(kSettingsSize, '\0');
    }
    std::memcpy(contents.data() + kSettingsMarker.size(), p.working.data(), kBlockSize);
    return contents;
  };
  if (int err = pc::update_file(t.m.files(), u)) return system_failure(t, err);
  if (!why.empty()) return deferred_failure(t, why);
  return true;
}

}  // namespace tal
