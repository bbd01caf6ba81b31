/*
 * Connects a source curve to a target curve through the generic capture-object link. Either
 * pointer may be null.
 */
#include "Quarn/DataModel/CaptureCurveLink.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCaptureCurveLink::CCaptureCurveLink(IConstCaptureCurveObject* source, ICaptureCurveObject* target)
    : TCaptureObjectLink<IConstCaptureCurveObject, ICaptureCurveObject>(source, target)
{}

CCaptureCurveLink::~CCaptureCurveLink() {}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
