#pragma once

#include "Quarn/GUI/OSX/WidgetBase.h"

namespace Quarn {
namespace GUI {

// Something that gives an adopted native object back when the image goes away.
class IObjectAdapter
{
public:
    virtual void Detach() = 0;
    virtual ~IObjectAdapter() {}
};

// Adopts a foreign Cocoa view as a widget: the view is retyped to a run-time subclass of its own
// class whose messages pass through the widget method table, and gets its own class back when
// it is deallocated or the image is unloaded. The adapter lives as long as its view.
class CWidgetAdapter : public CWidgetBase, private virtual IObjectAdapter
{
public:
    explicit CWidgetAdapter(void* view);
    ~CWidgetAdapter() override;

    void ReservedOperation() override {}
    void SetDrawingMode(int) override {}
    void OnNativeDealloc(Private::COSXNativeEvent& event) override;
    void Detach() override;

    static CWidgetAdapter* FindAdapter(void* view);
    static void RemoveAdapter(void* view);
    // The live adapters' count, for checks.
    static int GetAdapterCount();

private:
    class CDetachCommand;

    void Attach(void* object);

    CDetachCommand* unloadEntry;  // owned by the unload list while it is there
};

namespace OSXNative {

// The framework widget of a view; a foreign view is adopted (the adapter belongs to the view).
// Null for null.
IWidget* WidgetFromNativeView(void* view);

}  // namespace OSXNative

}  // namespace GUI
}  // namespace Quarn
