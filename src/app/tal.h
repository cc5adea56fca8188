// The program's state: one object per subsystem, gathered in one object.
// Everything the program keeps lives here; a test creates it afresh.
#pragma once

#include "amounts/amounts.h"
#include "amounts/balances.h"
#include "app/ahead_command.h"
#include "app/import.h"
#include "app/params.h"
#include "app/startup.h"
#include "app/user_files.h"
#include "browser/browser.h"
#include "browser/views.h"
#include "editor/editor.h"
#include "editor/form.h"
#include "pc/machine.h"
#include "print/printer.h"
#include "register/file.h"
#include "register/store.h"
#include "register/undo.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "sound/sound.h"

namespace tal {

struct Tal {
  explicit Tal(pc::Machine& machine) : m(machine) {}
  Tal(const Tal&) = delete;
  Tal& operator=(const Tal&) = delete;

  pc::Machine& m;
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
  delay(t.m, units);
}
inline void sound_pause(Tal& t, uint16_t units) {
  sound_pause(t.m, units);
}
inline void error_tone(Tal& t) {
  error_tone(t.m, param(t, kParamTone));
}
inline void acknowledge_tone(Tal& t) {
  acknowledge_tone(t.m, param(t, kParamTone));
}
inline void not_found_tone(Tal& t) {
  not_found_tone(t.m, param(t, kParamTone));
}
inline void click(Tal& t) {
  click(t.m, param(t, kParamTone));
}

}  // namespace tal
