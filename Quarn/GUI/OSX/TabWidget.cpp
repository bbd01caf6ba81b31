/*
 * Wraps a native tab view whose selection changes reach the widget through a delegate object of a
 * run-time made class, whose instance variable points at the widget's selection command. The
 * constructor makes the delegate and wires the command to it. CreateNativeView makes the view,
 * installs the delegate and reapplies a stored selection. The tab methods talk to the view
 * directly, while selectedIndex keeps the last index asked for or reported, so a selection made
 * before the view or its pages exist is applied at creation. The destructor detaches the delegate
 * from the view and the command from the delegate before releasing it.
 */
#include "Quarn/GUI/OSX/TabWidget.h"

#include <memory>
#include <string>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

namespace {

const char* const callbackMember = "m_callbackMember";

// Tab view delegate method: reads the command from the delegate's variable, so once the destructor
// has cleared it a late call does nothing; the view's index of the item is passed on, e.g. the
// third page gives 2.
void DidSelect(id self, SEL, id tabView, id item)
{
    void* value = nullptr;
    object_getInstanceVariable(self, callbackMember, &value);
    auto* command = static_cast<Core::TIArgCommand<int>*>(value);
    if (command != nullptr && tabView != nullptr)
        command->Execute(static_cast<int>(ObjCSend<NSInteger>(tabView, "indexOfTabViewItem:", item)));
}

// The tables are static so they are built once; the same name and tables are given on every call.
Class DelegateClass()
{
    static const std::string types = std::string("v") + "@:" + "@" + "@";
    static const OSXNative::CMethodDescription methods[] = {
        {"tabView:didSelectTabViewItem:", reinterpret_cast<IMP>(&DidSelect), types.c_str()}};
    static const OSXNative::CIvarDescription ivars[] = {{callbackMember, "^{TIArgCommand<int>=^^?}"}};
    std::unique_ptr<char[]> name(OSXNative::MakeClassName("CTabWidget_COSXTabWidgetTarget"));
    return OSXNative::GetOrMakeClass(name.get(), "NSObject", methods, 1, ivars, 1);
}

}  // namespace

CTabWidget::CTabWidget()
    : selectedIndex(-1), delegateObject(nullptr), selectionCommand(this, &CTabWidget::OnTabSelected)
{
    // The delegate exists from construction, before any view, so CreateNativeView and
    // RemoveAllTabs can always hand it to the tab view.
    delegateObject = class_createInstance(DelegateClass(), 0);
    object_setInstanceVariable(delegateObject, callbackMember, static_cast<Core::TIArgCommand<int>*>(&selectionCommand));
    CWidget::SetSize(Core::C2DSize(200, 200));
    SetCanTakeFocus(true);
}

CTabWidget::~CTabWidget()
{
    // The tab view may outlive this widget: it must not call the delegate any more.
    ObjCSend(TabView(), "setDelegate:", static_cast<id>(nullptr));
    object_setInstanceVariable(delegateObject, callbackMember, nullptr);
    objc_release(delegateObject);
}

id CTabWidget::TabView()
{
    return OSXNative::IsKindOfClass(static_cast<id>(nativeView), NSTabViewClass());
}

bool CTabWidget::CreateNativeView(IWidget* parent)
{
    const bool created =
        CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSTabViewClass(), "CTabWidget");
    id tabView = TabView();
    if (tabView == nullptr)
        return created;
    ObjCSend(tabView, "setDelegate:", delegateObject);
    // A SelectTab made before the view existed is applied here; an index at or past the page count
    // stays stored but selects nothing.
    if (selectedIndex >= 0 && selectedIndex < ObjCSend<NSInteger>(tabView, "numberOfTabViewItems"))
        ObjCSend(tabView, "selectTabViewItemAtIndex:", NSInteger(selectedIndex));
    return created;
}

void CTabWidget::AddTab(ICreatableWidget& page, const char* label)
{
    id tabView = TabView();
    if (tabView == nullptr)
        return;
    CAutoreleasePool pool;
    id item = ObjCSend<id>(objc_alloc(NSTabViewItemClass()), "initWithIdentifier:", static_cast<id>(nullptr));
    id text = OSXGUIUtils::ToNSString(label);
    ObjCSend(item, "setLabel:", text);
    objc_release(text);
    // A page not yet created is created with this widget as parent, so its view starts as a
    // subview of the tab view and is moved into the item just below.
    if (!page.IsCreated())
        page.Create(this);
    id view = static_cast<id>(page.GetNativeHandle());
    if (view == nullptr)
    {
        objc_release(item);
        return;
    }
    // Retained across removeFromSuperview so the view survives while no superview holds it, until
    // setView: keeps its own reference.
    objc_retain(view);
    ObjCSend(view, "removeFromSuperview");
    ObjCSend(item, "setView:", view);
    objc_release(view);
    ObjCSend(tabView, "addTabViewItem:", item);
    // Only the first page added is selected here; later pages leave the current selection as it
    // is.
    if (ObjCSend<NSInteger>(tabView, "numberOfTabViewItems") == 1)
        ObjCSend(tabView, "selectTabViewItem:", item);
    page.SetPosition(Core::C2DPoint(0, 0));
    objc_release(item);
}

void CTabWidget::SelectTab(int index)
{
    // Stored even when negative or out of range; a negative index stops here and leaves the view's
    // selection unchanged.
    selectedIndex = index;
    if (index < 0)
        return;
    id tabView = TabView();
    if (index < ObjCSend<NSInteger>(tabView, "numberOfTabViewItems"))
        ObjCSend(tabView, "selectTabViewItemAtIndex:", NSInteger(index));
}

int CTabWidget::GetSelectedTab()
{
    id tabView = TabView();
    // With a selected item the stored index is refreshed from the view; with no view or no
    // selection the last stored or reported index is returned, -1 if there never was one.
    if (id item = ObjCSend<id>(tabView, "selectedTabViewItem"))
        selectedIndex = static_cast<int>(ObjCSend<NSInteger>(tabView, "indexOfTabViewItem:", item));
    return selectedIndex;
}

void CTabWidget::RemoveAllTabs()
{
    id tabView = TabView();
    if (tabView == nullptr)
        return;
    // Index 0 is removed until none is left, with the delegate off so no selection the view makes
    // meanwhile reaches OnTabSelected.
    ObjCSend(tabView, "setDelegate:", static_cast<id>(nullptr));
    while (ObjCSend<NSInteger>(tabView, "numberOfTabViewItems") > 0)
        ObjCSend(tabView, "removeTabViewItem:", ObjCSend<id>(tabView, "tabViewItemAtIndex:", NSInteger(0)));
    ObjCSend(tabView, "setDelegate:", delegateObject);
}

void CTabWidget::OnTabSelected(int index)
{
    selectedIndex = index;
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
