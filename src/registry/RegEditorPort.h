#pragma once
// The system registry editor's window, driven to show a key: find or start
// the editor, collapse its tree, type the path into it and select a value.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class RegEditorPort {
 public:
  virtual ~RegEditorPort() = default;
  // `keyPath` is the full path with a leading backslash ("\HKEY_CURRENT_USER\Software").
  // False when no editor window appears.
  virtual bool ShowKey(std::wstring_view keyPath, std::wstring_view valueName) = 0;
};

RegEditorPort& RegEditor();
void SetRegEditor(std::shared_ptr<RegEditorPort> port);

// Shows the editor at a key with a value selected; false when the path does
// not open or the editor cannot be found.
bool JumpToRegEdit(std::wstring_view fullPath, std::wstring_view valueName);

class FakeRegEditor : public RegEditorPort {
 public:
  bool editorAvailable = true;
  std::vector<std::pair<std::wstring, std::wstring>> shown;
  bool ShowKey(std::wstring_view keyPath, std::wstring_view valueName) override {
    if (!editorAvailable) return false;
    shown.emplace_back(keyPath, valueName);
    return true;
  }
};

}  // namespace hw
