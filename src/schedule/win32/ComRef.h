#pragma once
// One COM interface pointer, released at the end of its scope.
//
// Threads: the thread that made the object.
struct IUnknown;

namespace hw {

template <class T>
struct ComRef {
  T* p = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  IUnknown** Out() { return reinterpret_cast<IUnknown**>(&p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace hw
