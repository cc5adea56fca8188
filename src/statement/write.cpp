// Next year's register file: created, never replacing a file of that name,
// and on the disk before it is reported written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "statement/match.h"

namespace tal {

std::string write_new_register(const std::string& path, std::span<const uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return path + " already exists; it is never replaced";
    return path + ": " + std::strerror(errno);
  }
  size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return path + ": " + std::strerror(error);
  }
  return "";
}

}  // namespace tal
