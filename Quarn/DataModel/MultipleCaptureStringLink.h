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
