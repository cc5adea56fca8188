// The printers that pass each byte on as it comes (a file, a character
// device, a command per job): the pieces worth testing alone.
#pragma once

#include <cstdint>

namespace tal::pc {

// The printer BIOS status bits (selected 10h, not busy 80h, out of paper
// 20h, I/O error 08h) of a status byte of the Linux printer driver
// (LPGETSTATUS: the port's status lines). `gives_busy` is false for USB
// printers, whose status has no busy line; they count as not busy.
uint8_t bios_status_from_lp(int lp_status, bool gives_busy);

}  // namespace tal::pc
