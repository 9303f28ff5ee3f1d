#!/usr/bin/env bash
# Fails when a file outside the platform adapters (*/win32/) and the windows
# (src/ui/) includes a Windows SDK header.
root="${1:-.}"
cd "$root" || exit 2
bad=$(grep -rlE '#[[:space:]]*include[[:space:]]*[<"](windows|winreg|winbase|winuser|shlobj|shellapi|objbase|winhttp|wininet|sddl|aclapi|taskschd|mstask|wbemidl|iphlpapi|winsock2|powrprof|srrestoreptapi|commctrl|ntstatus|winternl)\.h[>"]' src tests bench 2>/dev/null \
  | grep -vE '(^|/)win32/|^src/ui/' || true)
if [ -n "$bad" ]; then
  echo "Windows headers outside the adapters:"; echo "$bad"; exit 1
fi
echo "Windows headers confined to */win32/ and src/ui/"
