/*
 * Hosts the system's web browser control in a child window and lets two callbacks rule over where
 * it goes. Create makes the container window, gets the control's IWebBrowser2 and connects a TSink
 * to its events; a failure on the way undoes what was made. From then on the sink asks
 * BeforeNavigate about navigations and hands new windows to NewWindow. Destroy cuts that
 * connection before it lets the control go. The methods that use the page give false or an empty
 * string while there is no browser.
 */
#include "ui/uWebHost.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ocidl.h>
#include <oleidl.h>

namespace hw {

// The event sink the control calls back; it outlives the host when the
// control still holds a reference.
class TWebHost::TSink : public IDispatch {
 public:
  // `browser`: the control's own identity, to tell its navigations from its frames'.
  TSink(TEvents events, IUnknown* browser) : fEvents(std::move(events)), fBrowser(browser) {}
  // Drops the callbacks, which may refer to an owner about to go away. An event that still arrives
  // finds them empty and does nothing.
  void Detach() {
    fEvents = {};
    fBrowser = nullptr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The events interface is a pure dispatch interface: its calls arrive through Invoke, so the
    // IDispatch pointer serves for all three.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&fRefs); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because fRefs is gone after the delete.
    const LONG left = InterlockedDecrement(&fRefs);
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    if (!p) return S_OK;
    // Arguments arrive last first.
    if (id == DISPID_BEFORENAVIGATE2 && p->cArgs == 7) {
      // BeforeNavigate2 declares the browser object first, the address second and Cancel last.
      // Reversed, that puts Cancel at 0, the address at 5 and the object at 6.
      VARIANT_BOOL* cancel = ByRefBool(p->rgvarg[0]);
      const std::wstring url = Text(p->rgvarg[5]);
      const bool topLevel = IsBrowser(p->rgvarg[6]);
      // Cancel is only ever set to true; when the callback answers false, its value stays as it
      // came.
      if (cancel && fEvents.BeforeNavigate && fEvents.BeforeNavigate(url, topLevel)) *cancel = VARIANT_TRUE;
    } else if (id == DISPID_NEWWINDOW3 && p->cArgs == 5) {
      // In NewWindow3 Cancel is the second of five parameters and the address the last, hence 3
      // and 0. Cancelling does not depend on the callback, so the control opens no window of its
      // own even without one.
      VARIANT_BOOL* cancel = ByRefBool(p->rgvarg[3]);
      if (cancel) *cancel = VARIANT_TRUE;
      if (fEvents.NewWindow) fEvents.NewWindow(Text(p->rgvarg[0]));
    }
    return S_OK;
  }

 private:
  // Private, so that the sink can end only through Release and cannot be deleted while the control
  // holds a reference.
  virtual ~TSink() = default;
  // The event's object is the control itself, not one of its frames.
  bool IsBrowser(const VARIANT& v) const {
    if (v.vt != VT_DISPATCH || !v.pdispVal || !fBrowser) return true;   // nothing to tell: treat as the page
    IUnknown* identity = nullptr;
    // COM promises the same IUnknown pointer for an object whichever interface is asked, so only
    // these pointers can be compared; other interface pointers of one object may differ.
    if (FAILED(v.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity)
      return true;
    const bool same = identity == fBrowser;
    identity->Release();
    return same;
  }
  static VARIANT_BOOL* ByRefBool(const VARIANT& v) {
    return v.vt == (VT_BYREF | VT_BOOL) ? v.pboolVal : nullptr;
  }
  static std::wstring Text(const VARIANT& v) {
    // BeforeNavigate2 passes the address as a reference to another VARIANT, NewWindow3 as a plain
    // string. Both are read here, and other types give an empty text.
    const VARIANT* inner = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
    if (inner && inner->vt == VT_BSTR && inner->bstrVal) return std::wstring(inner->bstrVal, SysStringLen(inner->bstrVal));
    return L"";
  }

  // The first reference belongs to the host, which gives it up in Destroy; the connection point
  // takes its own.
  LONG fRefs = 1;
  TEvents fEvents;
  IUnknown* fBrowser;   // not held: the host outlives its use here (Detach)
};

bool TWebHost::Create(HWND parent, TEvents events) {
  // A second call starts afresh, so the old control and its sink are gone before the members are
  // filled again.
  Destroy();
  // The system's control container window class hosts the control; it
  // navigates nowhere until asked, so the first address passes our events too.
  using InitFn = BOOL(WINAPI*)();
  using GetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);
  // The library must stay loaded while the window lives, since the code of the window class is in
  // it.
  HMODULE atl = LoadLibraryW(L"atl.dll");
  if (!atl) return false;
  auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
  auto getControl = reinterpret_cast<GetControlFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
  if (!init || !getControl || !init()) return false;
  // The container reads the window text as the name of the control to create. The 10 by 10 size is
  // provisional until the parent lays it out.
  fWindow = CreateWindowExW(0, L"AtlAxWin", L"Shell.Explorer.2", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10,
                            parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!fWindow) return false;
  IUnknown* control = nullptr;
  if (FAILED(getControl(fWindow, &control)) || !control ||
      FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&fBrowser)))) {
    if (control) control->Release();
    Destroy();
    return false;
  }
  // fBrowser holds its own reference from QueryInterface, so this one is no longer needed.
  control->Release();
  fBrowser->put_Silent(VARIANT_TRUE);   // no script error boxes from the page

  // Without the events the page would be free to go anywhere: no events, no page.
  IConnectionPointContainer* points = nullptr;
  if (SUCCEEDED(fBrowser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
      points) {
    if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &fPoint)) && fPoint) {
      IUnknown* identity = nullptr;
      fBrowser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
      if (identity) identity->Release();   // the pointer only identifies; the host keeps the control
      fSink = new TSink(std::move(events), identity);
      if (FAILED(fPoint->Advise(fSink, &fCookie))) fCookie = 0;
    }
    points->Release();
  }
  // A zero cookie stands for each way the connection can fail: no container, no connection point,
  // or a refused Advise.
  if (!fCookie) {
    Destroy();
    return false;
  }
  return true;
}

bool TWebHost::Navigate(const std::wstring& url) {
  if (!fBrowser) return false;
  // The control expects a BSTR, which carries its length in front; a plain wide string will not
  // do. It remains the caller's and is freed after the call.
  BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  VARIANT empty;
  VariantInit(&empty);
  const HRESULT hr = fBrowser->Navigate(address, &empty, &empty, &empty, &empty);
  SysFreeString(address);
  // Success means that the request was accepted, not that the page has loaded.
  return SUCCEEDED(hr);
}

std::wstring TWebHost::LocationUrl() const {
  if (!fBrowser) return L"";
  BSTR url = nullptr;
  if (FAILED(fBrowser->get_LocationURL(&url)) || !url) return L"";
  std::wstring out(url, SysStringLen(url));
  SysFreeString(url);
  return out;
}

bool TWebHost::ExecScript(const std::wstring& code) {
  if (!fBrowser) return false;
  IDispatch* docDispatch = nullptr;
  // Before a first page is there the control may have no document; the script is then dropped, not
  // kept for later.
  if (FAILED(fBrowser->get_Document(&docDispatch)) || !docDispatch) return false;
  IHTMLDocument2* doc = nullptr;
  IHTMLWindow2* window = nullptr;
  bool ok = false;
  if (SUCCEEDED(docDispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc))) && doc &&
      SUCCEEDED(doc->get_parentWindow(&window)) && window) {
    BSTR source = SysAllocStringLen(code.data(), static_cast<UINT>(code.size()));
    BSTR language = SysAllocString(L"javascript");
    VARIANT result;
    VariantInit(&result);
    // Tells whether the script could be run. A value that it returns is cleared unread.
    ok = SUCCEEDED(window->execScript(source, language, &result));
    VariantClear(&result);
    SysFreeString(language);
    SysFreeString(source);
  }
  // The pointers start as null, so whichever step failed, just the interfaces really obtained are
  // released.
  if (window) window->Release();
  if (doc) doc->Release();
  docDispatch->Release();
  return ok;
}

bool TWebHost::TranslateKey(MSG& msg) {
  if (!fBrowser) return false;
  IOleInPlaceActiveObject* active = nullptr;
  if (FAILED(fBrowser->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) || !active)
    return false;
  // S_OK means that the page used the key, for example Tab to move between its fields. Otherwise
  // the caller handles the message as usual.
  const bool used = active->TranslateAccelerator(&msg) == S_OK;
  active->Release();
  return used;
}

void TWebHost::Destroy() {
  if (fBrowser) fBrowser->Stop();
  // The sink is disconnected and detached before the browser is released, so no callback runs
  // during the rest of the teardown. Create also calls this half-way, hence the test of each
  // pointer.
  if (fPoint) {
    if (fCookie) fPoint->Unadvise(fCookie);
    fPoint->Release();
  }
  if (fSink) {
    fSink->Detach();
    fSink->Release();
  }
  if (fBrowser) fBrowser->Release();
  // The child window may already have gone with its parent, so it is checked first.
  if (fWindow && IsWindow(fWindow)) DestroyWindow(fWindow);
  // With the members reset, a second Destroy finds nothing to do.
  fWindow = nullptr;
  fBrowser = nullptr;
  fPoint = nullptr;
  fSink = nullptr;
  fCookie = 0;
}

}  // namespace hw
