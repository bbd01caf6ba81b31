/*
 * Keeps one automation enabled flag in an atomic, read and written with relaxed order. SetEnabled
 * and DeSerialize fire enabledChanged and then changed, and only when the stored value really
 * changes. Serialize writes a version of 1 and the flag. CopyAutomationSettings copies flags index
 * by index.
 */
#include "Quarn/Audio/Plugin/AutomationSetting.h"

#include <algorithm>

namespace Quarn {
namespace Audio {
namespace Plugin {

CAutomationSetting::CAutomationSetting() : enabled(true) {}

// An atomic cannot be copied, so the source's value is loaded and stored into the default-built
// flag.
CAutomationSetting::CAutomationSetting(const CAutomationSetting& source) : CAutomationSetting()
{
    enabled.store(source.IsEnabled(), std::memory_order_relaxed);
}

CAutomationSetting::CAutomationSetting(const IAutomationSetting& source) : enabled(source.IsEnabled()) {}

// Assignment sets the flag without notifying, unlike SetEnabled.
CAutomationSetting& CAutomationSetting::operator=(const CAutomationSetting& source)
{
    enabled.store(source.IsEnabled(), std::memory_order_relaxed);
    return *this;
}

CAutomationSetting::~CAutomationSetting() {}

bool CAutomationSetting::IsEnabled() const
{
    return enabled.load(std::memory_order_relaxed);
}

Core::IEventProvider& CAutomationSetting::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

void CAutomationSetting::SetEnabled(bool value)
{
    // An equal value returns early, so listeners hear only of real changes.
    if (value == IsEnabled())
        return;
    enabled.store(value, std::memory_order_relaxed);
    enabledChanged.Notify();
    changed.Notify();
}

Core::IEventProvider& CAutomationSetting::GetChangedEvent() const
{
    return changed;
}

bool CAutomationSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool versionWritten = stream.WriteInt("version", 1);
    const bool enabledWritten = stream.WriteBool("enabled", IsEnabled());
    return versionWritten && enabledWritten;
}

bool CAutomationSetting::DeSerialize(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    const bool versionRead = stream.ReadInt("version", version);
    // Starting from the current value keeps the flag unchanged when "enabled" is missing, while
    // the false result still reports the miss.
    bool value = IsEnabled();
    const bool enabledRead = stream.ReadBool("enabled", value);
    if (value != IsEnabled())
    {
        enabled.store(value, std::memory_order_relaxed);
        enabledChanged.Notify();
        changed.Notify();
    }
    return versionRead && enabledRead;
}

void CopyAutomationSettings(const IConstAutomationSettings& source, IAutomationSettings& target)
{
    // Only the shorter count is copied: with 3 source settings and 5 target ones, targets 3 and 4
    // keep their own flags.
    const int count = std::min(source.GetCount(), target.GetCount());
    for (int i = 0; i < count; ++i)
        target.Get(i).SetEnabled(source.Get(i).IsEnabled());
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
