#include "registry/RegEditorPort.h"

#include <mutex>

#include "registry/RegPaths.h"

namespace hw {
namespace {
std::mutex gLock;
std::shared_ptr<RegEditorPort> gPort;
}  // namespace

RegEditorPort& RegEditor() {
  std::lock_guard l(gLock);
  if (!gPort) gPort = std::make_shared<FakeRegEditor>();
  return *gPort;
}

void SetRegEditor(std::shared_ptr<RegEditorPort> port) {
  std::lock_guard l(gLock);
  gPort = std::move(port);
}

bool JumpToRegEdit(std::wstring_view fullPath, std::wstring_view valueName) {
  if (RootOfPath(fullPath) == 0) return false;
  return RegEditor().ShowKey(AddLeadingBackslash(fullPath), valueName);
}

}  // namespace hw
