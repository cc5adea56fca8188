// The check register file: the name and its year, loading into the record
// area, and saving through a temporary file with the previous version kept
// as the backup (the name with "B" appended). The file is held open and
// locked for the whole run, so that a second program on it is refused.
#pragma once

#include <string>
#include <string_view>

namespace tal {

struct Tal;

struct RegisterFileState {
  int fd = -1;           // the register file, open and locked for the run
  std::string path;      // the file saved: the name as typed, symbolic links resolved
  bool created = false;  // created empty at start-up after the create question
  bool saved = false;    // the save at exit has put the new contents in place
};

// Checks the gathered name (its last path component) and sets the year text.
bool check_file_name(Tal& t);
// Opens, locks and reads the register into the record area; false after a
// message (the create question declined, a file that cannot be used).
bool load_register_file(Tal& t);
// Opens the register read-only, without the lock and without the create
// question, and reads it into the record area; false after a message.
bool read_register_file(Tal& t);
// Turns every empty position of the register records into "~".
void encode_empty_positions(Tal& t);
// Writes the register back; false when it could not be put in place, after
// writing it to a rescue file. The messages wait in the deferred errors.
bool save_register_file(Tal& t);
// Closes the register file and gives up the lock; an empty file created at
// start-up that was never saved is removed again.
void release_register_file(Tal& t);

std::string backup_name(std::string_view name);

}  // namespace tal
