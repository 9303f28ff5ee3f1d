#pragma once
// Puts the real Windows services behind every port: the registry, the
// accounts, the registry editor, the system, HTTP, system messages and the
// debug output. The entry point calls
// it before anything else; Windows tests call it to run on the real thing.
namespace hw {

void InstallWin32Adapters();

}  // namespace hw
