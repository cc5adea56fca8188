/* The floor of an import: reads the statement and the register whole and
 * saves the register with a record for each statement line as durably as
 * tal saves it (the new file written and flushed, the old one linked as
 * the backup, the new one renamed into place, the folder flushed). What it
 * costs is the least an import that keeps the register safe can cost.
 * Usage: savefloor STATEMENT REGISTER */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kRecordSize = 69 };

static char* read_whole(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return NULL;
  char* bytes = malloc((size_t)st.st_size + kRecordSize);
  size_t got = 0;
  ssize_t n;
  while ((n = read(fd, bytes + got, (size_t)st.st_size - got)) > 0) got += (size_t)n;
  close(fd);
  *size = got;
  return bytes;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  size_t statement_size, register_size;
  char* statement = read_whole(argv[1], &statement_size);
  char* reg = read_whole(argv[2], &register_size);
  if (statement == NULL || reg == NULL) return 1;
  /* A record a line after the heading. */
  size_t lines = 0;
  for (size_t i = 0; i < statement_size; ++i) lines += statement[i] == '\n';
  if (lines > 0) --lines;
  size_t size = register_size + lines * kRecordSize;
  char* out = malloc(size);
  memcpy(out, reg, register_size);
  for (size_t k = 0; k < lines; ++k) {
    char* r = out + register_size + k * kRecordSize;
    memset(r, '~', kRecordSize - 2);
    r[kRecordSize - 2] = '\r';
    r[kRecordSize - 1] = '\n';
  }
  char temp[4096], backup[4096], folder[4096];
  snprintf(temp, sizeof temp, "%s.new", argv[2]);
  snprintf(backup, sizeof backup, "%sB", argv[2]);
  snprintf(folder, sizeof folder, "%s", argv[2]);
  int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, out, size) != (ssize_t)size || fsync(fd) != 0 || close(fd) != 0) return 1;
  unlink(backup);
  if (link(argv[2], backup) != 0 || rename(temp, argv[2]) != 0) return 1;
  int dir = open(dirname(folder), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  free(out);
  free(reg);
  free(statement);
  return 0;
}
