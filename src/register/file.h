// The check register file: the name and its year, loading into the record
// area, and saving through a temporary file with the previous version kept
// as the backup (the name with "B" appended) and a complete register under
// the name at every instant. The file is held open and
// locked for the whole run, so that a second program on it is refused.
//
// Model tier: it takes its own state, the record area and the machine's file
// service, and returns its failures as the message to show (empty when
// none); the start-up shows them, asks the create question and clicks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/files.h"

namespace tal {

struct StoreState;

struct RegisterFileState {
  std::string gathered_name;  // upper case, blanks removed: shown and printed
  std::string file_name;      // as typed, blanks removed: opened and saved
  std::string year_text = "1989";
  pc::FileHandle fd = -1;  // the register file, open and locked for the run
  std::string path;        // the file saved: the name as typed, symbolic links resolved
  bool created = false;    // created empty at start-up after the create question
  bool saved = false;      // the save at exit has put the new contents in place
  // The file as loaded (or as last saved): a save finds a change by another
  // program against it.
  std::optional<pc::FileInfo> loaded;
  // The file's bytes as read at start-up (or as last saved): a save of the
  // same bytes to an unchanged file writes nothing.
  std::optional<std::string> as_read;
};

// Sets the file name as typed without its blanks, and its upper-case form.
void gather_file_name(RegisterFileState& f, std::string_view file_part);
// Checks the gathered name (its last path component) and sets the year
// text; the message when the name cannot be a register's.
std::string check_file_name(RegisterFileState& f);

// What start-up finds under the file name.
enum class RegisterProbe {
  opened,   // open and locked
  missing,  // no file, in a folder that is there: the create question
  refused,  // a message tells why
};
// Opens and locks the register file for reading and writing. A name that
// is not there is refused, not missing, when it is a dangling symbolic link
// or when a backup or an interrupted save's temporary file shows that the
// register went missing: the message names the file to recover from.
RegisterProbe probe_register_file(pc::Files& files, RegisterFileState& f, std::string& message);
// Creates the register file empty, the owner's only (mode 600), or opens
// the one another program made meanwhile, and locks it; the message when
// that fails.
std::string create_register_file(pc::Files& files, RegisterFileState& f);
// Reads the open register file into the record area; the message when it
// cannot (the file is then released).
std::string read_register_records(pc::Files& files, RegisterFileState& f, StoreState& s);
// The records a register file's bytes hold, as the register is read: the
// data end at the first Ctrl-Z; records of 67 characters and CR LF, or
// lines of 67 characters ending in LF alone; a short last record completed
// with empty positions; "~" as the empty position. The message when the
// bytes are no register of at most `capacity` records, else empty.
std::string register_records_of(std::string_view bytes, size_t capacity,
                                std::vector<uint8_t>& records);
// Opens the register read-only, without the lock and without the create
// question, and reads it into the record area; the message when it cannot.
std::string read_register_file(pc::Files& files, RegisterFileState& f, StoreState& s);
// Turns every empty position of the register records into "~".
void encode_empty_positions(StoreState& s);
// Writes the register back, unless the bytes to save are the file's bytes as
// read and the file is unchanged on disk: then nothing is written, the
// backup and the folder included. False when it could not be put in place, after
// writing it to a rescue file: in the register's folder, else in the first
// of `rescue_folders` that takes it. The reasons to tell after the full
// screen are added to `errors`; among them, when another program changed
// the file since it was loaded, the name its version is kept under.
bool save_register_file(pc::Files& files, RegisterFileState& f, StoreState& s,
                        std::vector<std::string>& errors,
                        const std::vector<std::string>& rescue_folders);
// Closes the register file and gives up the lock; an empty file created at
// start-up that was never saved is removed again.
void release_register_file(pc::Files& files, RegisterFileState& f);

std::string backup_name(std::string_view name);
// The temporary files that interrupted saves of the register at `path`
// left in its folder, sorted.
std::vector<std::string> interrupted_save_files(pc::Files& files, const std::string& path);

}  // namespace tal
