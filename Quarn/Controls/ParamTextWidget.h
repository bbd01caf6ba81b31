#pragma once

#include <memory>

#include "Quarn/Controls/NativeParamControls.h"
#include "Quarn/Controls/ParamKnobControls.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/DataModel/ParamTextViewer.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/TextDrawer.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Shows a parameter's value as text, in the system's text colours.
class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
    // The parameter is not owned; the viewer's Connect moves the widget to another one.
    explicit CGUIParamTextWidget(IViewedParam& param);
    ~CGUIParamTextWidget() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &drawer; }
    Controls::CParamTextViewer& GetViewer() { return viewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return drawer; }

private:
    Controls::CParamTextViewer viewer;
    Graphics::CTextDrawer drawer;
};

// A parameter's text drawn in one colour per look of its widget (0 disabled, 1 normal, 2
// focused, 3 mouse over, 4 pushed); the drawer and its text keep one size.
class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum
    {
        eLookCount = 5
    };

    // The text and the look are not owned and must outlive the drawer.
    CTextControlGraphics(Core::TIConstValue<const char*>& text,
                         const Core::TIConstValue<PushableWidget::EStateValue>& look);
    ~CTextControlGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return textDrawer.IsTransparent(); }
    // Sizes the text drawer and the drawer alike; negative dimensions become 0.
    void SetSize(const Core::C2DSize& size) override;

    void SetTextColor(int look, const Graphics::CColor& color);
    Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    // The text drawer always repaints whole, and it has the drawer's size.
    void OnTextRedraw(const Core::C2DRectangle&) { NotifyRedraw(); }
    void OnLookChanged();
    void OnTextSize() { SetSize(textDrawer.GetSize()); }

    Graphics::CTextDrawer textDrawer;
    Graphics::CColor colors[eLookCount];
    Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> redrawForwarder;
    Core::TCommand<CTextControlGraphics> lookListener;
    Core::TCommand<CTextControlGraphics> sizeListener;
    const Core::TIConstValue<PushableWidget::EStateValue>* look;
};

// Shows a parameter's text and edits it with the knob's rules (drag, wheel, keys, fine mode,
// reset, the fine-edit panel); the colour follows the widget's look.
class CGUIParamTextControl : public GUI::CLightWidget
{
public:
    // The parameter is not owned; the control's and viewer's Connect move the widget.
    CGUIParamTextControl(IEditedParam& param, bool transparent);
    ~CGUIParamTextControl() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }

    void SetPixelRange(int pixels);
    void SetHorizontal(bool value) { mouseControl.SetHorizontal(value); }
    float GetPixelRange() const { return mouseControl.GetPixelRange(); }
    bool IsHorizontal() const { return mouseControl.IsHorizontal(); }
    Controls::CParamControl& GetControl() { return control; }
    Controls::CParamTextViewer& GetViewer() { return viewer; }
    CTextControlGraphics& GetTextControlGraphics() { return graphics; }
    CPushableWidgetState& GetLook() { return look; }
    CParamKnobMouseControl& GetMouseControl() { return mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl control;
    Controls::CParamTextViewer viewer;
    CPushableWidgetState look;
    CTextControlGraphics graphics;
    CParamKnobMouseControl mouseControl;
    CParamKnobKeyboardControl keyboardControl;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
