#pragma once
// Drives the system registry editor's window (RegEdit_RegEdit) to a key.
#include "registry/RegEditorPort.h"

namespace hw {

class Win32RegEditor : public RegEditorPort {
 public:
  bool ShowKey(std::wstring_view keyPath, std::wstring_view valueName) override;
};

}  // namespace hw
