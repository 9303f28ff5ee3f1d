#pragma once
// The cleaner page's schedule panel without its window: the run type, the
// day list with check marks (it always keeps one day), the time, the switch
// and the next-run text, over the scheduled-task functions.
// Threads: window thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "schedule/ScheduledTask.h"

namespace hw {

// The day list of a run type: Sunday to Saturday (Sunday ticked) for
// weekly, 1 to 30 (today's day ticked, 30 on the 31st) for monthly, empty
// for the others.
struct TDayList {
  std::vector<std::wstring> Captions;
  std::vector<bool> Ticked;
};
TDayList DayListFor(TRunType type, int dayOfMonth);
// Toggles a day's mark; when none is left ticked, the first is ticked again.
void ToggleDay(TDayList& list, std::size_t index);
// The ticked captions joined by ",".
std::wstring DaysText(const TDayList& list);
// Bit i for the i-th listed day.
std::uint32_t DaysBits(const TDayList& list);

struct TSchedulePanelState {
  bool On = false;
  bool SelectorsVisible = true;   // run type, days and time
  bool DaysVisible = true, TimeVisible = true;
  TRunType RunType = rtWeekly;
  TDayList Days;
  int Hour = 0, Minute = 0;
  std::wstring NextRun;           // "The next time:" and the run, while a task exists
};

class TSchedulePanel {
 public:
  TSchedulePanel(int hour, int minute, int dayOfMonth);
  void SetRunType(TRunType type);
  void ToggleDay(std::size_t index) { hw::ToggleDay(fState.Days, index); }
  void SetTime(int hour, int minute) { fState.Hour = hour, fState.Minute = minute; }
  // The switch was turned: registers or deletes the task, then reads it
  // back. False when registering failed (the page shows kTextCannotCreateTask).
  bool Switch(bool on, const std::wstring& programPath);
  // Whether a task exists, and its next run.
  void Read();
  const TSchedulePanelState& State() const { return fState; }
  TSchedule Schedule() const;

 private:
  TSchedulePanelState fState;
  int fDayOfMonth;
};

}  // namespace hw
