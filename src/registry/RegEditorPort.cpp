/*
 * Keeps the editor port in a replaceable slot and asks it to show a key only when the path's root
 * can be resolved.
 */
#include "registry/RegEditorPort.h"

#include "registry/RegPaths.h"
#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<RegEditorPort, FakeRegEditor> gSlot;
}

RegEditorPort& RegEditor() { return gSlot.Get(); }
void SetRegEditor(std::shared_ptr<RegEditorPort> port) { gSlot.Set(std::move(port)); }

bool JumpToRegEdit(std::wstring_view fullPath, std::wstring_view valueName) {
  if (RootOfPath(fullPath) == 0) return false;
  return RegEditor().ShowKey(AddLeadingBackslash(fullPath), valueName);
}

}  // namespace hw
