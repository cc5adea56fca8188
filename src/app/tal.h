// The program's state: one object per subsystem, gathered in one object.
// Everything the program keeps lives here; a test creates it afresh.
#pragma once

#include "amounts/amounts.h"
#include "app/params.h"
#include "app/startup.h"
#include "browser/browser.h"
#include "editor/editor.h"
#include "editor/form.h"
#include "pc/machine.h"
#include "print/printer.h"
#include "register/file.h"
#include "register/store.h"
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
};

inline uint8_t param(const Tal& t, Param p) {
  return t.params.working[p];
}
inline int8_t param_signed(const Tal& t, Param p) {
  return static_cast<int8_t>(t.params.working[p]);
}

}  // namespace tal
