#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "Quarn/Serialization/DataBuffer.h"
#include "Quarn/Serialization/DataStream.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Serialization {

// The in-memory data stream: named, typed values each held in a CDataBuffer, a nested object
// value being itself a CMemDataObject. Reads need the kind that was written (no conversion).
// It is serialisable itself, as "ItemsCount" and pairs ItemName<i> / Item<i>, so a whole set
// can be kept inside another stream.
class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
    CMemDataObject();
    ~CMemDataObject() override;

    CMemDataObject(const CMemDataObject&) = delete;
    CMemDataObject& operator=(const CMemDataObject&) = delete;

    // IReadDataStream
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    bool ReadData(const char* name, void*& data, int& size) const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;

    bool HasValue(const char* name) const override;

    // IWriteDataStream: each replaces any earlier value of the name.
    bool WriteBool(const char* name, const bool& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteData(const char* name, const void* data, int size) override;
    // Keeps whatever the object wrote (even when it failed part-way) and returns the object's
    // own result.
    bool WriteObject(const char* name, const ISerialize& object) override;

    // Always true, whether or not the name existed.
    bool RemoveValue(const char* name) override;
    void Clear() override;

    // ISerializable
    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

    // Number of values held.
    int GetCount() const { return int(values.size()); }
    // The cell of a name, or null.
    const CDataBuffer* GetValue(const char* name) const;

private:
    typedef std::unordered_map<std::string, std::unique_ptr<CDataBuffer>> Map;

    const CDataBuffer* Find(const char* name) const;
    void Store(const char* name, std::unique_ptr<CDataBuffer> cell);
    // Makes a new cell, lets write fill it and, when that succeeded, stores it under name.
    template <class Write>
    bool WriteCell(const char* name, Write write);

    Map values;
};

}  // namespace Serialization
}  // namespace Quarn
