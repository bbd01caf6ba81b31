#pragma once

#include "Quarn/Serialization/DataHolder.h"

namespace Quarn {
namespace Serialization {

class CMemDataObject;

// One typed value cell: the element of the in-memory data object. It holds at most one value:
// a byte block for the plain kinds, or a nested CMemDataObject for an object. Reads never
// convert between kinds. A cell serialises itself as "type" (the kind code) and "value".
class CDataBuffer : public virtual IDataHolder, public virtual ITypeSerializable
{
public:
    // Kind codes; they are stored under "type", so the numbers are fixed.
    enum EType
    {
        TypeNone = -1,
        TypeObject = 0,
        TypeBool = 1,
        TypeInt = 2,
        TypeFloat = 3,
        TypeDouble = 4,
        TypeString = 5,
        TypeData = 6
    };

    // Kind TypeNone; with a positive size, a zeroed block of that many bytes.
    explicit CDataBuffer(int size = 0);
    ~CDataBuffer() override;

    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    // IConstDataHolder
    bool ReadBool(bool& value) const override;
    bool ReadInt(int& value) const override;
    bool ReadFloat(float& value) const override;
    bool ReadDouble(double& value) const override;
    bool ReadString(char*& value) const override;
    bool ReadData(void*& data, int& size) const override;
    bool ReadObject(IDeSerialize& object) const override;

    // IDataHolder: each replaces the value held, whatever its kind.
    bool WriteBool(const bool& value) override;
    bool WriteInt(const int& value) override;
    bool WriteFloat(const float& value) override;
    bool WriteDouble(const double& value) override;
    bool WriteString(const char* value) override;
    bool WriteData(const void* data, int size) override;
    // Keeps what the object wrote into a new nested object; the result is the object's own.
    bool WriteObject(const ISerialize& object) override;

    // Whether the cell holds this value. Floats and doubles are equal unless one is less or
    // greater than the other, so NaN compares equal to anything of its kind.
    bool IsEqual(const bool& value) const;
    bool IsEqual(const int& value) const;
    bool IsEqual(const float& value) const;
    bool IsEqual(const double& value) const;
    bool IsEqual(const char* value) const;
    bool IsEqual(const void* data, int size) const;

    // ISerializable
    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(const IReadDataStream& stream) override;

    // ITypeSerializable
    const char* GetTypeId() const override { return GetClassTypeId(); }
    static const char* GetClassTypeId() { return "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}"; }

    int GetType() const { return type; }
    // Bytes of the value (for a string: its length plus the NUL; for an object: a marker).
    int GetLength() const { return length; }
    // The nested object of an object value, or null.
    const CMemDataObject* GetObject() const { return object; }

private:
    void Release();
    bool SetBlock(int newType, const void* data, int size);
    bool ReadFixed(int wantedType, void* value, int size) const;

    int length;
    int type;
    char* block;
    CMemDataObject* object;
};

}  // namespace Serialization
}  // namespace Quarn
