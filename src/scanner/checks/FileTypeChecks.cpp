// File type, association, MIME, shell verb and context menu checks.
#include "scanner/checks/Checks.h"

namespace hw {

// Placeholders: report nothing until the checks are written.
void CheckFileTypes(TRegScanner&) {}
void CheckFileExts(TRegScanner&, const TScanHive&) {}
void CheckApplications(TRegScanner&) {}
void CheckContextMenu(TRegScanner&, std::wstring_view) {}

}  // namespace hw
