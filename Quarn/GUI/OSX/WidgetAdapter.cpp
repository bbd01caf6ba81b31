#include "Quarn/GUI/OSX/WidgetAdapter.h"

#include <memory>
#include <unordered_map>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/GUI/OSX/ThreadSafeCommandList.h"

namespace Quarn {
namespace GUI {

namespace {

struct CAdapterTable
{
    System::CCriticalSection lock;
    std::unordered_map<void*, CWidgetAdapter*> adapters;
};

CAdapterTable& Table()
{
    static CAdapterTable table;
    return table;
}

System::CThreadSafeCommandList& GetUnloadCommandList()
{
    // Destroyed at unload, before the run-time classes go: every adopted view gets its class back.
    static System::CThreadSafeCommandList list;
    return list;
}

}  // namespace

// The adapter's entry in the unload list: detaches the adapter, then deletes it.
class CWidgetAdapter::CDetachCommand : public Core::ICommand
{
public:
    explicit CDetachCommand(CWidgetAdapter* adapter) : adapter(adapter) {}
    ~CDetachCommand() override
    {
        if (adapter != nullptr)
        {
            adapter->unloadEntry = nullptr;
            delete adapter;
        }
    }
    void Execute() override
    {
        if (adapter != nullptr)
            adapter->Detach();
    }
    CWidgetAdapter* adapter;
};

CWidgetAdapter::CWidgetAdapter(void* view) : unloadEntry(nullptr)
{
    // A view is adopted whole or not at all: one adopted half-way for want of memory would keep
    // the adapter's class, observers or entry in the table after the adapter was gone, and its
    // dealloc would call into the freed adapter.
    std::unique_ptr<CDetachCommand> entry(new CDetachCommand(nullptr));
    try
    {
        Attach(view);
        GetSize();
        GetUnloadCommandList().Add(entry.get());
    }
    catch (...)
    {
        Detach();
        throw;
    }
    entry->adapter = this;
    unloadEntry = entry.release();
}

CWidgetAdapter::~CWidgetAdapter()
{
    if (unloadEntry != nullptr)
    {
        GetUnloadCommandList().Remove(unloadEntry);
        unloadEntry->adapter = nullptr;
        delete unloadEntry;
        unloadEntry = nullptr;
    }
    Detach();
}

void CWidgetAdapter::Attach(void* object)
{
    if (OSXNative::GetWidgetBase(object) != nullptr)
        return;
    id view = OSXGUIUtils::AsNSView(static_cast<id>(object));
    SetNativeView(view);
    if (view != nullptr)
    {
        SetCanTakeFocus(ObjCSend<BOOL>(view, "canBecomeKeyView") != NO);
        Class own = object_getClass(view);
        Class retyped = GetOrCreateNativeClass(own, "GUIWidgetAdapter");
        // A view whose messages could not come here (its dealloc above all) is not adopted.
        if (retyped == nullptr)
        {
            ForgetView();
            return;
        }
        OSXNative::SetClass(view, retyped);
        superclass = own;
        threadInvoker.SetThread(NSThread_currentThread());
    }
    RegisterNativeObservers();
    // Objects that are not views are not entered: a look-up of a null view must find nothing.
    if (view == nullptr)
        return;
    Core::CAutoLock lock(Table().lock);
    Table().adapters[view] = this;
}

void CWidgetAdapter::Detach()
{
    id view = OSXGUIUtils::AsNSView(static_cast<id>(nativeView));
    UnregisterNativeObservers();
    if (view != nullptr && superclass != nullptr)
        OSXNative::SetClass(view, superclass);
    if (view != nullptr)
        RemoveAdapter(view);
    nativeView = nullptr;
}

void CWidgetAdapter::OnNativeDealloc(Private::COSXNativeEvent& event)
{
    id view = OSXGUIUtils::AsNSView(static_cast<id>(nativeView));
    Class own = superclass;
    if (view != nullptr && own != nullptr)
        OSXNative::SetClass(view, own);
    RemoveAdapter(nativeView);
    CWidgetBase::OnNativeDealloc(event);
    nativeView = nullptr;
    delete this;
}

CWidgetAdapter* CWidgetAdapter::FindAdapter(void* view)
{
    Core::CAutoLock lock(Table().lock);
    auto found = Table().adapters.find(view);
    return found != Table().adapters.end() ? found->second : nullptr;
}

void CWidgetAdapter::RemoveAdapter(void* view)
{
    Core::CAutoLock lock(Table().lock);
    Table().adapters.erase(view);
}

int CWidgetAdapter::GetAdapterCount()
{
    Core::CAutoLock lock(Table().lock);
    return static_cast<int>(Table().adapters.size());
}

namespace OSXNative {

IWidget* WidgetFromNativeView(void* view)
{
    if (view == nullptr)
        return nullptr;
    if (IWidget* widget = CWidgetRoot::FromNativeHandle(view))
        return widget;
    return new CWidgetAdapter(view);
}

}  // namespace OSXNative

}  // namespace GUI
}  // namespace Quarn
