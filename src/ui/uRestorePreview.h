#pragma once
// The question asked before a registration-file backup is put back: the
// counts of what it holds, its keys and values one per line (read-only),
// and Yes / No. Window thread only.
#include <windows.h>

#include "backup/RestoreCentre.h"

namespace hw {

inline constexpr wchar_t kRestorePreviewWindowClass[] = L"TFrmRestorePreview";

// True when the user chose Yes.
bool AskRestorePreview(HWND owner, const std::wstring& question, const TRegFilePreview& preview);

}  // namespace hw
