#pragma once
// The system registry editor's command lines for a whole-file job:
// "<Windows folder>\regedit.exe" by its full path (a bare name would be
// looked for in the program's and the current folder first), the option
// ("/e" export, "/s" silent import) and the quoted file.
// Thread use: any thread.
#include <string>
#include <string_view>

namespace hw {

// Empty when the file or the Windows folder cannot be quoted safely (a
// double quote or a line break in it) or either is empty.
std::wstring RegEditFileCommand(std::wstring_view option, std::wstring_view file);

}  // namespace hw
