#include "Quarn/Controls/ParamTextWidget.h"

#include "Quarn/Controls/FineEditDialogs.h"
#include "Quarn/GUI/OSX/OSXNative.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUIParamTextWidget::CGUIParamTextWidget(IViewedParam& param) : viewer(param), drawer(viewer)
{
    drawer.SetBackgroundColor(GUI::OSXGUIUtils::GetSystemColor(2));
    drawer.SetTextColor(GUI::OSXGUIUtils::GetSystemColor(0));
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    DisconnectGraphics();
}

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<const char*>& text, Core::TIConstValue<int>& lookValue)
    : textDrawer(text), redrawForwarder(this, &CTextControlGraphics::OnTextRedraw),
      lookListener(this, &CTextControlGraphics::OnLookChanged), sizeListener(this, &CTextControlGraphics::OnTextSize),
      look(&lookValue)
{
    textDrawer.GetRedrawEvent().AddListener(redrawForwarder);
    textDrawer.GetSizeChangedEvent().AddListener(sizeListener);
    look->GetValueChangedEvent().AddListener(lookListener);
    SetSize(textDrawer.GetSize());
    OnLookChanged();
}

CTextControlGraphics::~CTextControlGraphics()
{
    textDrawer.GetRedrawEvent().RemoveListener(&redrawForwarder);
    textDrawer.GetSizeChangedEvent().RemoveListener(&sizeListener);
    look->GetValueChangedEvent().RemoveListener(&lookListener);
}

void CTextControlGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region)
{
    textDrawer.Draw(surface, region);
}

void CTextControlGraphics::SetSize(const Core::C2DSize& requested)
{
    const Core::C2DSize size(requested.width < 0 ? 0 : requested.width, requested.height < 0 ? 0 : requested.height);
    // Each side takes the other's size once; the second comparison ends the exchange.
    if (!(size == textDrawer.GetSize()))
        textDrawer.SetSize(size);
    if (!(size == GetSize()))
        C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::SetTextColor(int index, const Graphics::CColor& color)
{
    if (index < 0 || index >= eLookCount || colors[index] == color)
        return;
    colors[index] = color;
    OnLookChanged();
}

void CTextControlGraphics::OnLookChanged()
{
    const int index = look->GetValue();
    if (index >= 0 && index < eLookCount)
        textDrawer.SetTextColor(colors[index]);
}

CParamFineEditOpener::CParamFineEditOpener(GUI::ILightWidget& openerWidget, Controls::IParamControl& paramControl,
                                           GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), widget(openerWidget), control(paramControl)
{}

CParamFineEditOpener::~CParamFineEditOpener() {}

void CParamFineEditOpener::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    OpenParamFineEditDialog(dialog, control, widget, event.GetPosition());
    CMouseTarget::OnLeftDoubleClick(event);
}

namespace {

bool IsEditKey(const GUI::IKeyEvent& event)
{
    return event.GetKeyCode() == 0 && (event.GetCharacter() == 'e' || event.GetCharacter() == 'E');
}

}  // namespace

void CParamFineEditOpener::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (IsEditKey(event))
    {
        // The key opens the panel at the widget's top-left corner.
        OpenParamFineEditDialog(dialog, control, widget, Core::C2DPoint(0, 0));
        return;
    }
    CKeyboardTarget::OnKeyDown(event);
}

bool CParamFineEditOpener::WantsKey(const GUI::IKeyEvent& event)
{
    return IsEditKey(event) || CKeyboardTarget::WantsKey(event);
}

CGUIParamTextControl::CGUIParamTextControl(IEditedParam& param, bool transparent)
    : control(param), viewer(param), look(1), stateListener(this, &CGUIParamTextControl::UpdateLook),
      graphics(viewer, look),
      opener(*this, control, CLightWidget::GetOwnMouseTarget(), CLightWidget::GetOwnKeyboardTarget()),
      pixelRange(60.0f), horizontal(false)
{
    GetStateValue().GetValueChangedEvent().AddListener(stateListener);
    UpdateLook();
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Graphics::CTextDrawer& text = graphics.GetTextDrawer();
    text.SetTransparent(transparent);
    text.SetBackgroundColor(GUI::OSXGUIUtils::GetSystemColor(2));
    text.SetTextColor(GUI::OSXGUIUtils::GetSystemColor(0));
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
    GetStateValue().GetValueChangedEvent().RemoveListener(&stateListener);
}

void CGUIParamTextControl::UpdateLook()
{
    // The widget's own states; the pushed look comes from a drag that holds the widget down.
    look.SetValue(static_cast<int>(GetStateValue().GetValue()));
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
