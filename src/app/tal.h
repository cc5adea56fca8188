// The program's state: one object per subsystem, gathered in one object.
// Everything the program keeps lives here; a test creates it afresh.
#pragma once

#include "amounts/amounts.h"
#include "amounts/balances.h"
#include "app/ahead_command.h"
#include "app/import.h"
#include "app/params.h"
#include "app/report_command.h"
#include "app/startup.h"
#include "app/statements.h"
#include "app/user_files.h"
#include "browser/browser.h"
#include "browser/views.h"
#include "editor/editor.h"
#include "editor/form.h"
#include "import/memory.h"
#include "pc/machine.h"
#include "print/printer.h"
#include "register/file.h"
#include "register/store.h"
#include "register/undo.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "sound/sound.h"

namespace tal {

// The machine's speaker and clock as the sound room asks for them.
class MachineSound final : public SoundPorts {
 public:
  explicit MachineSound(pc::Machine& m) : m_(m) {}
  void port_out(uint16_t port, uint8_t value) override { m_.port_out(port, value); }
  uint8_t port_in(uint16_t port) override { return m_.port_in(port); }
  void speaker_hold(uint32_t units) override { m_.speaker_hold(units); }
  void sleep_units(uint32_t units) override { m_.sleep_units(units); }

 private:
  pc::Machine& m_;
};

struct Tal {
  explicit Tal(pc::Machine& machine) : m(machine), speaker(machine) {}
  Tal(const Tal&) = delete;
  Tal& operator=(const Tal&) = delete;

  pc::Machine& m;
  MachineSound speaker;  // the machine's, for the sound room
  ParamsState params;
  AppState app;
  StoreState store;
  RegisterFileState file;
  ScreenState screen;
  KeysState keys;
  BrowserState browser;
  FormState form;
  EditorState editor;
  AmountsState amounts;
  CategoryState categories;
  PrintState print;
  SoundState sound;
  UndoState undo;
  BalancesState balances;
  ImportState import;
  StatementMemoryState statements;
  UserFilesState user_files;
  AheadState ahead;
};

inline uint8_t param(const Tal& t, Param p) {
  return t.params.working[p];
}
inline int8_t param_signed(const Tal& t, Param p) {
  return static_cast<int8_t>(t.params.working[p]);
}
// A 16-bit parameter, low byte first.
inline uint16_t param_word(const Tal& t, Param p) {
  return static_cast<uint16_t>(t.params.working[p] | t.params.working[p + 1] << 8);
}

// The program tier's short forms of model routines it calls all over: each
// hands the room its own state, the machine and the parameter values it
// needs.
inline bool set_up_record_area(Tal& t) {
  return set_up_record_area(t.store, param_word(t, kParamCapacity));
}
inline void calibrate_delay(Tal& t) {
  calibrate_delay(t.sound);
}
inline void delay(Tal& t, uint16_t units) {
  delay(t.speaker, units);
}
inline void sound_pause(Tal& t, uint16_t units) {
  sound_pause(t.speaker, units);
}
inline void error_tone(Tal& t) {
  error_tone(t.speaker, param(t, kParamTone));
}
inline void acknowledge_tone(Tal& t) {
  acknowledge_tone(t.speaker, param(t, kParamTone));
}
inline void not_found_tone(Tal& t) {
  not_found_tone(t.speaker, param(t, kParamTone));
}
inline void click(Tal& t) {
  click(t.speaker, param(t, kParamTone));
}

}  // namespace tal
