#pragma once

#include "Quarn/Core/Disconnect.h"

namespace Quarn {
namespace DataModel {

// How the owner of a link or an animation detaches it before tearing its ends down, and holds
// it still while a saved state is restored.
class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
    // While paused, the object ignores what its sources do; resuming brings it up to date.
    virtual void Pause(bool paused) = 0;
};

}  // namespace DataModel
}  // namespace Quarn
