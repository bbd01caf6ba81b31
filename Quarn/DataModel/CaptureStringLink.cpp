/*
 * Only builds and tears down the link; copying the text from source to target is wholly inherited
 * from TCaptureObjectLink.
 */
#include "Quarn/DataModel/CaptureStringLink.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCaptureStringLink::CCaptureStringLink(IConstCaptureStringObject* source, ICaptureStringObject* target)
    : TCaptureObjectLink<IConstCaptureStringObject, ICaptureStringObject>(source, target)
{}

CCaptureStringLink::~CCaptureStringLink() {}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
