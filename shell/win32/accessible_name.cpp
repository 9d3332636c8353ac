/*
 * Gives a control a fixed accessible name by subclassing it and answering its accessibility
 * requests with a wrapper around the system's object. SetAccessibleName puts the name on the heap
 * and hands its address to the subclass as reference data. When WM_GETOBJECT asks for the client
 * object, NamedControlProc builds a new NamedAccessible, which copies the name, answers with it
 * for the control and forwards other queries to the system's object. The heap string lives until
 * WM_NCDESTROY, while a wrapper lives as long as someone holds a reference to it.
 */
#include "accessible_name.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <memory>

namespace varnholm::win32 {
namespace {

// Together with the procedure's address this identifies the subclass, so setting and removing it
// must use the same value.
constexpr UINT_PTR kSubclassId = 1;

// The system's accessible object for the control, passed through whole but
// for the control's own name. The name of a child element (there are none
// in a field) stays the system's.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the reference to `standard`.
    NamedAccessible(IAccessible* standard, const std::wstring& name) : standard_(standard), name_(name) {}
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three. Forwarding IAccessible instead would hand the caller the system's object, with
        // the system's name.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // IEnumVARIANT, IOleWindow and the like: the system's answers hold.
        return standard_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local because the members are gone after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (name == nullptr) return E_POINTER;
        // Only VT_I4 with CHILDID_SELF, which is 0, means the control itself; a VT_I4 child of 1,
        // say, goes to the system's object.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accName(child, name);
        *name = ::SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* dispatchIds) override
    {
        return standard_->GetIDsOfNames(id, names, count, locale, dispatchIds);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override
    {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, argumentError);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return standard_->accDoDefaultAction(child);
    }
    // The name is the program's, not the reader's to change.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that outside code has to go through Release; it gives back the reference the
    // constructor took over.
    ~NamedAccessible() { standard_->Release(); }

    IAccessible* standard_;
    // A copy, since a client may still hold this object after WM_NCDESTROY has deleted the
    // subclass's string.
    std::wstring name_;
    // Starts at 1 for the creator, which must call Release once when it is done. Atomic, so that
    // of several threads releasing at once just one sees 0.
    std::atomic<ULONG> references_{1};
};

LRESULT CALLBACK NamedControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    const auto* name = reinterpret_cast<const std::wstring*>(data);
    switch (message) {
    case WM_GETOBJECT:
        // The object id arrives in the low 32 bits, sign-extended or not.
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
            IAccessible* standard = nullptr;
            // If no standard object can be had, the message goes on to DefSubclassProc and the
            // control answers as it would without the subclass.
            if (SUCCEEDED(::CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&standard)))) {
                auto* named = new (std::nothrow) NamedAccessible(standard, *name);
                if (named == nullptr) {
                    // No wrapper took over the reference, so it is given back here.
                    standard->Release();
                    break;
                }
                const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, named);
                // LresultFromObject takes its own reference for the client, so the creator's is
                // dropped only now. If that call failed, the count goes from 1 to 0 here, which
                // deletes the wrapper and releases the system's object.
                named->Release();
                return result;
            }
        }
        break;
    // The last message a window gets, so the name is not needed after this. The message itself
    // still goes on to DefSubclassProc below.
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(control, NamedControlProc, kSubclassId);
        delete name;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

bool SetAccessibleName(HWND control, std::wstring name)
{
    auto owned = std::make_unique<std::wstring>(std::move(name));
    // The subclass keeps the raw address, so ownership stays here until the call succeeds; on
    // failure the unique_ptr frees the string. The call must come from the thread that owns the
    // control.
    if (!::SetWindowSubclass(control, NamedControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(owned.get()))) {
        return false;
    }
    owned.release();  // the subclass deletes it when the control goes
    return true;
}

}  // namespace varnholm::win32
