#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Graphics {

// What a skin says about a font. Heights are pixels; the escapement is in degrees,
// counter-clockwise.
class IFontDescription
{
public:
    virtual void SetFaceName(const char* name) = 0;
    virtual const char* GetFaceName() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetWidth() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetQuality(int quality) = 0;
    virtual int GetQuality() const = 0;
    virtual void SetWeight(int weight) = 0;
    virtual int GetWeight() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetExtraFlag(bool flag) = 0;
    virtual bool GetExtraFlag() const = 0;
    virtual void SetEscapement(float degrees) = 0;
    virtual float GetEscapement() const = 0;
    virtual ~IFontDescription() {}
};

// Same escapement, face name, height, weight and italic flag; width, quality, underline and
// the extra flag do not make another font.
bool IsSameFont(const IFontDescription& a, const IFontDescription& b);

class CFontDescription : public virtual IFontDescription
{
public:
    enum
    {
        eQualityDefault = 0,
        eQualityAntiAlias = 1,
        eQualityClearType = 2,
        eQualityNoAntiAlias = 3,
    };

    CFontDescription();
    CFontDescription(const CFontDescription& other);
    explicit CFontDescription(const IFontDescription& source);
    CFontDescription& operator=(const CFontDescription&) = delete;

    // Setters notify the changed event once when the value really changes.
    void SetFaceName(const char* name) override;
    const char* GetFaceName() const override;
    void SetWidth(int width) override;
    int GetWidth() const override;
    void SetHeight(int height) override;
    int GetHeight() const override;
    void SetQuality(int quality) override;
    int GetQuality() const override;
    void SetWeight(int weight) override;
    int GetWeight() const override;
    void SetItalic(bool italic) override;
    bool IsItalic() const override;
    void SetUnderline(bool underline) override;
    bool IsUnderline() const override;
    void SetExtraFlag(bool flag) override;
    bool GetExtraFlag() const override;
    void SetEscapement(float degrees) override;
    float GetEscapement() const override;

    // Copies everything, notifying once, unless the source is the same font already.
    virtual void CopyFrom(const IFontDescription& source);
    virtual void CopyFrom(const CFontDescription& source);

    Core::CEventProvider& GetChangedEvent() { return changed; }

protected:
    // Back to the defaults without notifying.
    void ResetDescription();
    void Changed() { changed.Notify(); }

    Core::CCharString faceName;
    int width;
    int height;
    int quality;
    int weight;
    bool italic;
    bool underline;
    bool extraFlag;
    float escapement;
    Core::CEventProvider changed;
};

}  // namespace Graphics
}  // namespace Quarn
