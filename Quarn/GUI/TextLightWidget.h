#pragma once

#include "Quarn/DataModel/CaptureText.h"
#include "Quarn/Graphics/TextDrawer.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

// Shows a text of its own, in the system's text colours; setting the text redraws it.
class CTextLightWidget : public CLightWidget
{
public:
    explicit CTextLightWidget(bool transparent);
    ~CTextLightWidget() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &textDrawer; }
    DataModel::CCaptureText& GetText() { return text; }
    Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    DataModel::CCaptureText text;
    Graphics::CTextDrawer textDrawer;
};

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
