#pragma once

#include <string>
#include <unordered_map>

#include "Quarn/Serialization/DataStream.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Serialization {

class CIncrementalMemDataObject;

// One value cell of an undo snapshot: a typed value that can also tell whether it equals a
// given value, so that an unchanged value can be shared with the previous snapshot.
class CIncrementalDataBuffer
{
public:
    // Kind codes, as in CDataBuffer.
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

    explicit CIncrementalDataBuffer(int size = 0);
    virtual ~CIncrementalDataBuffer();

    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;

    virtual bool GetBool(bool& value) const;
    virtual bool GetInt(int& value) const;
    virtual bool GetFloat(float& value) const;
    virtual bool GetDouble(double& value) const;
    // new[] NUL-terminated copy, or null for a null string.
    virtual bool GetString(char*& value) const;
    // new[] copy and its size, or null and 0.
    virtual bool GetData(void*& data, int& size) const;
    virtual bool GetObject(IDeSerialize& object) const;

    virtual bool SetBool(const bool& value);
    virtual bool SetInt(const int& value);
    virtual bool SetFloat(const float& value);
    virtual bool SetDouble(const double& value);
    virtual bool SetString(const char* value);
    virtual bool SetData(const void* data, int size);
    // Lets the object serialise into a new nested snapshot based on the previous cell's nested
    // snapshot (when it has one); unchanged tells whether every value it wrote equals the
    // base's. Returns the object's result.
    virtual bool SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool& unchanged);

    // Exact comparisons, false whenever the kind differs.
    virtual bool EqualsBool(const bool& value) const;
    virtual bool EqualsInt(const int& value) const;
    virtual bool EqualsFloat(const float& value) const;
    virtual bool EqualsDouble(const double& value) const;
    virtual bool EqualsString(const char* value) const;
    virtual bool EqualsData(const void* data, int size) const;

    int GetType() const { return type; }
    int GetSize() const { return size; }
    const CIncrementalMemDataObject* GetNested() const { return nested; }

private:
    void Release();
    void SetBlock(int newType, const void* data, int newSize);
    bool GetFixed(int wantedType, void* value, int wantedSize) const;

    int size;
    int type;
    char* block;
    CIncrementalMemDataObject* nested;
};

// A cell shared by successive snapshots, with its reference count.
struct CSharedDataBuffer
{
    explicit CSharedDataBuffer(CIncrementalDataBuffer* cell) : cell(cell), referenceCount(1) {}
    ~CSharedDataBuffer();

    void AddReference() { ++referenceCount; }
    // Drops one reference; the last one destroys the cell and the holder itself.
    void Release();

    CIncrementalDataBuffer* cell;
    int referenceCount;
};

// One undo snapshot: an in-memory stream that shares every value equal to the value of the
// same name in its base (the previous snapshot) instead of storing a copy, and remembers
// whether every value written so far was equal.
class CIncrementalMemDataObject : public virtual IReadWriteDataStream
{
public:
    explicit CIncrementalMemDataObject(const CIncrementalMemDataObject* base = nullptr);
    ~CIncrementalMemDataObject() override;

    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;

    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    bool ReadData(const char* name, void*& data, int& size) const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;

    bool HasValue(const char* name) const override;

    bool WriteBool(const char* name, const bool& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteData(const char* name, const void* data, int size) override;
    bool WriteObject(const char* name, const ISerialize& object) override;

    void Clear() override;
    bool RemoveValue(const char* name) override;

    // Whether every value written since construction (or ResetUnchanged) equals the base's.
    bool IsUnchanged() const { return unchanged; }
    // Starts a new comparison: unchanged as long as there is a base.
    void ResetUnchanged() { unchanged = base != nullptr; }
    // Forgets the base (when it is about to be deleted); the snapshot then counts as changed.
    void DetachFromBase()
    {
        base = nullptr;
        unchanged = false;
    }

    int GetCount() const { return int(values.size()); }
    const CIncrementalMemDataObject* GetBase() const { return base; }
    // The holder of a name (shared with other snapshots), or null.
    const CSharedDataBuffer* GetHolder(const char* name) const;

private:
    typedef std::unordered_map<std::string, CSharedDataBuffer*> Map;

    const CIncrementalDataBuffer* FindCell(const char* name) const;
    CSharedDataBuffer* FindBaseHolder(const char* name) const;
    template <class Equals, class Set>
    bool WritePlain(const char* name, Equals equals, Set set);

    const CIncrementalMemDataObject* base;
    Map values;
    bool unchanged;
};

}  // namespace Serialization
}  // namespace Quarn
