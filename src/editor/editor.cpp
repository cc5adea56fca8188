#include "editor/editor.h"

#include "app/tal.h"

namespace tal {

void edit_record(Tal&) {}

}  // namespace tal
