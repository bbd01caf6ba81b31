/*
 * Turns a light widget's state and a pushed flag into one of five looks, and draws the image
 * stored for the current look. CPushableWidgetState listens to the widget's state value and
 * recomputes its own value whenever that changes or the pushed flag changes.
 * CPushableImageWidgetGraphics listens to any such look value and switches its image drawer to the
 * slot of the same number. Both add their listeners in the constructor and remove them in the
 * destructor, so the widget and the state must outlive them.
 */
#include "Quarn/Controls/PushableWidgetState.h"

#include "Quarn/Graphics/Simple2DRegion.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using PushableWidget::EStateValue;

CPushableWidgetState::CPushableWidgetState(GUI::CLightWidget& widget)
    : Core::TValue<EStateValue>(PushableWidget::eNormal),
      listener(this, &CPushableWidgetState::Update),
      widget(widget),
      pushed(false)
{
    widget.GetStateValue().GetValueChangedEvent().AddListener(listener);
    // Without this the value would stay at the base's eNormal until the widget's first change; a
    // widget created disabled would look enabled.
    Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
    widget.GetStateValue().GetValueChangedEvent().RemoveListener(&listener);
}

void CPushableWidgetState::Update()
{
    EStateValue look = PushableWidget::eNormal;
    // The first branch that matches wins: a disabled widget that is also pushed gives eDisabled.
    if (!widget.IsEnabled())
        look = PushableWidget::eDisabled;
    else if (pushed)
        look = PushableWidget::ePushed;
    else if (widget.IsMouseOver())
        look = PushableWidget::eMouseOver;
    else if (widget.HasFocus())
        look = PushableWidget::eFocused;
    SetValue(look);
}

void CPushableWidgetState::SetPushed(bool value)
{
    // An unchanged flag returns before Update, so the look is not recomputed.
    if (value == pushed)
        return;
    pushed = value;
    Update();
}

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(const Core::TIConstValue<EStateValue>& state)
    : state(state),
      stateListener(this, &CPushableImageWidgetGraphics::OnStateChanged),
      redrawRelay(this, &CPushableImageWidgetGraphics::RelayRedraw)
{
    // One slot per look value 0 to 4, so that SetCurrentImage with any state value selects an
    // existing slot.
    images.GetCatalog().SetCount(5);
    state.GetValueChangedEvent().AddListener(stateListener);
    images.GetRedrawEvent().AddListener(redrawRelay);
    // The image matches the current look before any change event arrives.
    images.SetCurrentImage(state.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    state.GetValueChangedEvent().RemoveListener(&stateListener);
    images.GetRedrawEvent().RemoveListener(&redrawRelay);
}

void CPushableImageWidgetGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region)
{
    // The inner drawer keeps its image size; without a region it is told the widget's whole size.
    const Graphics::CSimple2DRegion whole(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
    images.Draw(surface, region != nullptr ? region : &whole);
}

void CPushableImageWidgetGraphics::SetImage(int look, const Graphics::ISharedImage& image,
                                            const Graphics::ISharedBitmap* mask)
{
    images.GetCatalog().SetImage(look, image, mask);
}

void CPushableImageWidgetGraphics::SetAlphaImage(int look, const Graphics::ISharedImage& image,
                                                 const Graphics::ISharedBitmap* mask, unsigned char alpha)
{
    images.GetCatalog().SetAlphaImage(look, image, mask, alpha);
}

void CPushableImageWidgetGraphics::FitSizeToImage()
{
    images.FitToImages();
    SetSize(images.GetSize());
}

void CPushableImageWidgetGraphics::OnStateChanged() { images.SetCurrentImage(state.GetValue()); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
