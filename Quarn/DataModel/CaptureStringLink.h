#pragma once

#include "Quarn/DataModel/BaseCaptureObjectLink.h"
#include "Quarn/DataModel/CaptureString.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Copies the text of one string into another (skin element STRING_LINK); the target stores its
// own copy and reports a change only when the text differs.
class CCaptureStringLink : public TCaptureObjectLink<IConstCaptureStringObject, ICaptureStringObject>
{
public:
    CCaptureStringLink(IConstCaptureStringObject* source = nullptr, ICaptureStringObject* target = nullptr);
    ~CCaptureStringLink() override;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
