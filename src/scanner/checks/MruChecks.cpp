// History and MRU list checks.
#include "scanner/checks/Checks.h"

namespace hw {

// Placeholders: report nothing until the checks are written.
void CheckMruLists(TRegScanner&, const TScanHive&) {}
void CheckTypedUrls(TRegScanner&, const TScanHive&) {}

}  // namespace hw
