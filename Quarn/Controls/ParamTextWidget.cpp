/*
 * Text widgets for a float parameter: one for display only, and one that can be edited. The
 * editable one draws through CTextControlGraphics and takes its input from the knob's mouse and
 * keyboard controls. CTextControlGraphics wraps a text drawer and forwards its redraws. It keeps
 * its own size equal to the text drawer's, and recolours the text from a per-look table whenever
 * the widget's look changes.
 */
#include "Quarn/Controls/ParamTextWidget.h"

#include "Quarn/GUI/OSX/OSXNative.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// viewer is declared before drawer, so the drawer is built on a viewer that already exists.
CGUIParamTextWidget::CGUIParamTextWidget(IViewedParam& param) : viewer(param), drawer(viewer)
{
    drawer.SetBackgroundColor(GUI::OSXGUIUtils::GetSystemColor(2));
    drawer.SetTextColor(GUI::OSXGUIUtils::GetSystemColor(0));
    ConnectGraphics();
    // The display-only widget takes no mouse input.
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    DisconnectGraphics();
}

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<const char*>& text,
                                           const Core::TIConstValue<PushableWidget::EStateValue>& lookValue)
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
    // Example: a requested size of (-3, 20) becomes (0, 20).
    const Core::C2DSize size(requested.width < 0 ? 0 : requested.width, requested.height < 0 ? 0 : requested.height);
    // Each side takes the other's size once; the second comparison ends the exchange.
    if (!(size == textDrawer.GetSize()))
        textDrawer.SetSize(size);
    if (!(size == GetSize()))
        C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::SetTextColor(int index, const Graphics::CColor& color)
{
    // An out-of-range look or an unchanged colour is ignored, so nothing is recoloured.
    if (index < 0 || index >= eLookCount || colors[index] == color)
        return;
    colors[index] = color;
    OnLookChanged();
}

void CTextControlGraphics::OnLookChanged()
{
    const int index = static_cast<int>(look->GetValue());
    // An out-of-range look keeps the last colour.
    if (index >= 0 && index < eLookCount)
        textDrawer.SetTextColor(colors[index]);
}

// Members are built in declaration order: graphics needs viewer and look, and the mouse control
// needs look and control.
CGUIParamTextControl::CGUIParamTextControl(IEditedParam& param, bool transparent)
    : control(param), viewer(param), look(*this), graphics(viewer, look),
      mouseControl(CLightWidget::GetOwnMouseTarget(), *this, &look, control),
      keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, control)
{
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Graphics::CTextDrawer& text = graphics.GetTextDrawer();
    text.SetTransparent(transparent);
    text.SetBackgroundColor(GUI::OSXGUIUtils::GetSystemColor(2));
    // This colour holds only until the next look change or SetTextColor call, since both recolour
    // from the per-look table.
    text.SetTextColor(GUI::OSXGUIUtils::GetSystemColor(0));
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
}

void CGUIParamTextControl::SetPixelRange(int pixels)
{
    // Both targets share one range, so a drag and a key step agree on the pixel step.
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
