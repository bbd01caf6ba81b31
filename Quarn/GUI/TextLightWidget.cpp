/*
 * A light widget whose graphics are a text drawer over its own caption, connected to the host's
 * graphics for the widget's whole lifetime.
 */
#include "Quarn/GUI/TextLightWidget.h"

#include "Quarn/GUI/OSX/OSXNative.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

// textDrawer is built from text, which is declared first in the class and so is initialised first.
CTextLightWidget::CTextLightWidget(bool transparent) : text(""), textDrawer(text)
{
    textDrawer.SetTransparent(transparent);
    textDrawer.SetBackgroundColor(OSXGUIUtils::GetSystemColor(2));
    textDrawer.SetTextColor(OSXGUIUtils::GetSystemColor(0));
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    DisconnectGraphics();
}

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
