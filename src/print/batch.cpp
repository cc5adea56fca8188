#include "app/tal.h"
#include "print/printer.h"

namespace tal {

void print_current_check(Tal& t) {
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
  const uint16_t saved_position = s.current;
  s.current = s.first;
  uint16_t count = 0;
  draw_form_box(t);
  {
    PrintJob job(t, "tal batch");
    if (!(record_status(s) & STATUS_EMPTY)) {
      for (;;) {
        if (!(record_status(s) & (STATUS_NOT_CHECK | STATUS_MARKED))) {
          show_record(t);
          if (print_check_in_job(t) == CheckResult::interrupted) break;
          ++count;
        }
        if (record_status(s) & STATUS_LAST) break;
        s.current = static_cast<uint16_t>(s.current + kRecordSize);
      }
    }
  }
  s.current = saved_position;
  if (count == 0) error_tone(t);
}

}  // namespace tal
