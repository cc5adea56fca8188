#include "app/tal.h"
#include "print/printer.h"

namespace tal {

namespace {

constexpr std::string_view kVoidCheck = "A CHECK WITHOUT AN AMOUNT IS VOID: NOT PRINTED";
constexpr std::string_view kNoCheck = "NO UNPRINTED CHECK TO PRINT";
constexpr std::string_view kVoidsLeft = "VOID CHECKS NOT PRINTED: ";

}  // namespace

void print_current_check(Tal& t) {
  if (is_void_check(current_record(t.store))) {
    refuse_key(t, kVoidCheck);
    return;
  }
  print_check(t);
  redraw_form(t);
  acknowledge_tone(t);  // also after an interruption
}

void note_hand_written(Tal& t) {
  click(t);
  sound_pause(t, 200);
  set_mark(t, 'W');
  redraw_form(t);
  acknowledge_tone(t);
}

// Every unprinted check in register order, as one print job; the first
// interrupted check ends the batch.
void batch_print_checks(Tal& t) {
  StoreState& s = t.store;
  const Position saved_position = s.current;
  s.current = s.first;
  uint16_t count = 0;
  int voids = 0;  // unprinted checks left out for want of an amount
  bool interrupted = false;
  draw_form_box(t);
  {
    PrintJob job(t, "tal batch");
    if (!(record_status(s) & STATUS_EMPTY)) {
      for (;;) {
        if (!(record_status(s) & (STATUS_NOT_CHECK | STATUS_MARKED)) &&
            is_void_check(current_record(s))) {
          ++voids;
        } else if (!(record_status(s) & (STATUS_NOT_CHECK | STATUS_MARKED))) {
          show_record(t);
          interrupted = print_check_in_job(t) == CheckResult::interrupted;
          if (interrupted) break;
          ++count;
        }
        if (record_status(s) & STATUS_LAST) break;
        s.current = static_cast<Position>(s.current + kRecordSize);
      }
    }
  }
  s.current = saved_position;
  const std::string voids_left = std::string(kVoidsLeft) + std::to_string(voids);
  if (count == 0 && interrupted)
    error_tone(t);  // the job's own reason stands on row 23
  else if (count == 0)
    refuse_key(t, voids > 0 ? std::string_view(voids_left) : kNoCheck);
  else if (voids > 0)
    say_until_key(t, voids_left);
}

}  // namespace tal
