#pragma once

#include <atomic>

#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/System/MTEventProvider.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// Whether one output parameter's changes reach the host as automation.
class IAutomationSetting : public virtual Core::IEnable
{
public:
    // Fired after every change, after the enabled-changed event.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
};

// Written on the GUI thread and read on the audio thread without a lock, hence the atomic
// flag; the events lock around their listeners.
class CAutomationSetting : public virtual IAutomationSetting, public virtual Serialization::ISerializable
{
public:
    CAutomationSetting();
    // The flag only; new events without listeners.
    CAutomationSetting(const CAutomationSetting& source);
    explicit CAutomationSetting(const IAutomationSetting& source);
    // The flag only, without notifying: the element copy of the lists.
    CAutomationSetting& operator=(const CAutomationSetting& source);
    ~CAutomationSetting() override;

    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    void SetEnabled(bool enabled) override;
    Core::IEventProvider& GetChangedEvent() const override;

    // "version" 1 and "enabled".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A missing "enabled" keeps the flag and fails the read.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

private:
    std::atomic<bool> enabled;
    mutable System::CMTEventProvider enabledChanged;
    mutable System::CMTEventProvider changed;
};

typedef Containers::IVector<IAutomationSetting> IAutomationSettings;
typedef Containers::IConstVector<IAutomationSetting> IConstAutomationSettings;
typedef CoreUtilities::TDynamicCollection<
    CAutomationSetting, IAutomationSetting, IAutomationSettings,
    Core::TDynamicVector<CAutomationSetting, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
    CAutomationSettings;

// Copies the enabled flags of the first entries the two lists have in common; the target's other
// entries stay as they are.
void CopyAutomationSettings(const IConstAutomationSettings& source, IAutomationSettings& target);

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
