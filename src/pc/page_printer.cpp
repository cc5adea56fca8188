// Placeholder until the page printer is written.
#include "pc/printer_device.h"

namespace tal::pc {

std::unique_ptr<PrinterDevice> make_page_printer(std::string_view) { return nullptr; }

}  // namespace tal::pc
