#pragma once

#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Layout {

// What a group keeps for each of its children: alignment, absolute offsets, size ratios and
// flex. Every change notifies the changed event, on which the group re-lays itself out.
class ILayoutOptions
{
public:
    virtual void SetVAlign(int vAlign) = 0;
    virtual void SetHAlign(int hAlign) = 0;
    virtual void SetHPosition(int hPosition) = 0;
    virtual void SetVPosition(int vPosition) = 0;
    virtual void SetWidthRatio(float ratio) = 0;
    virtual void SetHeightRatio(float ratio) = 0;
    virtual void SetFlex(float flex) = 0;
    virtual int GetVAlign() const = 0;
    virtual int GetHAlign() const = 0;
    virtual int GetHPosition() const = 0;
    virtual int GetVPosition() const = 0;
    virtual float GetWidthRatio() const = 0;
    virtual float GetHeightRatio() const = 0;
    virtual float GetFlex() const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~ILayoutOptions() {}
};

class CLayoutOptions : public ILayoutOptions
{
public:
    CLayoutOptions();
    // Copies the values; the copy has an event of its own.
    CLayoutOptions(const CLayoutOptions& other);
    CLayoutOptions& operator=(const CLayoutOptions&) = delete;

    // 0 top, 1 center, 2 bottom; anything else puts the child at 0.
    void SetVAlign(int value) override { SetInt(vAlign, value); }
    // 0 left, 1 center, 2 right; anything else puts the child at 0.
    void SetHAlign(int value) override { SetInt(hAlign, value); }
    // Also when equal, the first call puts the offset in force.
    void SetHPosition(int value) override { SetOffset(hPosition, hPositionSet, value); }
    void SetVPosition(int value) override { SetOffset(vPosition, vPositionSet, value); }
    // Negative: none; else a fraction of the parent's inner size.
    void SetWidthRatio(float value) override { SetFloat(widthRatio, value); }
    void SetHeightRatio(float value) override { SetFloat(heightRatio, value); }
    void SetFlex(float value) override { SetFloat(flex, value); }
    int GetVAlign() const override { return vAlign; }
    int GetHAlign() const override { return hAlign; }
    int GetHPosition() const override { return hPosition; }
    int GetVPosition() const override { return vPosition; }
    float GetWidthRatio() const override { return widthRatio; }
    float GetHeightRatio() const override { return heightRatio; }
    float GetFlex() const override { return flex; }
    Core::IEventProvider& GetChangedEvent() override { return changed; }

    bool IsHPositionSet() const { return hPositionSet; }
    bool IsVPositionSet() const { return vPositionSet; }

private:
    void SetInt(int& field, int value);
    void SetFloat(float& field, float value);
    void SetOffset(int& field, bool& set, int value);

    int hAlign;
    int vAlign;
    int hPosition;
    int vPosition;
    bool hPositionSet;
    bool vPositionSet;
    float widthRatio;
    float heightRatio;
    float flex;
    Core::CEventProvider changed;
};

}  // namespace Layout
}  // namespace Quarn
