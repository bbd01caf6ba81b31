#pragma once

#include "Quarn/Graphics/2DGraphics.h"

namespace Quarn {
namespace Graphics {

// The base of every drawer: size, size event and redraw event.
class C2DGraphicsBase : public virtual I2DGraphics
{
public:
    C2DGraphicsBase() {}
    C2DGraphicsBase(const C2DGraphicsBase&) = delete;
    C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return redraw; }
    // Notifies the size event when the request differs from what is stored; negative
    // dimensions are stored as 0.
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override { return size; }
    Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }

protected:
    // The whole drawer must be repainted.
    void NotifyRedraw() { redraw.Notify(Core::C2DRectangle(0, 0, GetSize().width, GetSize().height)); }
    // Repaints a part; drawers made of inner drawers pass their inner drawers' requests on.
    void RelayRedraw(const Core::C2DRectangle& rectangle) { redraw.Notify(rectangle); }
    // Stores a changed value and repaints; false (and nothing done) when it is the same.
    template <class T>
    bool SetAndRedraw(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        NotifyRedraw();
        return true;
    }

private:
    Core::C2DSize size;
    Core::CEventProvider sizeChanged;                            // destroyed last
    Core::TArgEventProvider<const Core::C2DRectangle&> redraw;  // destroyed first
};

}  // namespace Graphics
}  // namespace Quarn
