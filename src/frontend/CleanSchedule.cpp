/*
 * Keeps the schedule panel's state and turns it into a scheduled task. The run type decides the
 * day list and which selectors show, the ticks become a bit mask, and Switch hands the result to
 * the task functions. Read then takes the on/off state from the task itself, not from what was
 * requested.
 */
#include "frontend/CleanSchedule.h"

#include "shell/Language.h"

namespace hw {
namespace {

// The order fixes the bit numbers of DaysBits: Sunday is bit 0, Saturday bit 6.
constexpr TText kWeekdays[] = {
    {L"Message", L"Sunday", L"Sunday"},       {L"Message", L"Monday", L"Monday"},
    {L"Message", L"Tuesday", L"Tuesday"},     {L"Message", L"Wednesday", L"Wednesday"},
    {L"Message", L"Thursday", L"Thursday"},   {L"Message", L"Friday", L"Friday"},
    {L"Message", L"Saturday", L"Saturday"},
};
// Day 31 is not offered: it would skip every shorter month.
constexpr int kMonthDays = 30;

}  // namespace

TDayList DayListFor(TRunType type, int dayOfMonth) {
  TDayList list;
  if (type == rtWeekly) {
    for (const TText& t : kWeekdays) list.Captions.push_back(Translate(t));
    list.Ticked.assign(7, false);
    list.Ticked[0] = true;
  } else if (type == rtMonthly) {
    for (int d = 1; d <= kMonthDays; ++d) list.Captions.push_back(std::to_wstring(d));
    list.Ticked.assign(kMonthDays, false);
    // Clamped to 1..30 so that the index below stays in the list: 31 ticks entry 29, the caption
    // "30".
    const int today = dayOfMonth < 1 ? 1 : dayOfMonth > kMonthDays ? kMonthDays : dayOfMonth;
    list.Ticked[static_cast<std::size_t>(today - 1)] = true;
  }
  return list;
}

void ToggleDay(TDayList& list, std::size_t index) {
  // This also returns for the empty lists of other run types, so Ticked[0] exists further down.
  if (index >= list.Ticked.size()) return;
  list.Ticked[index] = !list.Ticked[index];
  for (bool t : list.Ticked)
    if (t) return;
  list.Ticked[0] = true;
}

std::wstring DaysText(const TDayList& list) {
  std::wstring text;
  for (std::size_t i = 0; i < list.Ticked.size(); ++i)
    if (list.Ticked[i]) text += (text.empty() ? L"" : L",") + list.Captions[i];
  return text;
}

std::uint32_t DaysBits(const TDayList& list) {
  std::uint32_t bits = 0;
  // The limit of 32 keeps the shift within the mask's width; day 30 of a month is bit 29.
  for (std::size_t i = 0; i < list.Ticked.size() && i < 32; ++i)
    if (list.Ticked[i]) bits |= 1u << i;
  return bits;
}

TSchedulePanel::TSchedulePanel(int hour, int minute, int dayOfMonth) : fDayOfMonth(dayOfMonth) {
  fState.Hour = hour;
  fState.Minute = minute;
  SetRunType(rtWeekly);
}

void TSchedulePanel::SetRunType(TRunType type) {
  fState.RunType = type;
  // The list is built anew, so ticks set earlier are lost even when the same type is chosen again.
  fState.Days = DayListFor(type, fDayOfMonth);
  fState.DaysVisible = type == rtWeekly || type == rtMonthly;
  fState.TimeVisible = type != rtIdle && type != rtLogin;
}

TSchedule TSchedulePanel::Schedule() const {
  TSchedule s;
  s.runType = fState.RunType;
  s.days = DaysBits(fState.Days);
  s.hour = fState.Hour;
  s.minute = fState.Minute;
  return s;
}

bool TSchedulePanel::Switch(bool on, const std::wstring& programPath) {
  bool ok = true;
  if (on && fState.DaysVisible && DaysText(fState.Days).empty()) {
    // Nothing to run on: the switch goes back off.
  } else {
    // The call runs in both directions, but its failure counts only when switching on; a failed
    // delete still answers true.
    ok = SwitchSchedule(on, Schedule(), programPath) || !on;
  }
  // Reading back on both paths puts the switch in its real position: if no task came into being,
  // On is false and the selectors stay visible.
  Read();
  return ok;
}

void TSchedulePanel::Read() {
  fState.On = ScheduleExists();
  fState.SelectorsVisible = !fState.On;
  fState.NextRun = fState.On ? Translate(kTextScheduleNextTime) + L" " + NextRunText() : std::wstring();
}

}  // namespace hw
