#pragma once

#include <memory>

#include "Quarn/Controls/NativeStringControls.h"
#include "Quarn/DataModel/StringControl.h"
#include "Quarn/Graphics/TextDrawer.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

class CGUISysStringFineEditDialog;

// Shows a string's text.
class CGUIStringViewer : public GUI::CLightWidget
{
public:
    // The string is not owned; the viewer's Connect moves the widget to another one.
    CGUIStringViewer(IViewedString& string, bool transparent);
    ~CGUIStringViewer() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &drawer; }
    Controls::CStringViewer& GetViewer() { return viewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return drawer; }

private:
    Controls::CStringViewer viewer;
    Graphics::CTextDrawer drawer;
};

// Shows a string's text; a click (or a double click) opens the string's fine-edit panel under
// the mouse, a right-button press resets the string to its default text.
class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
    CGUIStringEditableViewer(IEditedString& string, bool transparent);
    ~CGUIStringEditableViewer() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &drawer; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseEvents; }
    Controls::CStringControl& GetControl() { return control; }
    Graphics::CTextDrawer& GetTextDrawer() { return drawer; }
    // True: a single click opens the panel; false: a double click does.
    void SetEditOnSingleClick(bool value) { mouseEvents.editOnSingleClick = value; }
    CGUISysStringFineEditDialog* GetDialog() { return mouseEvents.dialog.get(); }

    class CMouseEvents : public GUI::CMouseTarget
    {
    public:
        CMouseEvents(CGUIStringEditableViewer& widget, GUI::IMouseTarget* next);
        ~CMouseEvents() override;

        void OnLeftClick(const GUI::IMouseEvent& event) override;
        void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
        void OnRightButtonDown(const GUI::IMouseEvent& event) override;

        CGUIStringEditableViewer& widget;
        std::unique_ptr<CGUISysStringFineEditDialog> dialog;
        bool editOnSingleClick;
    };

private:
    Controls::CStringControl control;
    Graphics::CTextDrawer drawer;
    CMouseEvents mouseEvents;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
