#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Update.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/MultiFilmStripDrawer.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace PushableWidget {
// The look of a widget that can be pressed; 0 to 3 are the light widget's own states.
enum EStateValue
{
    eDisabled = 0,
    eNormal = 1,
    eFocused = 2,
    eMouseOver = 3,
    ePushed = 4,
};
}  // namespace PushableWidget

// The look of one light widget: its own state (enabled, mouse over, focus) plus a pushed flag
// that the widget's user control raises while the widget is held down. Precedence: disabled,
// pushed, mouse over, focused, normal.
class CPushableWidgetState : public virtual Core::TValue<PushableWidget::EStateValue>, public virtual Core::IUpdate
{
public:
    // The widget must outlive the state (the state is a member of the widget).
    explicit CPushableWidgetState(GUI::CLightWidget& widget);
    ~CPushableWidgetState() override;

    void Update() override;
    // The flag, not the look: a disabled widget can be pushed and still look disabled.
    bool IsPushed() const { return pushed; }
    // Recomputes the look when the flag changes; nothing otherwise.
    void SetPushed(bool value);

private:
    Core::TCommand<CPushableWidgetState> listener;
    GUI::CLightWidget& widget;
    bool pushed;
};

// One image per look (catalog slots 0 to 4), the image of the current look drawn.
class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The state must outlive the drawer.
    explicit CPushableImageWidgetGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state);
    ~CPushableImageWidgetGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint& point) const override { return images.HitTest(point); }
    bool IsTransparent() const override { return images.IsTransparent(); }

    void SetImage(int look, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask);
    void SetAlphaImage(int look, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask,
                       unsigned char alpha);
    // As large as the largest image of any look.
    void FitSizeToImage();
    void OnStateChanged();
    Graphics::CMultiImageDrawer& GetImages() { return images; }

private:
    const Core::TIConstValue<PushableWidget::EStateValue>& state;
    Graphics::CMultiImageDrawer images;
    Core::TCommand<CPushableImageWidgetGraphics> stateListener;
    Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> redrawRelay;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
