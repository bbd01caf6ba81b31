#pragma once

#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/Controls/XY/ScratchPadControls.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/ImageCatalog.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Paints a thumb, one image per look, whose centre sits at the point (x, y) of two positions
// inside the margins; only the thumb's visible pixels are hit.
class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
    // None of the objects is owned; they must outlive the drawer.
    CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state, const Controls::IParamViewer& x,
                           const Controls::IParamViewer& y);
    ~CImageJoystickGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override { return true; }

    void SetImage(int look, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask);
    void SetAlphaImage(int look, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask,
                       unsigned char alpha);
    int GetHMargin() const { return hMargin; }
    int GetVMargin() const { return vMargin; }
    void SetHMargin(int margin);
    void SetVMargin(int margin);
    Core::IEventProvider& GetMarginsChangedEvent() { return marginsChanged; }

    // Top-left corner of the thumb image.
    Core::C2DPoint GetThumbPosition() const;
    void OnPositionChanged();
    void Invalidate() { NotifyRedraw(); }

private:
    Core::C2DSize GetThumbSize() const;
    void SetMargin(int& field, int margin);

    Core::C2DPoint lastThumbPosition;
    Graphics::CDynamicImageCatalog images;
    const Core::TIConstValue<PushableWidget::EStateValue>& state;
    const Controls::IParamViewer& x;
    const Controls::IParamViewer& y;
    int hMargin;
    int vMargin;
    Core::TCommand<CImageJoystickGraphics> positionListener;
    Core::TCommand<CImageJoystickGraphics> stateListener;
    Core::CEventProvider marginsChanged;
};

// A thumb dragged over two parameters, pixel for pixel; a third is changed with the wheel, '+'
// and '-' and the fine-edit dialog, as on the scratch pad.
class CGUIImageParamJoystick : public GUI::CLightWidget
{
public:
    // The parameters must outlive the joystick (or be replaced through the controls first).
    CGUIImageParamJoystick(TICaptureObject<float, Objects::IConstParamInfo>& x,
                           TICaptureObject<float, Objects::IConstParamInfo>& y,
                           TICaptureObject<float, Objects::IConstParamInfo>& z);
    ~CGUIImageParamJoystick() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }

    void SetZEnabled(bool enabled);
    // The drag ranges follow the thumb's travel.
    void OnSizeOrMarginsChanged();

    Controls::CParamControl xControl;
    Controls::CParamControl yControl;
    Controls::CParamControl zControl;

    CPushableWidgetState& GetLook() { return look; }
    CImageJoystickGraphics& GetJoystickGraphics() { return graphics; }
    CScratchPadMouseControl& GetMouseControl() { return mouseControl; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    CPushableWidgetState look;
    CImageJoystickGraphics graphics;
    CScratchPadMouseControl mouseControl;
    CScratchPadKeyboardControl keyboardControl;
    Core::TCommand<CGUIImageParamJoystick> sizeListener;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
