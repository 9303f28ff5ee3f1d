#pragma once
// The reason line of a scan problem, as every front end shows it: the
// "ErrorMessage" text of its reason id (through the scanner's text lookup), one blank, and its comma-separated parameters: filled
// into the "%s" placeholders when there are enough, the surplus joined by
// blanks and appended, or appended as they stand when there are too few
// or no placeholders. Any thread (language lookups are shared).
#include <string>

#include "scanner/ScanTypes.h"

namespace hw {

std::wstring ReasonText(const TResultData& entry);

}  // namespace hw
