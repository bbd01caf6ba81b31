#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/MultipleCaptureObjectLink.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Joins the texts of strings with a separator and writes the result into strings (skin element
// STRING_MULTI_LINK).
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureStringObject, ICaptureStringObject>
{
public:
    // The longest text a join makes, in bytes (the longest attribute value a skin may write): the
    // sources and the separator are each bounded, but a list naming one long string many times
    // with a long separator would join to gigabytes, and a chain of such links multiply. The
    // text is cut there, at a character's start.
    static const int kMaxJoinedLength = 256 << 10;

    CMultipleCaptureStringLink();
    ~CMultipleCaptureStringLink() override;

    void Update(IConstCaptureStringObject* changed) override;

    // A null separator counts as empty.
    void SetSeparator(const char* separator);
    const char* GetSeparator() const { return separator.GetCString(); }

private:
    Core::CCharString separator;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
