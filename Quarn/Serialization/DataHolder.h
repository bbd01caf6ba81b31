#pragma once

#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Serialization {

// One typed value without a name, read back.
class IConstDataHolder
{
public:
    virtual bool ReadBool(bool& value) const = 0;
    virtual bool ReadInt(int& value) const = 0;
    virtual bool ReadFloat(float& value) const = 0;
    virtual bool ReadDouble(double& value) const = 0;
    // new[] NUL-terminated copy, or null for a stored null text.
    virtual bool ReadString(char*& value) const = 0;
    // new[] copy and its size, or null and 0.
    virtual bool ReadData(void*& data, int& size) const = 0;
    virtual bool ReadObject(IDeSerialize& object) const = 0;
    virtual ~IConstDataHolder() {}
};

// One typed value without a name, read and written.
class IDataHolder : public virtual IConstDataHolder
{
public:
    virtual bool WriteBool(const bool& value) = 0;
    virtual bool WriteInt(const int& value) = 0;
    virtual bool WriteFloat(const float& value) = 0;
    virtual bool WriteDouble(const double& value) = 0;
    virtual bool WriteString(const char* value) = 0;
    virtual bool WriteData(const void* data, int size) = 0;
    virtual bool WriteObject(const ISerialize& object) = 0;
    ~IDataHolder() override {}
};

}  // namespace Serialization
}  // namespace Quarn
